/*
 * Checks the regex wrapper's outcomes, including the difference between text that does not match
 * and a search that fails.
 */
#include "platform/os/Regex.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using zeroin::platform::Regex;

TEST(Regex, LookBehindAndCaselessMatching) {
    const Regex noDoubleDot(R"(^(a|(?<!\.)\.)*$)", {.caseless = true});
    EXPECT_EQ(noDoubleDot.Search("a.a.a"), Regex::Outcome::Match);
    EXPECT_EQ(noDoubleDot.Search("A.A"), Regex::Outcome::Match);
    EXPECT_EQ(noDoubleDot.Search("a..a"), Regex::Outcome::NoMatch);
}

TEST(Regex, UnicodeWordCharacters) {
    const Regex word(R"(^\w+$)", {});
    EXPECT_EQ(word.Search("straße"), Regex::Outcome::Match);
    // Cyrillic and Arabic-Indic characters count as word characters, not just ASCII.
    EXPECT_EQ(word.Search("ж٣_"), Regex::Outcome::Match);
    EXPECT_EQ(word.Search("a b"), Regex::Outcome::NoMatch);
}

TEST(Regex, BadPatternThrowsAndBadInputIsAnError) {
    EXPECT_THROW(Regex("(", {}), std::invalid_argument);
    const Regex any(R"(^.*$)", {});
    // These bytes are not valid UTF-8, so the search reports an error rather than NoMatch.
    EXPECT_EQ(any.Search("\xff\xfe"), Regex::Outcome::Error);
}

TEST(Regex, MatchLimitStopsCatastrophicBacktracking) {
    // Nested repeats can split forty letters in about 2^39 ways before failing at "!"; the limit
    // ends that early.
    const Regex nested(R"(^(a+)+$)", {.matchLimit = 10000});
    EXPECT_EQ(nested.Search(std::string(40, 'a') + "!"), Regex::Outcome::Error);
}
