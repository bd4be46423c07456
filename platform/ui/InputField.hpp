#pragma once

#include "platform/engine/Component.hpp"

#include <cstddef>
#include <string>

namespace zeroin::platform {

// A one-line text field typed into while it has the focus; a password field shows a dot per character.
// It is drawn with the style of the Text on its object.
class InputField : public Component {
public:
    InputField() = default;
    InputField(const InputField&) = delete;
    InputField& operator=(const InputField&) = delete;
    ~InputField() override;

    const std::string& GetText() const { return text; }
    void SetText(const std::string& value);
    const std::string& Placeholder() const { return placeholder; }
    void SetPlaceholder(std::string value) { placeholder = std::move(value); }
    bool IsPassword() const { return password; }
    void SetPassword(bool value) { password = value; }
    std::size_t CharacterLimit() const { return characterLimit; }
    void SetCharacterLimit(std::size_t value) { characterLimit = value; }

    // Appends typed text (UTF-8) up to the character limit, counted in code points.
    void Type(std::string_view typed);
    // Removes the last code point.
    void Backspace();
    // What is drawn: the text, or a dot per code point for a password.
    std::string DisplayText() const;

private:
    std::string text;
    std::string placeholder;
    bool password = false;
    std::size_t characterLimit = 64;
};

} // namespace zeroin::platform
