// The browser's preferred languages.
#include "platform/ui/SystemLocale.hpp"

#include <cstdlib>
#include <emscripten.h>
#include <memory>
#include <utility>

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

std::vector<std::string> SystemLocales() {
    // The page's language first (the browser's first choice, which a page or a test may set alone), then
    // the front end's whole list of the browser's choices.
    const std::unique_ptr<char, Freed> language(zeroin_browser_language());
    std::vector<std::string> locales{language.get()};
    for (auto& locale : PlatformPreferredLocales()) {
        locales.push_back(std::move(locale));
    }
    return locales;
}

} // namespace zeroin::platform
