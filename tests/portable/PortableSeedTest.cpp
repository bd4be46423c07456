// The sets that one seed deals, compared with the sets it dealt when they were recorded. Built without a
// test framework so that the same program also runs built on libc++ (CMakeLists.txt in this folder), where
// a distribution of the standard library's own would deal differently. Prints the sets it dealt on a
// mismatch, in the form of the table below.
#include "modes/Utilities.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"
#include "rules/Play.hpp"

#include <array>
#include <cstdio>
#include <span>
#include <vector>

namespace {

using zeroin::Utilities;
using zeroin::platform::EngineContext;
using zeroin::platform::ShuffleGenerator;

struct Set {
    int target;
    std::array<int, 8> tiles;
};

// Seed 42, dealt as the classic mode deals with its construction values (a target from 5 to 19, four
// solution numbers from 1 to 25 percent, eight tiles), each set shuffled by a generator whose seed the
// engine's source draws, as zeroin-sim --seed does.
constexpr std::uint32_t Seed = 42;
constexpr std::array<Set, 12> Recorded{{
    {10, {1, 2, 2, 3, 0, 2, 4, 2}},
    {6, {1, 0, 2, 1, 0, 0, 4, 1}},
    {19, {1, 2, 7, 5, 5, 8, 5, 1}},
    {14, {4, 4, 4, 3, 0, 2, 2, 4}},
    {9, {1, 5, 1, 3, 0, 2, 2, 1}},
    {19, {6, 4, 5, 1, 0, 6, 4, 4}},
    {19, {0, 0, 7, 3, 2, 4, 2, 5}},
    {8, {0, 4, 0, 1, 3, 3, 2, 1}},
    {8, {1, 4, 2, 1, 2, 2, 2, 0}},
    {5, {1, 1, 0, 2, 1, 1, 1, 1}},
    {18, {7, 3, 0, 4, 8, 7, 4, 2}},
    {16, {2, 4, 2, 5, 4, 4, 5, 7}},
}};

std::vector<Set> Deal(std::size_t count) {
    EngineContext::Current().RandomSource().Seed(Seed);
    ShuffleGenerator::SetSeedSource([] {
        return static_cast<std::uint32_t>(EngineContext::Current().RandomSource().Range(0, 0x7fffffff));
    });
    std::vector<Set> sets;
    for (std::size_t i = 0; i < count; ++i) {
        Set set{};
        set.target = EngineContext::Current().RandomSource().Range(5, 20);
        auto tiles = Utilities::GenerateRandomNumbers(set.target, 4, 8, 1.0F, 25.0F);
        Utilities::Shuffle(tiles);
        std::copy(tiles.begin(), tiles.end(), set.tiles.begin());
        sets.push_back(set);
    }
    ShuffleGenerator::UseTickCountSeed();
    return sets;
}

// The sets a play dealt from a seed of the top half of the range, as the server gives them, with
// Classic's rules: each set solved by its lowest tiles that add up, a tap a tenth of a second apart.
constexpr std::uint32_t PlaySeed = 3141592653U;
constexpr std::array<Set, 6> RecordedPlay{{
    {9, {2, 5, 3, 0, 1, 1, 1, 2}},
    {14, {1, 3, 2, 6, 1, 3, 6, 4}},
    {17, {4, 0, 7, 1, 5, 2, 4, 2}},
    {14, {5, 4, 4, 1, 2, 4, 2, 4}},
    {9, {3, 2, 2, 2, 2, 2, 3, 1}},
    {15, {3, 4, 4, 4, 6, 5, 2, 0}},
}};

// The tiles of the set that add up to its target, the fewest and first of them.
std::vector<std::size_t> SolutionOf(const zeroin::rules::Play& play) {
    const auto count = play.Tiles().size();
    std::vector<std::size_t> best;
    for (std::uint32_t mask = 1; mask < (1U << count); ++mask) {
        std::vector<std::size_t> picked;
        int sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if ((mask & (1U << i)) != 0) {
                picked.push_back(i);
                sum += play.Tiles()[i];
            }
        }
        if (sum == play.Target() && (best.empty() || picked.size() < best.size())) {
            best = picked;
        }
    }
    return best;
}

std::vector<Set> PlayDeals(std::size_t count) {
    zeroin::rules::ModeRules classic;
    classic.name = "Classic";
    zeroin::rules::Play play(classic, PlaySeed, {});
    std::vector<Set> sets;
    std::int64_t ms = 0;
    for (std::size_t i = 0; i < count && !play.Over(); ++i) {
        Set set{};
        set.target = play.Target();
        std::copy(play.Tiles().begin(), play.Tiles().end(), set.tiles.begin());
        sets.push_back(set);
        for (const auto place : SolutionOf(play)) {
            play.Tap(place, ms);
            ms += 100;
        }
        play.DealPendingSet();
    }
    return sets;
}

bool Matches(const char* what, std::uint32_t seed, const std::vector<Set>& dealt,
             std::span<const Set> recorded) {
    bool same = dealt.size() == recorded.size();
    for (std::size_t i = 0; same && i < dealt.size(); ++i) {
        same = dealt[i].target == recorded[i].target && dealt[i].tiles == recorded[i].tiles;
    }
    if (same) {
        std::printf("%s: seed %u dealt the %zu recorded sets\n", what, seed, dealt.size());
        return true;
    }
    std::printf("%s: seed %u dealt other sets than recorded; dealt:\n", what, seed);
    for (const auto& set : dealt) {
        std::printf("    {%d, {", set.target);
        for (std::size_t t = 0; t < set.tiles.size(); ++t) {
            std::printf(t == 0 ? "%d" : ", %d", set.tiles[t]);
        }
        std::printf("}},\n");
    }
    return false;
}

} // namespace

int main() {
    const bool play = Matches("a play", PlaySeed, PlayDeals(RecordedPlay.size()), RecordedPlay);
    const auto dealt = Deal(Recorded.size());
    bool same = true;
    for (std::size_t i = 0; i < dealt.size(); ++i) {
        same = same && dealt[i].target == Recorded[i].target && dealt[i].tiles == Recorded[i].tiles;
    }
    if (same) {
        std::printf("seed %u dealt the %zu recorded sets\n", Seed, dealt.size());
        return play ? 0 : 1;
    }
    std::printf("seed %u dealt other sets than recorded; dealt:\n", Seed);
    for (const auto& set : dealt) {
        std::printf("    {%d, {", set.target);
        for (std::size_t t = 0; t < set.tiles.size(); ++t) {
            std::printf(t == 0 ? "%d" : ", %d", set.tiles[t]);
        }
        std::printf("}},\n");
    }
    return 1;
}
