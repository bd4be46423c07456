#pragma once

#include "core/contracts/AGameModeScriptable.hpp"

#include <cstdint>
#include <vector>

namespace zeroin {

class BoosterData;

// The base of the game modes: reads the settings every mode has, deals a set and applies the boosters.
class GameModeScriptable : public AGameModeScriptable {
public:
    void Load(const platform::AuthoredFields& fields) override;

protected:
    void ResetPlay(std::int32_t target, std::int32_t divideCount, std::int32_t maxNumbers, float minPercent,
                   float maxPercent);
    // Applies the boosters bought to the play being prepared. A play prepared again before it started (a
    // visit to a menu) gets them again: each booster bought is spent on exactly one play.
    void ApplyBoosters();
    // The play that the boosters were applied to has started.
    void SpendAppliedBoosters() { boostersAppliedToNextPlay.clear(); }

    std::vector<BoosterData*> boostersAppliedToNextPlay;
};

} // namespace zeroin
