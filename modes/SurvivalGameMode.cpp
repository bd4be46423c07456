#include "modes/SurvivalGameMode.hpp"

namespace zeroin {

rules::ModeRules SurvivalGameMode::Rules() const {
    auto rules = ClassicGameMode::Rules();
    rules.refillsOnSet = true;
    return rules;
}

} // namespace zeroin
