#pragma once

#include <cstdint>
#include <random>

namespace zeroin::rules {

// The seeded source of a play's deals. The generator's output is fixed by the standard and the two draws
// below are written out here, so a seed deals the same sets under every standard library: in the game, in
// the browser and in the server that replays the play.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : generator(seed) {}

    // A value in [min, max]; both bounds can be returned.
    float Range(float min, float max);
    // A value in [min, max); the upper bound is never returned. An empty range returns min.
    int Range(int min, int max);

private:
    // A value in [0, bound), bound > 0, without the bias of a plain remainder.
    std::uint32_t Below(std::uint32_t bound);

    std::mt19937 generator;
};

} // namespace zeroin::rules
