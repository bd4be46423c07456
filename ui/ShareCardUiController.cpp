#include "ui/ShareCardUiController.hpp"

#include "core/GameData.hpp"
#include "core/contracts/AGameModeScriptable.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"

#include <string>

namespace zeroin {

void ShareCardUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    // The listener outlives a disable, so a second enable must not add another.
    if (!clickConnected) {
        clickConnected = true;
        shareButton->OnClick.AddListener([this] { ShowCard(); });
    }
}

void ShareCardUiController::ShowCard() {
    const auto* mode = Game->GameMode.Value();
    const std::string modeName = platform::Strings::Translate(mode->Name());
    if (mode->HiScore > 0) {
        scoreText->SetText(
            platform::Strings::Format("I got {0} on {1}!", {std::to_string(mode->HiScore), modeName}));
        dareText->SetText("Think you can beat my score?");
    } else {
        // No best to boast of yet: an invitation.
        scoreText->SetText(platform::Strings::Format("Play {0} with me!", {modeName}));
        dareText->SetText("Tap the tiles down to exactly zero.");
    }
    // At once: the capture is of the frame drawn after this tap.
    card->Show(true);
    shownAt = platform::EngineContext::Current().RunningEngine().Time();
}

double ShareCardUiController::NextChangeIn() const {
    if (!card->IsVisible()) {
        return NoChangeDue;
    }
    return shownAt + ShowSeconds - platform::EngineContext::Current().RunningEngine().Time();
}

void ShareCardUiController::Update() {
    if (card->IsVisible() &&
        platform::EngineContext::Current().RunningEngine().Time() - shownAt >= ShowSeconds) {
        card->Hide(false);
    }
}

const platform::SceneFields<ShareCardUiController>& ShareCardUiController::Fields() {
    using C = ShareCardUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("shareButton", &C::shareButton),
        platform::Ref("card", &C::card),
        platform::Ref("scoreText", &C::scoreText),
        platform::Ref("dareText", &C::dareText),
    };
    return fields;
}

} // namespace zeroin
