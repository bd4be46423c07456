/*
 * Edits a field's UTF-8 text by code points, so that the limit and a backspace count characters,
 * not bytes. SetText goes through Type, so text set by code is filtered and cut to the limit just
 * as typed text is.
 */
#include "platform/ui/InputField.hpp"

#include "platform/ui/UiInput.hpp"

namespace zeroin::platform {

namespace {
// UTF-8 bytes after a character's first have the top bits 10: é is C3 A9, and only A9 matches.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

std::size_t CodePoints(std::string_view s) {
    std::size_t count = 0;
    for (const char c : s) {
        count += IsContinuation(c) ? 0 : 1;
    }
    return count;
}
} // namespace

InputField::~InputField() {
    UiInput::Forget(*this);
}

void InputField::SetText(const std::string& value) {
    text.clear();
    Type(value);
}

void InputField::Type(std::string_view typed) {
    std::size_t count = CodePoints(text);
    std::size_t i = 0;
    // A limit lowered below the current length blocks further typing but removes nothing.
    while (i < typed.size() && count < characterLimit) {
        std::size_t next = i + 1;
        while (next < typed.size() && IsContinuation(typed[next])) {
            ++next;
        }
        const auto cp = typed.substr(i, next - i);
        // Line breaks and other control characters have no place in a one-line field.
        if (!(cp.size() == 1 && static_cast<unsigned char>(cp[0]) < 0x20U)) {
            text.append(cp);
            ++count;
        }
        i = next;
    }
}

void InputField::Backspace() {
    // Trailing bytes go first, then the lead byte below: for é, A9 and then C3.
    while (!text.empty() && IsContinuation(text.back())) {
        text.pop_back();
    }
    if (!text.empty()) {
        text.pop_back();
    }
}

std::string InputField::DisplayText() const {
    if (!password) {
        return text;
    }
    std::string dots;
    for (std::size_t i = 0; i < CodePoints(text); ++i) {
        dots += "\u2022";
    }
    return dots;
}

} // namespace zeroin::platform
