#pragma once

#include "core/CustomMonoBehaviour.hpp"

#include <cstdint>
#include <string>

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
} // namespace zeroin::platform

namespace zeroin {

// The game menu between plays: the tutorial, the skins menu, the main menu, the leaderboards, and
// sharing the score.
class GameMenuUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<GameMenuUiController>& Fields();

    platform::Button* howToPlayButton = nullptr;
    platform::Button* skinsButton = nullptr;
    platform::Button* settingsButton = nullptr;
    platform::Button* leaderboardsButton = nullptr;
    platform::Button* shareButton = nullptr;
    // The text shared with the screenshot: four lines, the second empty; an invitation while the mode has
    // no best yet.
    static std::string ShareText(std::int32_t hiScore, const std::string& modeName,
                                 const std::string& playStore, const std::string& appStore);
    // After a daily play: "Zero In daily 2027-01-02: 38", then the same links.
    static std::string DailyShareText(const std::string& date, std::int64_t score,
                                      const std::string& playStore, const std::string& appStore);

protected:
    void OnEnable() override;

private:
    void ShareScore();

    bool clicksConnected = false;
};

} // namespace zeroin
