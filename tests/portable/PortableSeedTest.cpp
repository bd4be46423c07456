// The sets that one seed deals, compared with the sets it dealt when they were recorded. Built without a
// test framework so that the same program also runs built on libc++ (CMakeLists.txt in this folder), where
// a distribution of the standard library's own would deal differently. Prints the sets it dealt on a
// mismatch, in the form of the table below.
#include "modes/Utilities.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"

#include <array>
#include <cstdio>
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

} // namespace

int main() {
    const auto dealt = Deal(Recorded.size());
    bool same = true;
    for (std::size_t i = 0; i < dealt.size(); ++i) {
        same = same && dealt[i].target == Recorded[i].target && dealt[i].tiles == Recorded[i].tiles;
    }
    if (same) {
        std::printf("seed %u dealt the %zu recorded sets\n", Seed, dealt.size());
        return 0;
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
