#include "protocol/EmailRule.hpp"

#include "platform/os/Regex.hpp"

namespace zeroin::protocol {

bool IsEmailValid(std::string_view email) {
    // The domain's word characters are spelt out: PCRE2's \w under UCP differs by version (it takes other
    // numbers such as superscripts and Roman numerals, and older versions leave out marks and connectors).
    static const platform::Regex pattern(
        R"re(^(?!\.)("([^"\r\\]|\\["\r\\])*"|([-a-z0-9!#$%&'*+/=?^_`{|}~]|(?<!\.)\.)*)(?<!\.)@[a-z0-9][\p{L}\p{M}\p{Nd}\p{Pc}\.-]*[a-z0-9]\.[a-z][a-z\.]*[a-z]$)re",
        {.caseless = true});
    if (email.size() > MaxEmailLength) {
        return false;
    }
    return pattern.Search(email) == platform::Regex::Outcome::Match;
}

} // namespace zeroin::protocol
