// Line breaks from the browser's Intl.Segmenter: its word boundaries, where a word (or a character of
// text written without spaces) begins, except just after an opening bracket or quote.
#include "platform/ui/LineBreaker.hpp"

#include <cstdlib>
#include <emscripten.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace zeroin::platform {

namespace {
// The byte offsets as a JSON array in memory the caller frees.
// clang-format off
EM_JS(char*, zeroin_line_breaks, (const char* text), {
    var breaks = [];
    if (typeof Intl !== "undefined" && Intl.Segmenter) {
        var encoder = new TextEncoder();
        var offset = 0;
        var previous = null;
        var openers = "([{\u00ab\u201c\u2018\u300c\u300e\uff08";
        for (var part of new Intl.Segmenter(undefined, {granularity: "word"}).segment(UTF8ToString(text))) {
            if (previous !== null && part.isWordLike && openers.indexOf(previous.slice(-1)) < 0) {
                breaks.push(offset);
            }
            offset += encoder.encode(part.segment).length;
            previous = part.segment;
        }
    }
    var json = JSON.stringify(breaks);
    var size = lengthBytesUTF8(json) + 1;
    var memory = _malloc(size);
    stringToUTF8(json, memory, size);
    return memory;
});
// clang-format on

struct Freed {
    void operator()(char* text) const { std::free(text); }
};

class BrowserLineBreaker : public LineBreaker {
public:
    std::vector<std::size_t> Breaks(std::string_view text) const override {
        const std::unique_ptr<char, Freed> found(zeroin_line_breaks(std::string(text).c_str()));
        return nlohmann::json::parse(found.get()).get<std::vector<std::size_t>>();
    }
};
} // namespace

const LineBreaker& SystemLineBreaker() {
    static const BrowserLineBreaker breaker;
    return breaker;
}

} // namespace zeroin::platform
