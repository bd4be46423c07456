/*
 * Checks the email validator against a table of addresses and verdicts, plus one address built to
 * exceed the length limit. Each table row becomes a test of its own, named after the row.
 */
#include "modes/Utilities.hpp"

#include <gtest/gtest.h>
#include <string>

using zeroin::Utilities;

// The name becomes the suffix of the test's name, so it has to be unique in the table and free of
// spaces and punctuation.
struct EmailCase {
    const char* name;
    const char* address;
    bool valid;
};

class EmailRule : public testing::TestWithParam<EmailCase> {};

TEST_P(EmailRule, MatchesTheGameRule) {
    EXPECT_EQ(Utilities::IsEmailValid(GetParam().address), GetParam().valid) << GetParam().address;
}

// Several rows mark an edge from both sides: one trailing newline passes and two fail, an empty
// local part passes while a dot at either end of it fails, and a decimal digit of another script
// passes where a superscript one fails.
INSTANTIATE_TEST_SUITE_P(
    Addresses, EmailRule,
    testing::Values(
        EmailCase{"Plain", "player@example.com", true}, EmailCase{"UpperCase", "PLAYER@EXAMPLE.COM", true},
        EmailCase{"PlusTag", "first+tag@example.com", true},
        EmailCase{"UnderscoreInHost", "a@my_host.example.com", true},
        EmailCase{"EmptyLocalPart", "@example.com", true},
        EmailCase{"QuotedLocalPart", "\"quoted \\\" name\"@example.com", true},
        EmailCase{"OneTrailingNewLine", "player@example.com\n", true},
        EmailCase{"NonAsciiHost", "x@bücher.example.de", true},
        // The host's word characters: letters, combining marks, decimal digits, connectors of any script.
        EmailCase{"CombiningMarkInHost", "x@bu\u0308cher.example.de", true},
        EmailCase{"ConnectorPunctuationInHost", "x@my\u203Fhost.example.com", true},
        EmailCase{"OtherScriptDigitInHost", "x@host\u0663.example.com", true},
        EmailCase{"SuperscriptDigitInHost", "x@host\u00B2.example.com", false},
        EmailCase{"RomanNumeralInHost", "x@host\u2160.example.com", false},
        EmailCase{"SymbolInHost", "x@host\u2603.example.com", false},
        EmailCase{"ShortHost", "a@b.com", false}, EmailCase{"LeadingDot", ".a@example.com", false},
        EmailCase{"TrailingDot", "a.@example.com", false}, EmailCase{"DoubleDot", "a..b@example.com", false},
        EmailCase{"DigitInTopLevelDomain", "a@example.c0m", false},
        EmailCase{"Space", "a b@example.com", false},
        EmailCase{"TwoTrailingNewLines", "player@example.com\n\n", false}, EmailCase{"NoAt", "player", false},
        EmailCase{"Empty", "", false}),
    [](const testing::TestParamInfo<EmailCase>& info) { return std::string(info.param.name); });

// The local part alone uses up MaxEmailLength, and "@example.com" adds 12 characters. The shape is
// otherwise that of an accepted address, which leaves the length as the reason for refusal.
TEST(EmailRuleLimits, OverlongInputIsRefused) {
    const std::string local(Utilities::MaxEmailLength, 'a');
    EXPECT_FALSE(Utilities::IsEmailValid(local + "@example.com"));
}
