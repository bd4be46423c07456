#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "core/GameStateType.hpp"
#include "platform/engine/Subscription.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
class SceneObject;
class Text;
} // namespace zeroin::platform

namespace zeroin {

class AGameModeScriptable;

// The daily challenge on the screens: the main menu's button with the day's date, which selects the
// "Daily" mode and opens the play, and the results' line with today's rank from the service's reply.
class DailyChallengeUiController : public CustomMonoBehaviour {
public:
    // The date on the button turns over at midnight UTC.
    double NextChangeIn() const override;

    // What the layout gives it, by field name.
    static const platform::SceneFields<DailyChallengeUiController>& Fields();

    // The mode asset of the daily challenge, by name.
    static constexpr std::string_view DailyModeName = "Daily";

    platform::Button* dailyButton = nullptr;
    platform::Text* dailyButtonText = nullptr;
    platform::Text* dailyRankText = nullptr;
    // The results' shop hint, which gives its place to the rank line after a daily play.
    platform::SceneObject* resultsHint = nullptr;

    // The UTC date as the service names days: "2027-01-02".
    static std::string TodayUtc();
    static bool IsDaily(const AGameModeScriptable* mode);
    // The loaded Daily mode, or null when the game has none.
    static AGameModeScriptable* DailyMode();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnGameStateSet(GameStateType state);
    std::string RankLine() const;

    // The backend's count of daily replies when the running play began: a later one is this play's.
    std::uint64_t repliesBefore = 0;
    bool clickConnected = false;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
