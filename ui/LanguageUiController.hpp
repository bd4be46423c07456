#pragma once

#include "core/CustomMonoBehaviour.hpp"

#include <string>

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
class Text;
} // namespace zeroin::platform

namespace zeroin {

// The language button of the menu: steps from the system's language through the shipped ones and back,
// and names the choice.
class LanguageUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<LanguageUiController>& Fields();

    platform::Button* languageButton = nullptr;
    platform::Text* languageText = nullptr;

    // The English name of a choice ("" is the system's), the key its label is shown by.
    static std::string NameOf(const std::string& language);

protected:
    void OnEnable() override;
    void Update() override;

private:
    void NextLanguage();

    bool clickConnected = false;
};

} // namespace zeroin
