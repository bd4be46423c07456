#include "ui/LanguageUiController.hpp"

#include "core/SettingsData.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SceneFields.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cctype>
#include <map>

namespace zeroin {

std::string LanguageUiController::NameOf(const std::string& language) {
    static const std::map<std::string, std::string, std::less<>> names{
        {"", "SYSTEM"}, {"de", "GERMAN"}, {"en", "ENGLISH"}, {"es", "SPANISH"}};
    if (const auto found = names.find(language); found != names.end()) {
        return found->second;
    }
    // A table shipped without a name here is named by its code.
    std::string code = language;
    // The unsigned char parameter matters, as toupper is undefined for negative char values. A
    // code without a name, such as "fr", comes back as "FR".
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return code;
}

void LanguageUiController::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    if (!clickConnected) {
        clickConnected = true;
        languageButton->OnClick.AddListener([this] { NextLanguage(); });
    }
}

// Rebuilt on every update, so the label also follows a language change made elsewhere.
void LanguageUiController::Update() {
    languageText->SetText(platform::Strings::Format(
        "LANGUAGE: {0}", {platform::Strings::Translate(NameOf(Settings->Language.Value()))}));
}

// With "de" and "en" shipped, clicks go from "" to "de", "en" and back to "". A stored code that
// is no longer shipped also goes back to "".
void LanguageUiController::NextLanguage() {
    const auto languages = platform::Strings::Languages();
    const auto at = std::find(languages.begin(), languages.end(), Settings->Language.Value());
    // After the system's choice comes the first language, after the last the system's again.
    if (Settings->Language.Value().empty()) {
        // With no languages shipped the choice stays the system's.
        Settings->Language.SetValue(languages.empty() ? std::string() : languages.front());
    } else if (at == languages.end() || at + 1 == languages.end()) {
        Settings->Language.SetValue(std::string());
    } else {
        Settings->Language.SetValue(*(at + 1));
    }
}

const platform::SceneFields<LanguageUiController>& LanguageUiController::Fields() {
    using C = LanguageUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("languageButton", &C::languageButton),
        platform::Ref("languageText", &C::languageText),
    };
    return fields;
}

} // namespace zeroin
