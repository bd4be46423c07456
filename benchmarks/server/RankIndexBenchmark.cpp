#include "server/Credentials.hpp"
#include "server/RankIndex.hpp"

#include <benchmark/benchmark.h>
#include <map>
#include <random>
#include <vector>

namespace {

using zeroin::server::RankIndex;
using zeroin::server::RankKey;

struct Board {
    RankIndex index;
    std::vector<RankKey> keys;
};

// One board per size, built once: scores in a narrow range so that time and id break many ties.
Board& BoardOf(std::int64_t players) {
    static std::map<std::int64_t, Board> boards;
    auto& board = boards[players];
    if (board.keys.empty()) {
        std::mt19937_64 random(42);
        for (std::int64_t id = 1; id <= players; ++id) {
            const RankKey key{static_cast<std::int64_t>(random() % 100000),
                              static_cast<std::int64_t>(random()), id};
            board.index.Insert(key);
            board.keys.push_back(key);
        }
    }
    return board;
}

void TopTwenty(benchmark::State& state) {
    auto& board = BoardOf(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.index.Top(20));
    }
}

// Probes are drawn up front, so the figure is the index's cost and not a miss in the list of keys.
void OwnRank(benchmark::State& state) {
    auto& board = BoardOf(state.range(0));
    std::mt19937_64 random(7);
    std::vector<RankKey> probes;
    for (int i = 0; i < 4096; ++i) {
        probes.push_back(board.keys[random() % board.keys.size()]);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.index.CountBefore(probes[next++ % probes.size()]));
    }
}

// A new best score: the old row out, the new one in.
void ReplaceScore(benchmark::State& state) {
    auto& board = BoardOf(state.range(0));
    std::mt19937_64 random(9);
    for (auto _ : state) {
        auto& key = board.keys[random() % board.keys.size()];
        board.index.Erase(key);
        key.score += 1;
        board.index.Insert(key);
    }
}

void VerifyPassword(benchmark::State& state) {
    zeroin::server::Credentials credentials;
    const auto hash = credentials.HashPassword("correct horse battery");
    for (auto _ : state) {
        benchmark::DoNotOptimize(credentials.VerifyPassword(hash, "correct horse battery"));
    }
}

BENCHMARK(TopTwenty)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(OwnRank)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(ReplaceScore)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(VerifyPassword)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
