/*
 * Connects the back button to set the game state to GameMenu, once even if the screen is enabled
 * again.
 */
#include "ui/TutorialUiController.hpp"

#include "core/GameData.hpp"
#include "platform/ui/Button.hpp"

namespace zeroin {

void TutorialUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    if (!clicksConnected) {
        clicksConnected = true;
        backToGameButton->OnClick.AddListener([this] { Game->GameState.SetValue(GameStateType::GameMenu); });
    }
}

} // namespace zeroin
