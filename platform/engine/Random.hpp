#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace zeroin::platform {

class EngineContext;

// A random source; the engine's is EngineContext::Current().RandomSource(). Seed it for repeatable runs.
// The generator's output is fixed by the standard and Boost's distributions draw by one algorithm
// everywhere, so a seed deals the same sets under every standard library; the standard's own
// distributions differ between libstdc++ and libc++.
class Random {
public:
    void Seed(std::uint32_t seed);

    // A value in [min, max]; both bounds can be returned.
    float Range(float min, float max);
    // A value in [min, max); the upper bound is never returned. An empty range returns min.
    int Range(int min, int max);

private:
    std::mt19937 generator{std::random_device{}()};
};

// The general-purpose generator that each shuffle creates afresh, seeded from the millisecond tick count.
// Tests and repeatable runs replace the seed source.
class ShuffleGenerator {
public:
    using SeedSource = std::function<std::uint32_t()>;

    ShuffleGenerator();

    // An integer from 0 to bound - 1.
    int Next(int bound);

    static void SetSeedSource(SeedSource source);
    static void UseTickCountSeed();
    static void UseTickCountSeed(EngineContext& context);

private:
    std::mt19937 generator;
};

} // namespace zeroin::platform
