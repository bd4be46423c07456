#include "platform/ui/TextDirection.hpp"

#include <gtest/gtest.h>

namespace zeroin::testing {
namespace {

TEST(TextDirectionTest, RightToLeftRunsAreDrawnInVisualOrder) {
    const struct {
        const char* logical;
        const char* visual;
    } cases[] = {
        {"Anna 42", "Anna 42"},
        {"\u4E2D\u6587", "\u4E2D\u6587"},
        // Hebrew: a whole name, one with digits after it, one after and one before a Latin word.
        {"\u05E9\u05DC\u05D5\u05DD", "\u05DD\u05D5\u05DC\u05E9"},
        {"\u05D3\u05E0\u05D9 42", "42 \u05D9\u05E0\u05D3"},
        {"Anna \u05E9\u05E8\u05D4", "Anna \u05D4\u05E8\u05E9"},
        {"\u05E9\u05E8\u05D4 Anna", "Anna \u05D4\u05E8\u05E9"},
        // A number with its separators stays one number; brackets face the other way in a right-to-left run.
        {"\u05E0\u05D9 1,250.5", "1,250.5 \u05D9\u05E0"},
        {"(\u05D3\u05E0\u05D9)", "(\u05D9\u05E0\u05D3)"},
        // A point stays after the letter it is on.
        {"\u05D0\u05B8\u05D1", "\u05D1\u05D0\u05B8"},
        // Arabic, joined: ain initial, lam medial, yeh final, drawn from the right.
        {"\u0639\u0644\u064A", "\uFEF2\uFEE0\uFECB"},
        {"\u0639\u0644\u064A 7", "7 \uFEF2\uFEE0\uFECB"},
        // Lam and alef are one ligature; alef after a joining letter takes its final form.
        {"\u0644\u0627", "\uFEFB"},
        {"\u0628\u0627", "\uFE8E\uFE91"},
        // Arabic-Indic digits read left to right too.
        {"\u0639\u0644\u064A \u0661\u0662", "\u0661\u0662 \uFEF2\uFEE0\uFECB"},
        // A stray byte is drawn as the replacement character, the rest as before.
        {"\xFF\u05D0\u05D1", "\u05D1\u05D0\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::VisualOrder(c.logical), c.visual) << c.logical;
    }
}

TEST(TextDirectionTest, TheDevanagariVowelSignIComesBeforeItsConsonantOrConjunct) {
    const struct {
        const char* written;
        const char* drawn;
    } cases[] = {
        {"Anna", "Anna"},
        // अनिल: the sign after न is drawn before it.
        {"\u0905\u0928\u093F\u0932", "\u0905\u093F\u0928\u0932"},
        // क्षि: before the whole conjunct; a nukta stays with its consonant.
        {"\u0915\u094D\u0937\u093F", "\u093F\u0915\u094D\u0937"},
        {"\u0921\u093C\u093F", "\u093F\u0921\u093C"},
        // With no consonant before it, the sign stays where it is.
        {"\u093F\u0915", "\u093F\u0915"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::PrebaseVowelsFirst(c.written), c.drawn) << c.written;
    }
}

} // namespace
} // namespace zeroin::testing
