#pragma once

#include "core/CustomMonoBehaviour.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
class InputField;
class Text;
class UiElement;
} // namespace zeroin::platform

namespace zeroin {

// The main menu: back to the game, the audio switch, the music and effects volumes, reduced motion, the
// account panels and the credits, a page at a time.
// It follows the backend by reading it every frame.
class MainMenuUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<MainMenuUiController>& Fields();

    platform::Button* backToGameButton = nullptr;
    platform::Button* audioButton = nullptr;
    // Each press steps a volume up by VolumeStep, and from 100 % back to 0.
    platform::Button* musicButton = nullptr;
    platform::Text* musicText = nullptr;
    platform::Button* effectsButton = nullptr;
    platform::Text* effectsText = nullptr;
    platform::Button* motionButton = nullptr;
    platform::Text* motionText = nullptr;
    platform::Button* manageAccountButton = nullptr;
    platform::Text* manageAccountButtonText = nullptr;
    platform::Button* prevCreditsButton = nullptr;
    platform::Button* nextCreditsButton = nullptr;
    std::vector<platform::Text*> nameTexts;
    std::int32_t namesMaxPages = 0;
    std::int32_t currentNamesPage = 0;
    platform::UiElement* signInUi = nullptr;
    platform::Button* signInBackButton = nullptr;
    platform::InputField* displayNameInputField = nullptr;
    platform::InputField* emailInputField = nullptr;
    platform::InputField* passwordInputField = nullptr;
    platform::Button* signInButton = nullptr;
    platform::Text* signInStatusText = nullptr;
    platform::UiElement* signOutUi = nullptr;
    platform::Button* signOutBackButton = nullptr;
    platform::Button* signOutButton = nullptr;
    platform::Text* signOutNameText = nullptr;
    platform::Text* signOutStatusText = nullptr;
    // Account deletion: a button on the sign-out panel opens a confirmation that says what goes.
    platform::Button* deleteAccountButton = nullptr;
    platform::UiElement* deleteAccountUi = nullptr;
    platform::Button* deleteAccountConfirmButton = nullptr;
    platform::Button* deleteAccountCancelButton = nullptr;
    platform::Text* deleteAccountStatusText = nullptr;

    // Fills the slots with the names of one page; slots past the end of the list are emptied.
    static constexpr std::int32_t VolumeStep = 20;
    // The volume after the next press: up a step, from the top back to silence.
    static std::int32_t NextVolume(std::int32_t percent);

    static void ShowNames(const std::vector<std::string>& names, const std::vector<platform::Text*>& slots,
                          std::int32_t page);

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    bool CountsAsSignedIn() const;
    void PreviousPage();
    void NextPage();
    void DeleteAccount();
    void ShowSoundAndMotion();

    bool clicksConnected = false;
};

} // namespace zeroin
