// Line breaks by ICU's rules (UAX #14, with its dictionaries for Chinese, Japanese and Thai).
#include "platform/ui/LineBreaker.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace zeroin::platform {

namespace {

class IcuLineBreaker : public LineBreaker {
public:
    std::vector<std::size_t> Breaks(std::string_view text) const override {
        // Made once per thread: an iterator is costly to create and may not be shared between threads.
        thread_local const std::unique_ptr<icu::BreakIterator> iterator = Create();
        UErrorCode status = U_ZERO_ERROR;
        UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        iterator->setText(utext, status);
        std::vector<std::size_t> breaks;
        if (U_SUCCESS(status)) {
            // On a UTF-8 text the iterator's positions are byte offsets.
            for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) {
                if (static_cast<std::size_t>(at) < text.size()) {
                    breaks.push_back(static_cast<std::size_t>(at));
                }
            }
        }
        utext_close(utext);
        if (U_FAILURE(status)) {
            throw std::runtime_error(std::string("line breaking failed: ") + u_errorName(status));
        }
        return breaks;
    }

private:
    static std::unique_ptr<icu::BreakIterator> Create() {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || made == nullptr) {
            throw std::runtime_error(std::string("ICU has no line break rules: ") + u_errorName(status));
        }
        return made;
    }
};

} // namespace

const LineBreaker& SystemLineBreaker() {
    static const IcuLineBreaker breaker;
    return breaker;
}

} // namespace zeroin::platform
