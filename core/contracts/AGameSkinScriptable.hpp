#pragma once

#include "core/CustomScriptableObject.hpp"

#include <string>

namespace zeroin::platform {
class UiImage;
}

namespace zeroin {

// A skin as the records and the skin's controllers see it: the artwork of the buttons and menu icons,
// and the behaviour of the two background images. A sprite is the path of an image under the assets
// folder. The skins read their artwork themselves (skins/GameSkinScriptable).
class AGameSkinScriptable : public CustomScriptableObject {
public:
    std::string RectangleButtonSprite;
    std::string NarrowRectangleButtonSprite;
    std::string WideRectangleButtonSprite;
    std::string BackToGameSprite;
    std::string AudioOnSprite;
    std::string AudioOffSprite;
    std::string HowToPlaySprite;
    std::string SkinsSprite;
    std::string SettingsSprite;
    std::string LeaderboardsSprite;
    std::string ShareSprite;

    virtual void Init() {}
    virtual void DeInit() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void DoBackgroundsBehaviour(platform::UiImage* /*background1*/,
                                        platform::UiImage* /*background2*/) {}
};

} // namespace zeroin
