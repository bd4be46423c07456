// The browser's preferred language.
#include "platform/ui/Strings.hpp"

#include <cstdlib>
#include <emscripten.h>
#include <memory>

namespace zeroin::platform {

namespace {
// clang-format off
EM_JS(char*, zeroin_browser_language, (), {
    var language = (typeof navigator !== "undefined" && navigator.language) || "";
    var size = lengthBytesUTF8(language) + 1;
    var memory = _malloc(size);
    stringToUTF8(language, memory, size);
    return memory;
});
// clang-format on

struct Freed {
    // The script allocates the text with _malloc, so it has to be released with free rather than
    // delete.
    void operator()(char* text) const { std::free(text); }
};
} // namespace

std::string SystemLocale() {
    // The return copies the bytes into a string before this owner goes out of scope and frees
    // them.
    const std::unique_ptr<char, Freed> language(zeroin_browser_language());
    return language.get();
}

} // namespace zeroin::platform
