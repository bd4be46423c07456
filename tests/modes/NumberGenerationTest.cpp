/*
 * Checks the number generator, the shuffle and the random ranges beneath them. Seeds are fixed
 * wherever chance could change a result, so a failure can be repeated. The generator's contract is
 * positional: the numbers that add up to the target come first and the decoys follow, with no
 * shuffling between.
 */
#include "modes/Utilities.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace zeroin {
namespace {

// Covers 15 targets with 200 rounds each. The decoy bound uses integer division: for target 5 it
// is 2, so a decoy is 0 or 1, and for target 19 it is 9.
TEST(GenerateRandomNumbers, SolutionAddsUpAndDecoysStayBelowHalfForEveryTarget) {
    platform::EngineContext::Current().RandomSource().Seed(1234);
    for (int target = 5; target <= 19; ++target) {
        for (int round = 0; round < 200; ++round) {
            const auto numbers = Utilities::GenerateRandomNumbers(target, 4, 8, 1.0F, 25.0F);
            ASSERT_EQ(numbers.size(), 8U);
            EXPECT_EQ(std::accumulate(numbers.begin(), numbers.begin() + 4, 0), target)
                << "target " << target;
            for (std::size_t i = 0; i < numbers.size(); ++i) {
                EXPECT_GE(numbers[i], 0);
                if (i >= 4) {
                    EXPECT_LT(numbers[i], target / 2) << "decoy of target " << target;
                }
            }
        }
    }
}

// Equal bounds of 25 leave no variation between the shares, so 8 over 4 numbers has one possible
// result, 2 each.
TEST(GenerateRandomNumbers, EqualSharesNeedNoSpreading) {
    const auto numbers = Utilities::GenerateRandomNumbers(8, 4, 4, 25.0F, 25.0F);
    EXPECT_EQ(numbers, (std::vector<int>{2, 2, 2, 2})) << "no decoys when every number is a solution number";
}

TEST(GenerateRandomNumbers, RefusesArgumentsOutsideItsLimitsInsteadOfOverrunning) {
    struct Case {
        int target;
        int divideCount;
        int maxNumbers;
    };
    // In turn: more parts than numbers, no parts, negative parts, a target of 1, and a negative
    // size. The call after the loop shows that a target of 2 with one part and one number is still
    // accepted.
    for (const auto& c : {Case{12, 9, 8}, Case{12, 0, 8}, Case{12, -1, 8}, Case{1, 4, 8}, Case{12, 4, -8}}) {
        EXPECT_THROW(Utilities::GenerateRandomNumbers(c.target, c.divideCount, c.maxNumbers, 1.0F, 25.0F),
                     std::invalid_argument)
            << c.target << ", " << c.divideCount << ", " << c.maxNumbers;
    }
    EXPECT_EQ(Utilities::GenerateRandomNumbers(2, 1, 1, 100.0F, 100.0F), std::vector<int>{2})
        << "on the limits";
}

TEST(Shuffle, ReordersInPlaceAndReachesEveryOrderOfTwo) {
    std::uint32_t seed = 0;
    // Counting seeds make the 64 shuffles the same on each run, so finding both orders does not
    // depend on luck.
    platform::ShuffleGenerator::SetSeedSource([&seed] { return ++seed; });
    bool swapped = false;
    bool kept = false;
    for (int i = 0; i < 64; ++i) {
        std::vector<int> pair{1, 2};
        Utilities::Shuffle(pair);
        swapped = swapped || pair == std::vector<int>{2, 1};
        kept = kept || pair == std::vector<int>{1, 2};
    }
    EXPECT_TRUE(swapped && kept);

    // The value 1 appears twice, so comparing sorted copies also catches an element that was lost
    // or duplicated.
    std::vector<int> many{5, 1, 4, 1, 9, 2, 6, 0};
    auto sorted = many;
    Utilities::Shuffle(many);
    std::sort(many.begin(), many.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(many, sorted);

    std::vector<int> none;
    std::vector<int> one{7};
    Utilities::Shuffle(none);
    Utilities::Shuffle(one);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one, std::vector<int>{7});
    // The seed source refers to the local variable seed, so it has to be replaced before this test
    // returns.
    platform::ShuffleGenerator::UseTickCountSeed();
}

// The two overloads differ at the top: the float range may return its upper bound, while the
// integer one stops short of it, so 5 to 20 yields 5 to 19. Equal bounds return that bound in
// both, even though the integer range would then be empty.
TEST(RandomSource, RangesKeepTheirBounds) {
    auto& random = platform::EngineContext::Current().RandomSource();
    random.Seed(99);
    for (int i = 0; i < 1000; ++i) {
        const float f = random.Range(1.0F, 25.0F);
        ASSERT_GE(f, 1.0F);
        ASSERT_LE(f, 25.0F);
    }
    EXPECT_EQ(random.Range(25.0F, 25.0F), 25.0F);
    for (int i = 0; i < 1000; ++i) {
        const int n = random.Range(5, 20);
        ASSERT_GE(n, 5);
        ASSERT_LT(n, 20);
    }
    EXPECT_EQ(random.Range(3, 3), 3);
}

} // namespace
} // namespace zeroin
