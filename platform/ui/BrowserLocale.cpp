// The browser's preferred languages.
#include "platform/ui/SystemLocale.hpp"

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
    void operator()(char* text) const { std::free(text); }
};
} // namespace

std::vector<std::string> SystemLocales() {
    // The front end's list is the browser's whole list where it can read it; the first is its fallback.
    auto locales = PlatformPreferredLocales();
    const std::unique_ptr<char, Freed> language(zeroin_browser_language());
    locales.emplace_back(language.get());
    return locales;
}

} // namespace zeroin::platform
