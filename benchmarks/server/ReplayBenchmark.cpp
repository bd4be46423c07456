#include "rules/Replay.hpp"
#include "tests/rules/RecordedPlays.hpp"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Classic plays of a player who always solves, at a human pace (a tap every 250 to 600 ms), on many
// seeds: what the server replays for each submission.
const std::vector<zeroin::rules::PlayRecord>& ClassicPlays() {
    static const auto plays = [] {
        std::vector<zeroin::rules::PlayRecord> out;
        for (std::uint32_t seed = 1; seed <= 64; ++seed) {
            out.push_back(zeroin::testing::PlayWell("Classic", seed * 7919, 250 + (seed % 8) * 50, 1000,
                                                    seed % 3 == 0 ? std::vector<std::string>{"Extra Time"}
                                                                  : std::vector<std::string>{}));
        }
        return out;
    }();
    return plays;
}

void ReplayClassic(benchmark::State& state) {
    const auto& plays = ClassicPlays();
    const zeroin::rules::ReplayLimits limits;
    std::size_t next = 0;
    std::size_t taps = 0;
    for (auto _ : state) {
        const auto& play = plays[next++ % plays.size()];
        const auto result = zeroin::rules::Replay(play, limits);
        if (!result.Verified()) {
            state.SkipWithError("a recorded play did not verify");
            return;
        }
        taps += play.taps.size();
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["taps/play"] =
        benchmark::Counter(static_cast<double>(taps) / static_cast<double>(state.iterations()));
}
BENCHMARK(ReplayClassic);

} // namespace
