#include "modes/Utilities.hpp"

#include <gtest/gtest.h>
#include <string>

using zeroin::Utilities;

struct EmailCase {
    const char* address;
    bool valid;
};

class EmailRule : public testing::TestWithParam<EmailCase> {};

TEST_P(EmailRule, MatchesTheGameRule) {
    EXPECT_EQ(Utilities::IsEmailValid(GetParam().address), GetParam().valid) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, EmailRule,
    testing::Values(EmailCase{"player@example.com", true}, EmailCase{"PLAYER@EXAMPLE.COM", true},
                    EmailCase{"first+tag@example.com", true}, EmailCase{"a@my_host.example.com", true},
                    EmailCase{"@example.com", true}, EmailCase{"\"quoted \\\" name\"@example.com", true},
                    EmailCase{"player@example.com\n", true}, EmailCase{"x@bücher.example.de", true},
                    EmailCase{"a@b.com", false}, EmailCase{".a@example.com", false},
                    EmailCase{"a.@example.com", false}, EmailCase{"a..b@example.com", false},
                    EmailCase{"a@example.c0m", false}, EmailCase{"a b@example.com", false},
                    EmailCase{"player@example.com\n\n", false}, EmailCase{"player", false},
                    EmailCase{"", false}));

TEST(EmailRuleLimits, OverlongInputIsRefused) {
    const std::string local(Utilities::MaxEmailLength, 'a');
    EXPECT_FALSE(Utilities::IsEmailValid(local + "@example.com"));
}
