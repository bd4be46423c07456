#include "ui/TutorialUiController.hpp"

#include "core/GameData.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"

namespace zeroin {

void TutorialUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    if (!clicksConnected) {
        clicksConnected = true;
        backToGameButton->OnClick.AddListener([this] { Game->GameState.SetValue(GameStateType::GameMenu); });
    }
}

const platform::SceneFields<TutorialUiController>& TutorialUiController::Fields() {
    using C = TutorialUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("backToGameButton", &C::backToGameButton),
    };
    return fields;
}

} // namespace zeroin
