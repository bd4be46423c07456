#pragma once

#include "modes/ClassicGameMode.hpp"

namespace zeroin {

// Classic rules, but every completed set refills the timer.
class SurvivalGameMode : public ClassicGameMode {
public:
    rules::ModeRules Rules() const override;
};

} // namespace zeroin
