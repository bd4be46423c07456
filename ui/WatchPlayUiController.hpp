#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "core/GameStateType.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "platform/engine/Subscription.hpp"
#include "ui/WatchedPlay.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
class SceneObject;
class Text;
} // namespace zeroin::platform

namespace zeroin {

// The watch over the leaderboards: a row's kept play fetched from the backend and played again on tiles
// of the play area's look, each tap at its recorded time, at 1× or 4×, ending on the recorded score. The
// play is its own (WatchedPlay): the game's target, tiles and score stay as they were.
class WatchPlayUiController : public CustomMonoBehaviour {
public:
    // Every frame while a kept play is being watched.
    double NextChangeIn() const override;

    // What the layout gives it, by field name.
    static const platform::SceneFields<WatchPlayUiController>& Fields();

    static constexpr std::int32_t FastSpeed = 4;

    struct WatchTile {
        platform::SceneObject* Object = nullptr;
        platform::Text* NumberText = nullptr;
    };

    platform::SceneObject* watchPanel = nullptr;
    // The target, tiles and counters, hidden while a play is loading or refused.
    platform::SceneObject* boardPanel = nullptr;
    platform::Text* titleText = nullptr;
    platform::Text* messageText = nullptr;
    platform::Text* targetText = nullptr;
    std::vector<WatchTile> tiles;
    platform::Text* scoreText = nullptr;
    platform::Text* lifeCountText = nullptr;
    platform::Text* timerText = nullptr;
    platform::Button* speedButton = nullptr;
    platform::Text* speedText = nullptr;
    platform::Button* backButton = nullptr;

    // Asks for the player's kept play on the board and shows it when it comes.
    void Watch(const std::string& leaderboardShortCode, const std::string& userId, const std::string& period,
               const std::string& userName);
    // Shows the kept play's record, or says why it cannot be shown.
    void Show(const ABackendScriptable::KeptPlay& kept);
    void Close();

    const WatchedPlay* Watched() const { return watched.get(); }
    bool IsOpen() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnGameStateSet(GameStateType state);
    void Say(const std::string& message);
    void Draw();

    std::unique_ptr<WatchedPlay> watched;
    // The watch's own time in seconds, so that a frame's rounding to milliseconds never adds up.
    double watchSeconds = 0.0;
    std::int64_t advancedMs = 0;
    // Each request's number: the reply of one the player has left behind is dropped.
    std::uint64_t request = 0;
    bool buttonsConnected = false;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
