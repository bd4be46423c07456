#include "protocol/EmailRule.hpp"

#include "platform/os/Regex.hpp"

namespace zeroin::protocol {

bool IsEmailValid(std::string_view email) {
    static const platform::Regex pattern(
        R"re(^(?!\.)("([^"\r\\]|\\["\r\\])*"|([-a-z0-9!#$%&'*+/=?^_`{|}~]|(?<!\.)\.)*)(?<!\.)@[a-z0-9][\w\.-]*[a-z0-9]\.[a-z][a-z\.]*[a-z]$)re",
        {.caseless = true});
    if (email.size() > MaxEmailLength) {
        return false;
    }
    return pattern.Search(email) == platform::Regex::Outcome::Match;
}

} // namespace zeroin::protocol
