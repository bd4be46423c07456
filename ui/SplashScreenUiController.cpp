#include "ui/SplashScreenUiController.hpp"

#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Text.hpp"

namespace zeroin {

namespace {
using StateHandler = Handler<GameStateType>;
}

void SplashScreenUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        StateHandler::Of<&SplashScreenUiController::OnGameStateSet>(this)));
}

void SplashScreenUiController::OnDisable() {
    subscriptions.Clear();
}

void SplashScreenUiController::OnGameStateSet(GameStateType state) {
    if (state != GameStateType::SplashScreen) {
        return;
    }
    const auto& tips = Settings->TipsText;
    // With 4 tips the index has to lie in 0 to 3, so this relies on Range excluding its upper
    // bound. TipsText must hold at least one tip, or at() has nothing to return.
    const int index =
        platform::EngineContext::Current().RandomSource().Range(0, static_cast<int>(tips.size()));
    tipText->SetText(tips.at(static_cast<std::size_t>(index)));
}

const platform::SceneFields<SplashScreenUiController>& SplashScreenUiController::Fields() {
    using C = SplashScreenUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("tipText", &C::tipText),
    };
    return fields;
}

} // namespace zeroin
