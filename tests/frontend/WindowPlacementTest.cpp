// The window's placement between launches and across fullscreen, offscreen and under a window manager.
#include "app/sdl/WindowPlacement.hpp"

#include "app/sdl/SdlFrontEnd.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"

#include <SDL.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace zeroin::testing {
namespace {

// The window's placement between launches, in a configuration folder of the test's own.
class WindowPlacementTest : public ::testing::Test {
protected:
    WindowPlacementTest() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(ZEROIN_SCREENSHOT_DIR) / "data" /
                 (std::string(test->test_suite_name()) + "." + test->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        file = folder / "zeroin" / "window.json";
    }

    std::unique_ptr<sdl::SdlFrontEnd> Launch() {
        sdl::SdlFrontEnd::Options options;
        options.assets = platform::AssetDatabase::DefaultFolder();
        options.softwareRenderer = true;
        options.width = 300;
        options.height = 520;
        options.placementFile = file;
        auto frontEnd = std::make_unique<sdl::SdlFrontEnd>(engine, options);
        frontEnd->Frame(0.0F);
        return frontEnd;
    }

    static void PressF11(sdl::SdlFrontEnd& frontEnd) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = frontEnd.WindowId();
        event.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&event);
        frontEnd.Frame(0.0F);
    }

    platform::Engine engine;
    std::filesystem::path folder;
    std::filesystem::path file;
};

TEST_F(WindowPlacementTest, TheWindowComesBackAsItWasLeftFullscreenOrNot) {
    Launch().reset();
    const auto first = sdl::WindowPlacement::Load(file);
    ASSERT_TRUE(first.has_value()) << "the first launch keeps its window";
    EXPECT_EQ(first->width, 300);
    EXPECT_EQ(first->height, 520);
    EXPECT_FALSE(first->fullscreen);

    sdl::WindowPlacement{first->x, first->y, 340, 600, false}.Save(file);
    auto frontEnd = Launch();
    EXPECT_EQ(frontEnd->Placement().width, 340);
    EXPECT_EQ(frontEnd->Placement().height, 600);
    PressF11(*frontEnd);
    EXPECT_TRUE(frontEnd->IsFullscreen());
    frontEnd.reset();
    const auto left = sdl::WindowPlacement::Load(file);
    ASSERT_TRUE(left.has_value());
    EXPECT_TRUE(left->fullscreen);
    EXPECT_EQ(left->width, 340) << "the windowed size is kept for leaving fullscreen";
    EXPECT_EQ(left->height, 600);

    frontEnd = Launch();
    EXPECT_TRUE(frontEnd->IsFullscreen()) << "the next launch opens fullscreen";
    PressF11(*frontEnd);
    EXPECT_FALSE(frontEnd->IsFullscreen());
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(frontEnd->WindowId()), &w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(340, 600)) << "back to the window it was";
}

TEST_F(WindowPlacementTest, AFileThatIsNoPlacementIsIgnoredAndReplaced) {
    for (const char* text :
         {"not json", R"({"x": 0, "y": 0})", R"({"x": 0, "y": 0, "width": -5, "height": 600,
            "fullscreen": false})",
          R"({"x": 0, "y": 0, "width": 99999999, "height": 600, "fullscreen": false})",
          R"({"x": "left", "y": 0, "width": 300, "height": 600, "fullscreen": false})"}) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        EXPECT_FALSE(sdl::WindowPlacement::Load(file).has_value()) << text;
        auto frontEnd = Launch();
        EXPECT_EQ(frontEnd->Placement().width, 300) << text;
        frontEnd.reset();
        EXPECT_TRUE(sdl::WindowPlacement::Load(file).has_value()) << "rewritten after " << text;
    }
}

} // namespace
} // namespace zeroin::testing
