/*
 * Deals the input numbers of a set and forwards the e-mail check to the protocol's rule. The first
 * divideCount numbers are random shares corrected to add up to the target, and the rest are
 * decoys. The solution stays at the front of the result, so mixing it is left to the caller.
 */
#include "modes/Utilities.hpp"

#include "platform/engine/EngineContext.hpp"
#include "protocol/EmailRule.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace zeroin {

std::vector<int> Utilities::GenerateRandomNumbers(int targetSum, int divideCount, int maxNumbers,
                                                  float minPercent, float maxPercent) {
    // Outside these the solution would not fit in the array or the decoy range would be empty.
    if (divideCount < 1 || maxNumbers < divideCount || targetSum < 2) {
        throw std::invalid_argument(
            "GenerateRandomNumbers needs maxNumbers >= divideCount >= 1 and targetSum >= 2, got " +
            std::to_string(maxNumbers) + ", " + std::to_string(divideCount) + " and " +
            std::to_string(targetSum));
    }
    auto& random = platform::EngineContext::Current().RandomSource();
    std::vector<float> numbers(static_cast<std::size_t>(maxNumbers), 0.0F);
    const auto target = static_cast<float>(targetSum);
    float sum = 0.0F;

    for (int i = 0; i < divideCount; ++i) {
        const float percent = random.Range(minPercent, maxPercent);
        numbers[i] = target * (percent * 0.01F);
        sum = sum + numbers[i];
    }

    // Spreads the error evenly. For a target of 10, shares of 1, 2, 0.5 and 2.5 sum to 6, so each
    // gains 1 and they become 2, 3, 1.5 and 3.5.
    if (sum > target) {
        const float difference = (sum - target) / static_cast<float>(divideCount);
        for (int i = 0; i < divideCount; ++i) {
            numbers[i] -= difference;
        }
    } else if (sum < target) {
        const float difference = (target - sum) / static_cast<float>(divideCount);
        for (int i = 0; i < divideCount; ++i) {
            numbers[i] += difference;
        }
    }

    // Truncating drops every fraction; their total goes back onto one random solution number.
    float fractions = 0.0F;
    for (int j = 0; j < divideCount; ++j) {
        fractions += numbers[j] - std::trunc(numbers[j]);
    }
    const int chosen = random.Range(0, divideCount);
    // In that example the fractions total 1; given to the first number, the result truncates to 3,
    // 3, 1 and 3, again 10. Rounding absorbs float error in the total.
    numbers[chosen] += std::nearbyint(fractions);

    // The bound is exclusive: a target of 10 gives decoys from 0 to 4, and a target of 2 gives
    // only zeros.
    const auto decoyBound = static_cast<int>(target * 0.5F);
    for (int i = divideCount; i < maxNumbers; ++i) {
        numbers[i] = static_cast<float>(random.Range(0, decoyBound));
    }

    std::vector<int> result(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        result[i] = static_cast<int>(numbers[i]);
    }
    return result;
}

bool Utilities::IsEmailValid(std::string_view email) {
    return protocol::IsEmailValid(email);
}

} // namespace zeroin
