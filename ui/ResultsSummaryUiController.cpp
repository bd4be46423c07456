#include "ui/ResultsSummaryUiController.hpp"

#include "core/GameData.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"

#include <string>

namespace zeroin {

namespace {
using StateHandler = Handler<GameStateType>;
}

void ResultsSummaryUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        StateHandler::Of<&ResultsSummaryUiController::OnGameStateSet>(this)));
}

void ResultsSummaryUiController::OnDisable() {
    subscriptions.Clear();
}

void ResultsSummaryUiController::OnGameStateSet(GameStateType state) {
    // The first tap of a play sets Game; the hi-score only rises after it.
    if (state == GameStateType::Game && lastState != GameStateType::Game) {
        // Saved now because by Results the mode's HiScore may already hold the new score.
        bestBefore = Game->GameMode.Value()->HiScore;
    }
    if (state == GameStateType::Results && lastState != GameStateType::Results) {
        scoreText->SetText(platform::Strings::Format("SCORE {0}", {std::to_string(Game->Score)}));
        // The saved best belongs to the play just ended, hence the check on lastState. With a best
        // of 40, a score of 55 shows the banner and 40 does not.
        if (lastState == GameStateType::Game && Game->Score > bestBefore) {
            newBestText->SetText(platform::Strings::Format(
                "NEW BEST!  {0} \u2192 {1}", {std::to_string(bestBefore), std::to_string(Game->Score)}));
            newBestBanner->Show(false);
        } else {
            newBestBanner->Hide(true);
        }
    }
    lastState = state;
}

const platform::SceneFields<ResultsSummaryUiController>& ResultsSummaryUiController::Fields() {
    using C = ResultsSummaryUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("scoreText", &C::scoreText),
        platform::Ref("newBestBanner", &C::newBestBanner),
        platform::Ref("newBestText", &C::newBestText),
    };
    return fields;
}

} // namespace zeroin
