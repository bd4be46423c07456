#include "app/GameScene.hpp"

#include "app/HouseAdView.hpp"
#include "app/SceneComponents.hpp"
#include "app/ShareNoticeView.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFile.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"

namespace zeroin {

void LoadGameScreens(platform::Engine& engine, const std::filesystem::path& assetsFolder) {
    using platform::SceneFile;
    RegisterSceneComponents();
    engine.SetShare(std::make_unique<NoticedShare>(engine.GetApplication()));
    SceneFile::RegisterComponent("HouseAdView", [](platform::SceneObject& o, const SceneFile::Refs& refs) {
        o.AddComponent<HouseAdView>(HouseAdView::Parts{
            refs.Field<platform::UiElement>("element"), refs.Field<platform::Text>("title"),
            refs.Field<platform::Text>("text"), refs.Field<platform::Text>("countdown"),
            refs.Field<platform::Button>("close")});
    });
    SceneFile::RegisterComponent(
        "ShareNoticeView", [](platform::SceneObject& o, const SceneFile::Refs& refs) {
            o.AddComponent<ShareNoticeView>(refs.Field<platform::UiElement>("element"),
                                            refs.Field<platform::Text>("text"),
                                            refs.Field<platform::Button>("dismiss"));
        });
    platform::SceneFile::Load(engine, assetsFolder / "scenes" / "Game.json");
}

} // namespace zeroin
