#pragma once

#include "core/CustomScriptableObject.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zeroin {

class BoosterData;

// The base of the game modes: the settings every mode has, its hi-score, the boosters bought for the
// next play, dealing a set and applying the boosters.
class GameModeScriptable : public CustomScriptableObject {
public:
    std::int32_t ScoreEachSet = 2;
    float PlayTimeLength = 60.0F;
    float TimeBombStartTime = 10.0F;
    std::string LeaderboardCode = "LEADERBOARD_";
    std::string LeaderboardEventCode = "SUBMITSCORELEADERBOARD_";
    std::vector<BoosterData*> AvailableBoosters;
    std::int32_t HiScore = 0;

    virtual void Init() {}
    virtual void DeInit() {}
    virtual void Start() {}
    virtual void Update() {}

    std::int32_t BoostersInEffectCount() const { return static_cast<std::int32_t>(boostersInEffect.size()); }
    // The shop enforces price and the per-play limit; the mode takes whatever it is given.
    void AddBoosters(BoosterData* booster) { boostersInEffect.push_back(booster); }

    void Load(const platform::AuthoredFields& fields) override;

protected:
    void Reset() override { HiScore = 0; }
    void ResetPlay(std::int32_t target, std::int32_t divideCount, std::int32_t maxNumbers, float minPercent,
                   float maxPercent);
    // Applies the boosters bought to the play being prepared. A play prepared again before it started (a
    // visit to a menu) gets them again: each booster bought is spent on exactly one play.
    void ApplyBoosters();
    // The play that the boosters were applied to has started.
    void SpendAppliedBoosters() { boostersAppliedToNextPlay.clear(); }

    // FIXME: kept per mode: boosters bought and then left behind by a switch of modes wait, unspent, for
    // that mode's next play.
    std::vector<BoosterData*> boostersInEffect;
    std::vector<BoosterData*> boostersAppliedToNextPlay;
};

} // namespace zeroin
