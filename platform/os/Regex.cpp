// Compiles a pattern once and tests subjects against it with PCRE2's 8-bit functions, which this
// macro selects and so must precede pcre2.h. The constructor fills Compiled with the code and a
// match context that holds the backtracking limit; Search hands both to each match and reports
// only the outcome.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/os/Regex.hpp"

#include <pcre2.h>
#include <stdexcept>

namespace zeroin::platform {

struct Regex::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;

    // PCRE2's free functions accept null, so this also works when the constructor throws before
    // the context is made.
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

Regex::Regex(std::string_view pattern, Options options) : compiled(std::make_unique<Compiled>()) {
    std::uint32_t flags = 0;
    if (options.caseless) {
        flags |= PCRE2_CASELESS;
    }
    if (options.unicode) {
        flags |= PCRE2_UTF | PCRE2_UCP;
    }
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                                   &errorCode, &errorOffset, nullptr);
    if (compiled->code == nullptr) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(errorCode, buffer, sizeof buffer);
        throw std::invalid_argument("regular expression does not compile at offset " +
                                    std::to_string(errorOffset) + ": " +
                                    reinterpret_cast<const char*>(buffer));
    }
    compiled->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(compiled->context, options.matchLimit);
}

// Defaulted here because deleting Compiled needs its full definition. A moved-from Regex holds no
// pattern and must be assigned again before Search.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

Regex::Outcome Regex::Search(std::string_view subject) const {
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
    const int rc = pcre2_match(compiled->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                               0, 0, data, compiled->context);
    pcre2_match_data_free(data);
    // A match is not negative: with two groups that both took part, it is 3. An exhausted limit is
    // negative but not NOMATCH, so it ends as Error.
    if (rc >= 0) {
        return Outcome::Match;
    }
    return rc == PCRE2_ERROR_NOMATCH ? Outcome::NoMatch : Outcome::Error;
}

} // namespace zeroin::platform
