#pragma once

#include "platform/engine/Random.hpp"
#include "protocol/EmailRule.hpp"

#include <string_view>
#include <utility>
#include <vector>

namespace zeroin {

class Utilities {
public:
    // Deals one set: divideCount numbers adding up exactly to targetSum, then decoys below half of it.
    // Limits: maxNumbers >= divideCount >= 1 and targetSum >= 2; outside them std::invalid_argument.
    static std::vector<int> GenerateRandomNumbers(int targetSum, int divideCount, int maxNumbers,
                                                  float minPercent, float maxPercent);

    // Swaps each position from the end with a random earlier-or-same position.
    template <typename List> static void Shuffle(List& list) {
        platform::ShuffleGenerator generator;
        auto n = static_cast<int>(list.size());
        while (n > 1) {
            const int k = generator.Next(n);
            --n;
            auto value = std::move(list[k]);
            list[k] = std::move(list[n]);
            list[n] = std::move(value);
        }
    }

    // Whether the whole text is an e-mail address by the rule the game shares with the service
    // (protocol/EmailRule.hpp).
    static bool IsEmailValid(std::string_view email);

    static constexpr std::size_t MaxEmailLength = protocol::MaxEmailLength;
};

} // namespace zeroin
