#include "modes/Utilities.hpp"

#include "platform/engine/EngineContext.hpp"
#include "protocol/EmailRule.hpp"
#include "rules/Deal.hpp"

namespace zeroin {

std::vector<int> Utilities::GenerateRandomNumbers(int targetSum, int divideCount, int maxNumbers,
                                                  float minPercent, float maxPercent) {
    return rules::GenerateNumbers(platform::EngineContext::Current().RandomSource(), targetSum, divideCount,
                                  maxNumbers, minPercent, maxPercent);
}

bool Utilities::IsEmailValid(std::string_view email) {
    return protocol::IsEmailValid(email);
}

} // namespace zeroin
