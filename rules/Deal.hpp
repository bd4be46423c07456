#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeroin::rules {

// The numbers of one set: divideCount numbers that add up exactly to targetSum, then decoys from 0 to
// half the target, less one. Source is any random source with Range(float, float) (both bounds possible)
// and Range(int, int) (the upper bound excluded): a play's seeded Dice, or the engine's own source.
template <class Source>
std::vector<std::int32_t> GenerateNumbers(Source& random, int targetSum, int divideCount, int maxNumbers,
                                          float minPercent, float maxPercent) {
    // Outside these the solution would not fit in the array or the decoy range would be empty.
    if (divideCount < 1 || maxNumbers < divideCount || targetSum < 2) {
        throw std::invalid_argument(
            "GenerateRandomNumbers needs maxNumbers >= divideCount >= 1 and targetSum >= 2, got " +
            std::to_string(maxNumbers) + ", " + std::to_string(divideCount) + " and " +
            std::to_string(targetSum));
    }
    std::vector<float> numbers(static_cast<std::size_t>(maxNumbers), 0.0F);
    const auto target = static_cast<float>(targetSum);
    float sum = 0.0F;
    for (int i = 0; i < divideCount; ++i) {
        const float percent = random.Range(minPercent, maxPercent);
        numbers[i] = target * (percent * 0.01F);
        sum = sum + numbers[i];
    }
    if (sum != target) {
        const float difference =
            (sum > target ? sum - target : target - sum) / static_cast<float>(divideCount);
        for (int i = 0; i < divideCount; ++i) {
            numbers[i] += sum > target ? -difference : difference;
        }
    }
    // Truncating drops every fraction; their total goes back onto one random solution number.
    float fractions = 0.0F;
    for (int j = 0; j < divideCount; ++j) {
        fractions += numbers[j] - std::trunc(numbers[j]);
    }
    numbers[random.Range(0, divideCount)] += std::nearbyint(fractions);
    const auto decoyBound = static_cast<int>(target * 0.5F);
    for (int i = divideCount; i < maxNumbers; ++i) {
        numbers[i] = static_cast<float>(random.Range(0, decoyBound));
    }
    std::vector<std::int32_t> result(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        result[i] = static_cast<std::int32_t>(numbers[i]);
    }
    return result;
}

// Swaps each position from the end with a random earlier-or-same one. Next(n) is in [0, n).
template <class T, class Next> void ShuffleInPlace(std::vector<T>& list, Next&& next) {
    for (auto n = list.size(); n > 1;) {
        const auto k = static_cast<std::size_t>(next(static_cast<int>(n)));
        --n;
        std::swap(list[k], list[n]);
    }
}

} // namespace zeroin::rules
