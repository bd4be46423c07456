/*
 * Draws random numbers from Mersenne Twister generators: Random can be reseeded at will, while a
 * ShuffleGenerator takes its seed once, at construction, from a replaceable function kept in
 * EngineContext.
 */
#include "platform/engine/Random.hpp"

#include "platform/engine/EngineContext.hpp"

#include <boost/random/uniform_int_distribution.hpp>
#include <chrono>

namespace zeroin::platform {

namespace {

std::uint32_t TickCountMilliseconds() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Seeds a millisecond apart must still give unrelated sequences.
std::uint32_t Scramble(std::uint32_t seed) {
    // Without the added constant a seed of 0 would stay 0 through the steps below.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>(z ^ (z >> 31U));
}

} // namespace

void Random::Seed(std::uint32_t seed) {
    generator.seed(seed);
}

float Random::Range(float min, float max) {
    // 2^24 + 1 evenly spaced steps, so that both ends of the range are reachable.
    constexpr std::uint32_t steps = 1U << 24U;
    const std::uint32_t step = boost::random::uniform_int_distribution<std::uint32_t>(0, steps)(generator);
    // Both numbers fit a float exactly: step 0 gives t = 0, step 8388608 gives 0.5 and step
    // 16777216 gives 1.
    const float t = static_cast<float>(step) / static_cast<float>(steps);
    return min + (max - min) * t;
}

int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // The distribution includes both its ends, hence max - 1: Range(0, 3) draws 0, 1 or 2.
    return boost::random::uniform_int_distribution<int>(min, max - 1)(generator);
}

ShuffleGenerator::ShuffleGenerator() : generator(Scramble(EngineContext::Current().ShuffleSeedSource()())) {}

int ShuffleGenerator::Next(int bound) {
    // A bound of 1 or less returns 0 without advancing the generator.
    if (bound <= 1) {
        return 0;
    }
    return boost::random::uniform_int_distribution<int>(0, bound - 1)(generator);
}

void ShuffleGenerator::SetSeedSource(SeedSource source) {
    EngineContext::Current().ShuffleSeedSource() = std::move(source);
}

void ShuffleGenerator::UseTickCountSeed() {
    UseTickCountSeed(EngineContext::Current());
}

void ShuffleGenerator::UseTickCountSeed(EngineContext& context) {
    context.ShuffleSeedSource() = TickCountMilliseconds;
}

} // namespace zeroin::platform
