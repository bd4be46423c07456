#include "ui/MainMenuUiController.hpp"

#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"

#include <algorithm>
#include <string>

namespace zeroin {

void MainMenuUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    // Connected once: a second enable must not run every click twice.
    if (clicksConnected) {
        return;
    }
    clicksConnected = true;
    backToGameButton->OnClick.AddListener([this] { Game->GameState.SetValue(GameStateType::GameMenu); });
    audioButton->OnClick.AddListener([this] { Settings->IsAudioOn.SetValue(!Settings->IsAudioOn.Value()); });
    musicButton->OnClick.AddListener(
        [this] { Settings->MusicVolume.SetValue(NextVolume(Settings->MusicVolume.Value())); });
    effectsButton->OnClick.AddListener(
        [this] { Settings->EffectsVolume.SetValue(NextVolume(Settings->EffectsVolume.Value())); });
    motionButton->OnClick.AddListener([this] {
        Settings->IsReducedMotionChosen = true;
        Settings->IsReducedMotion.SetValue(!Settings->IsReducedMotion.Value());
    });
    manageAccountButton->OnClick.AddListener(
        [this] { (CountsAsSignedIn() ? signOutUi : signInUi)->Show(false); });
    prevCreditsButton->OnClick.AddListener([this] { PreviousPage(); });
    nextCreditsButton->OnClick.AddListener([this] { NextPage(); });
    signInButton->OnClick.AddListener([this] {
        // The backend has its own copy; the field must not offer the password to the next person here.
        const std::string password = passwordInputField->GetText();
        passwordInputField->SetText({});
        Backend->RegisterOrAuthenticate(
            emailInputField->GetText(), password, displayNameInputField->GetText(),
            [this] { signInUi->Hide(false); }, nullptr);
    });
    signInBackButton->OnClick.AddListener([this] { signInUi->Hide(false); });
    signOutButton->OnClick.AddListener([this] {
        Backend->SignOut();
        passwordInputField->SetText({});
        signOutUi->Hide(false);
    });
    signOutBackButton->OnClick.AddListener([this] { signOutUi->Hide(false); });
    deleteAccountButton->OnClick.AddListener([this] {
        deleteAccountStatusText->SetText("");
        deleteAccountUi->Show(false);
    });
    deleteAccountConfirmButton->OnClick.AddListener([this] { DeleteAccount(); });
    deleteAccountCancelButton->OnClick.AddListener([this] { deleteAccountUi->Hide(false); });
}

void MainMenuUiController::DeleteAccount() {
    Backend->DeleteAccount(
        [this] {
            deleteAccountUi->Hide(false);
            signOutUi->Hide(false);
        },
        [this] { deleteAccountStatusText->SetText(Backend->StatusInfo()); });
    // While the reply is awaited the dialog says that the deletion runs.
    if (deleteAccountUi->IsVisible()) {
        deleteAccountStatusText->SetText(Backend->StatusInfo());
    }
}

void MainMenuUiController::Start() {
    const auto slots = static_cast<std::int32_t>(nameTexts.size());
    namesMaxPages = static_cast<std::int32_t>(Settings->CreditsNames.size()) / slots;
    currentNamesPage = 0;
    ShowNames(Settings->CreditsNames, nameTexts, currentNamesPage);
    signInStatusText->SetText("");
    signOutStatusText->SetText("");
    ShowSoundAndMotion();
}

void MainMenuUiController::Update() {
    // Polled, not subscribed: the status text has no event, and a step that sets it twice shows the last.
    manageAccountButtonText->SetText(CountsAsSignedIn() ? "SIGN OUT" : "SIGN IN");
    signInStatusText->SetText(Backend->StatusInfo());
    signInButton->SetInteractable(Backend->IsAvailable());
    signOutNameText->SetVerbatimText(Backend->UserInfo().DisplayName);
    signOutButton->SetInteractable(Backend->IsAvailable());
    deleteAccountConfirmButton->SetInteractable(Backend->IsAvailable());
    ShowSoundAndMotion();
}

void MainMenuUiController::ShowSoundAndMotion() {
    musicText->SetText(
        platform::Strings::Format("MUSIC {0}%", {std::to_string(Settings->MusicVolume.Value())}));
    effectsText->SetText(
        platform::Strings::Format("EFFECTS {0}%", {std::to_string(Settings->EffectsVolume.Value())}));
    motionText->SetText(Settings->IsReducedMotion.Value() ? "MOTION: REDUCED" : "MOTION: FULL");
}

std::int32_t MainMenuUiController::NextVolume(std::int32_t percent) {
    if (percent >= 100) {
        return 0;
    }
    // A volume between the steps, from an edited file, goes to the next step up.
    return std::min<std::int32_t>(100, (percent / VolumeStep + 1) * VolumeStep);
}

// A remembered sign-in counts even while the backend is not authenticated, so such a player is
// offered the sign-out panel. The button's label and its click both use this test and so agree.
bool MainMenuUiController::CountsAsSignedIn() const {
    return Backend->IsAuthenticated() || Backend->UserInfo().IsSignedInLastTime;
}

void MainMenuUiController::ShowNames(const std::vector<std::string>& names,
                                     const std::vector<platform::Text*>& slots, std::int32_t page) {
    // Page 2 with 5 slots starts at name 10. With 12 names, the first two slots show names 10 and
    // 11 and the other three are emptied.
    const std::size_t first = static_cast<std::size_t>(page) * slots.size();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::size_t at = first + i;
        slots[i]->SetText(at < names.size() ? names[at] : "");
    }
}

void MainMenuUiController::PreviousPage() {
    // Going back from page 0 leads to the last page.
    currentNamesPage = currentNamesPage <= 0 ? namesMaxPages : currentNamesPage - 1;
    ShowNames(Settings->CreditsNames, nameTexts, currentNamesPage);
}

void MainMenuUiController::NextPage() {
    // Going on from the last page leads to page 0.
    currentNamesPage = currentNamesPage < namesMaxPages ? currentNamesPage + 1 : 0;
    ShowNames(Settings->CreditsNames, nameTexts, currentNamesPage);
}

const platform::SceneFields<MainMenuUiController>& MainMenuUiController::Fields() {
    using C = MainMenuUiController;
    static const platform::SceneFields<C> fields{
        {
            platform::Ref("backToGameButton", &C::backToGameButton),
            platform::Ref("audioButton", &C::audioButton),
            platform::Ref("musicButton", &C::musicButton),
            platform::Ref("musicText", &C::musicText),
            platform::Ref("effectsButton", &C::effectsButton),
            platform::Ref("effectsText", &C::effectsText),
            platform::Ref("motionButton", &C::motionButton),
            platform::Ref("motionText", &C::motionText),
            platform::Ref("manageAccountButton", &C::manageAccountButton),
            platform::Ref("manageAccountButtonText", &C::manageAccountButtonText),
            platform::Ref("prevCreditsButton", &C::prevCreditsButton),
            platform::Ref("nextCreditsButton", &C::nextCreditsButton),
            platform::RefList("nameTexts", &C::nameTexts),
            platform::Ref("signInUi", &C::signInUi),
            platform::Ref("signInBackButton", &C::signInBackButton),
            platform::Ref("displayNameInputField", &C::displayNameInputField),
            platform::Ref("emailInputField", &C::emailInputField),
            platform::Ref("passwordInputField", &C::passwordInputField),
            platform::Ref("signInButton", &C::signInButton),
            platform::Ref("signInStatusText", &C::signInStatusText),
            platform::Ref("signOutUi", &C::signOutUi),
            platform::Ref("signOutBackButton", &C::signOutBackButton),
            platform::Ref("signOutButton", &C::signOutButton),
            platform::Ref("signOutNameText", &C::signOutNameText),
            platform::Ref("signOutStatusText", &C::signOutStatusText),
            platform::Ref("deleteAccountButton", &C::deleteAccountButton),
            platform::Ref("deleteAccountUi", &C::deleteAccountUi),
            platform::Ref("deleteAccountConfirmButton", &C::deleteAccountConfirmButton),
            platform::Ref("deleteAccountCancelButton", &C::deleteAccountCancelButton),
            platform::Ref("deleteAccountStatusText", &C::deleteAccountStatusText),
        },
        [](C& menu, const platform::SceneFile::Refs& refs) {
            if (menu.nameTexts.empty()) {
                refs.Fail("the credits need at least one name slot");
            }
        }};
    return fields;
}

} // namespace zeroin
