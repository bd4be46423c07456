#pragma once

#include "core/contracts/AGameModeScriptable.hpp"
#include "rules/ModeRules.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zeroin {

class BoosterData;

// The base of the game modes: reads the settings every mode has and turns them and the boosters bought
// into the rules a play runs on.
class GameModeScriptable : public AGameModeScriptable {
public:
    void Load(const platform::AuthoredFields& fields) override;

    // The settings of this mode's plays, times in milliseconds.
    virtual rules::ModeRules Rules() const;

protected:
    // Moves the boosters bought onto the play being prepared. A play prepared again before it started (a
    // visit to a menu) keeps them and gets the new ones: each booster bought is spent on exactly one play.
    void ApplyBoosters();
    // What the boosters applied do, by name, in the order they were applied.
    std::vector<rules::BoosterEffect> AppliedBoosterEffects() const;
    // The play that the boosters were applied to has started.
    void SpendAppliedBoosters() { boostersAppliedToNextPlay.clear(); }

    std::vector<BoosterData*> boostersAppliedToNextPlay;
};

} // namespace zeroin
