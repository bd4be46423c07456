// The game in a window: the authored assets and screens on the engine, drawn and fed by SDL.
#include "app/GameScene.hpp"
#include "app/sdl/SdlAudio.hpp"
#include "app/sdl/SdlFrontEnd.hpp"
#include "platform/AssetDatabase.hpp"
#include "platform/Engine.hpp"

#include <cstdio>
#include <exception>
#include <memory>

int main() {
    using namespace zeroin;
    try {
        platform::Engine engine;
        const auto folder = platform::AssetDatabase::DefaultFolder();
        sdl::SdlFrontEnd::Options options;
        options.assets = folder;
        sdl::SdlFrontEnd frontEnd(engine, options);
        engine.SetAudio(std::make_unique<sdl::SdlAudio>(folder / "sounds"));
        platform::AssetDatabase assets;
        LoadGameAssets(assets, folder);
        assets.EnableAll();
        LoadGameScreens(engine, folder);
        frontEnd.Run();
        return 0;
    } catch (const sdl::NoDisplayError& failure) {
        std::fprintf(
            stderr,
            "zeroin: cannot show the game, %s\n(set SDL_VIDEODRIVER=offscreen to run without a screen)\n",
            failure.what());
        return 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zeroin: %s\n", failure.what());
        return 1;
    }
}
