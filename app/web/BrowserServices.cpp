#include "app/web/BrowserServices.hpp"

#include <emscripten.h>
#include <filesystem>

namespace zeroin::web {

namespace {
// The page's functions are in web/zeroin-page.js.
// clang-format off
EM_JS(void, zeroin_copy_text, (const char* text), { Module.zeroinCopyText(UTF8ToString(text)); });
EM_JS(void, zeroin_open_link, (const char* url), { Module.zeroinOpenLink(UTF8ToString(url)); });
EM_JS(void, zeroin_share, (const char* text, const char* file, const char* link, const char* title), {
    Module.zeroinShare(UTF8ToString(text), UTF8ToString(file), UTF8ToString(link), UTF8ToString(title));
});
EM_JS(void, zeroin_vibrate, (const int* pattern, int count), {
    Module.zeroinVibrate(Array.from(HEAP32.subarray(pattern >> 2, (pattern >> 2) + count)));
});
EM_JS(int, zeroin_prefers_reduced_motion, (), { return Module.zeroinPrefersReducedMotion() ? 1 : 0; });
// clang-format on
} // namespace

void BrowserClipboard::SetText(std::string_view text) {
    // The view may lack a terminating zero, which the copy's c_str() supplies.
    latest = text;
    zeroin_copy_text(latest.c_str());
}

bool BrowserUrlOpener::Open(const std::string& url) {
    zeroin_open_link(url.c_str());
    // Says only that the page was asked, not that a tab opened.
    return true;
}

void BrowserShare::Share(const platform::ShareRequest& request) {
    const auto file =
        request.filePath.empty() ? std::string() : std::filesystem::absolute(request.filePath).string();
    zeroin_share(request.text.c_str(), file.c_str(), request.link.c_str(), request.subject.c_str());
}

} // namespace zeroin::web

namespace zeroin::web {

void BrowserHaptics::Vibrate(std::span<const std::int32_t> pattern) {
    zeroin_vibrate(pattern.data(), static_cast<int>(pattern.size()));
}

bool BrowserPrefersReducedMotion() {
    return zeroin_prefers_reduced_motion() != 0;
}

} // namespace zeroin::web
