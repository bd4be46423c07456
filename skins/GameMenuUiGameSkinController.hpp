#pragma once

#include "core/CustomMonoBehaviour.hpp"

#include <vector>

namespace zeroin::platform {
class Image;
}

namespace zeroin {

class GameSkinScriptable;

// Puts the active skin's button backgrounds and icons on the game menu.
class GameMenuUiGameSkinController : public CustomMonoBehaviour {
public:
    std::vector<platform::Image*> buttonBackgrounds;
    platform::Image* howToPlayIcon = nullptr;
    platform::Image* skinsIcon = nullptr;
    platform::Image* settingsIcon = nullptr;
    platform::Image* leaderboardsIcon = nullptr;
    platform::Image* shareIcon = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnGameSkinSet(GameSkinScriptable* gameSkin);
};

} // namespace zeroin
