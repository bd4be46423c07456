#pragma once

#include <string>
#include <string_view>

namespace zeroin::platform {

// The desktop's clipboard for text.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void SetText(std::string_view text) = 0;
    virtual std::string Text() const = 0;
};

// No desktop session: the text is only kept here.
class HeadlessClipboard : public Clipboard {
public:
    void SetText(std::string_view value) override { text = value; }
    std::string Text() const override { return text; }

private:
    std::string text;
};

} // namespace zeroin::platform
