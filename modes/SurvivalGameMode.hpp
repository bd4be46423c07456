#pragma once

#include "modes/ClassicGameMode.hpp"

namespace zeroin {

// Classic rules, but every completed set refills the timer.
class SurvivalGameMode : public ClassicGameMode {
protected:
    void OnTargetNumberSet(std::int32_t target) override;
};

} // namespace zeroin
