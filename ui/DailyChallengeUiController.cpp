#include "ui/DailyChallengeUiController.hpp"

#include "core/GameData.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/SceneObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"

#include <chrono>
#include <cstdio>

namespace zeroin {

namespace {
using StateHandler = Handler<GameStateType>;
}

double DailyChallengeUiController::NextChangeIn() const {
    const auto now = std::chrono::system_clock::now();
    const auto midnight = std::chrono::floor<std::chrono::days>(now) + std::chrono::days(1);
    return std::chrono::duration<double>(midnight - now).count();
}

std::string DailyChallengeUiController::TodayUtc() {
    const std::chrono::year_month_day day{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

bool DailyChallengeUiController::IsDaily(const AGameModeScriptable* mode) {
    return mode != nullptr && mode->Name() == DailyModeName;
}

AGameModeScriptable* DailyChallengeUiController::DailyMode() {
    return platform::EngineContext::Current().LoadedAssets().Find<AGameModeScriptable>(DailyModeName);
}

void DailyChallengeUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        StateHandler::Of<&DailyChallengeUiController::OnGameStateSet>(this)));
    if (!clickConnected) {
        clickConnected = true;
        dailyButton->OnClick.AddListener([this] {
            if (auto* mode = DailyMode()) {
                Game->GameMode.SetValue(mode);
                Game->GameState.SetValue(GameStateType::GameMenu);
            }
        });
    }
}

void DailyChallengeUiController::OnDisable() {
    subscriptions.Clear();
}

void DailyChallengeUiController::OnGameStateSet(GameStateType state) {
    if (state == GameStateType::Game) {
        repliesBefore = Backend->LastDailyStanding().replies;
    }
}

std::string DailyChallengeUiController::RankLine() const {
    const auto& standing = Backend->LastDailyStanding();
    if (!IsDaily(Game->GameMode.Value()) || standing.replies == repliesBefore) {
        return {};
    }
    if (standing.ranked) {
        return platform::Strings::Format("TODAY'S RANK #{0}", {std::to_string(standing.rank)});
    }
    return standing.rank > 0
               ? platform::Strings::Format("PRACTICE · TODAY'S RANK #{0}", {std::to_string(standing.rank)})
               : platform::Strings::Translate("PRACTICE");
}

void DailyChallengeUiController::Update() {
    // The date turns over at midnight UTC while the menu may be open.
    dailyButtonText->SetText(platform::Strings::Format("DAILY {0}", {TodayUtc()}));
    dailyButton->SetInteractable(DailyMode() != nullptr);
    const auto line = RankLine();
    dailyRankText->SetText(line);
    resultsHint->SetActive(line.empty());
}

const platform::SceneFields<DailyChallengeUiController>& DailyChallengeUiController::Fields() {
    using C = DailyChallengeUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("dailyButton", &C::dailyButton),
        platform::Ref("dailyButtonText", &C::dailyButtonText),
        platform::Ref("dailyRankText", &C::dailyRankText),
        platform::Ref("resultsHint", &C::resultsHint),
    };
    return fields;
}

} // namespace zeroin
