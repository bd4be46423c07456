#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zeroin::platform {

// Where a run of text without spaces may be broken into lines: between the characters of text written
// without spaces (Chinese, Japanese, Thai), after a hyphen, never inside a word. The desktop asks ICU,
// the browser its own segmenter.
class LineBreaker {
public:
    virtual ~LineBreaker() = default;
    // The byte offsets inside the UTF-8 text, ascending, at which a new line may begin (0 and the end
    // are not listed).
    virtual std::vector<std::size_t> Breaks(std::string_view text) const = 0;
};

// The platform's line breaker.
const LineBreaker& SystemLineBreaker();

} // namespace zeroin::platform
