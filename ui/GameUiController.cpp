#include "ui/GameUiController.hpp"

#include "core/GameData.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"

namespace zeroin {

void GameUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    if (!clicksConnected) {
        clicksConnected = true;
        restartButton->OnClick.AddListener([this] { Game->GameState.SetValue(GameStateType::Results); });
    }
}

const platform::SceneFields<GameUiController>& GameUiController::Fields() {
    using C = GameUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("restartButton", &C::restartButton),
    };
    return fields;
}

} // namespace zeroin
