/*
 * Sends the game to its results when the restart button is clicked, connecting that click on the
 * first enable only.
 */
#include "ui/GameUiController.hpp"

#include "core/GameData.hpp"
#include "platform/ui/Button.hpp"

namespace zeroin {

void GameUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    if (!clicksConnected) {
        clicksConnected = true;
        restartButton->OnClick.AddListener([this] { Game->GameState.SetValue(GameStateType::Results); });
    }
}

} // namespace zeroin
