#include "ui/WatchPlayUiController.hpp"

#include "core/ADebugger.hpp"
#include "core/GameData.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/SceneObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"

#include <cmath>
#include <cstdio>

namespace zeroin {

namespace {

using StateHandler = Handler<GameStateType>;

// As the play area shows its clock: minutes and seconds.
std::string Clock(std::int64_t ms) {
    const auto seconds = ms / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>((seconds / 60) % 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

} // namespace

void WatchPlayUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        StateHandler::Of<&WatchPlayUiController::OnGameStateSet>(this)));
    if (!buttonsConnected) {
        buttonsConnected = true;
        backButton->OnClick.AddListener([this] { Close(); });
        speedButton->OnClick.AddListener([this] {
            if (watched) {
                watched->SetSpeed(watched->Speed() == 1 ? FastSpeed : 1);
                Draw();
            }
        });
    }
}

void WatchPlayUiController::OnDisable() {
    subscriptions.Clear();
}

void WatchPlayUiController::OnGameStateSet(GameStateType state) {
    if (state != GameStateType::Leaderboards) {
        Close();
    }
}

bool WatchPlayUiController::IsOpen() const {
    return watchPanel->IsActiveSelf();
}

void WatchPlayUiController::Watch(const std::string& leaderboardShortCode, const std::string& userId,
                                  const std::string& period, const std::string& userName) {
    watchPanel->SetActive(true);
    titleText->SetVerbatimText(userName);
    Say("Loading the play…");
    const auto asked = ++request;
    Backend->GetKeptPlay(
        leaderboardShortCode, userId, period,
        [this, asked](const ABackendScriptable::KeptPlay& kept) {
            if (asked == request && IsOpen()) {
                Show(kept);
            }
        },
        [this, asked] {
            if (asked == request && IsOpen()) {
                Say("No play of this player is kept.");
            }
        });
}

void WatchPlayUiController::Show(const ABackendScriptable::KeptPlay& kept) {
    watchPanel->SetActive(true);
    titleText->SetVerbatimText(kept.userName);
    auto opened = WatchedPlay::Open(kept.record);
    if (!opened.play) {
        Debugger->Log(DebuggerType::Warning, "The kept play of {0} on {1} is not shown: {2}",
                      {kept.userId, kept.leaderboardShortCode, opened.refusal});
        Say("This play does not replay, so it cannot be shown.");
        return;
    }
    watched = std::move(opened.play);
    watchSeconds = 0.0;
    advancedMs = 0;
    messageText->SetVerbatimText("");
    boardPanel->SetActive(true);
    Draw();
}

void WatchPlayUiController::Say(const std::string& message) {
    watched.reset();
    boardPanel->SetActive(false);
    messageText->SetText(message);
}

void WatchPlayUiController::Close() {
    ++request;
    watched.reset();
    watchPanel->SetActive(false);
}

double WatchPlayUiController::NextChangeIn() const {
    return watched && !watched->Finished() ? 0.0 : NoChangeDue;
}

void WatchPlayUiController::Update() {
    if (!watched || watched->Finished()) {
        return;
    }
    watchSeconds += platform::EngineContext::Current().RunningEngine().DeltaTime();
    const auto nowMs = static_cast<std::int64_t>(std::llround(watchSeconds * 1000.0));
    watched->Advance(nowMs - advancedMs);
    advancedMs = nowMs;
    Draw();
}

void WatchPlayUiController::Draw() {
    targetText->SetVerbatimText(std::to_string(watched->Target()));
    const auto& numbers = watched->Tiles();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const bool dealt = i < numbers.size() && !watched->Used(i);
        tiles[i].Object->SetActive(dealt);
        if (dealt) {
            tiles[i].NumberText->SetVerbatimText(std::to_string(numbers[i]));
        }
    }
    scoreText->SetVerbatimText(std::to_string(watched->Score()));
    lifeCountText->SetVerbatimText(std::to_string(watched->Lives()));
    timerText->SetVerbatimText(Clock(watched->RemainingMs()));
    speedText->SetVerbatimText(std::to_string(watched->Speed()) + "×");
}

namespace {

WatchPlayUiController::WatchTile TileAt(const platform::SceneFile::Refs& refs, const std::string& path) {
    return {&refs.Object(path), &refs.Get<platform::Text>(path + "/Number")};
}

} // namespace

const platform::SceneFields<WatchPlayUiController>& WatchPlayUiController::Fields() {
    using C = WatchPlayUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("watchPanel", &C::watchPanel), platform::Ref("boardPanel", &C::boardPanel),
        platform::Ref("titleText", &C::titleText),   platform::Ref("messageText", &C::messageText),
        platform::Ref("targetText", &C::targetText), platform::Made("tiles", &C::tiles, TileAt),
        platform::Ref("scoreText", &C::scoreText),   platform::Ref("lifeCountText", &C::lifeCountText),
        platform::Ref("timerText", &C::timerText),   platform::Ref("speedButton", &C::speedButton),
        platform::Ref("speedText", &C::speedText),   platform::Ref("backButton", &C::backButton),
    };
    return fields;
}

} // namespace zeroin
