#include "rules/Dice.hpp"

namespace zeroin::rules {

std::uint32_t Dice::Below(std::uint32_t bound) {
    // Draws under the threshold would make the low values one draw more likely than the rest.
    const std::uint32_t threshold = (0U - bound) % bound;
    for (;;) {
        const auto draw = static_cast<std::uint32_t>(generator());
        if (draw >= threshold) {
            return draw % bound;
        }
    }
}

float Dice::Range(float min, float max) {
    // 2^24 + 1 evenly spaced steps, so that both ends of the range are reachable.
    constexpr std::uint32_t steps = 1U << 24U;
    const float t = static_cast<float>(Below(steps + 1)) / static_cast<float>(steps);
    return min + (max - min) * t;
}

int Dice::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + Below(span));
}

} // namespace zeroin::rules
