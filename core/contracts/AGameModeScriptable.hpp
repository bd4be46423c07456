#pragma once

#include "core/CustomScriptableObject.hpp"
#include "platform/engine/Component.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeroin {

class BoosterData;

// A game mode as the records, the game controller and the screens see it: the settings every mode has,
// its hi-score, the boosters bought for the next play and the four life-cycle steps the controller
// drives. The rules that deal a set and apply the boosters are the modes' own (modes/GameModeScriptable).
class AGameModeScriptable : public CustomScriptableObject {
public:
    std::int32_t ScoreEachSet = 2;
    float PlayTimeLength = 60.0F;
    float TimeBombStartTime = 10.0F;
    std::string LeaderboardCode = "LEADERBOARD_";
    std::string LeaderboardEventCode = "SUBMITSCORELEADERBOARD_";
    std::vector<BoosterData*> AvailableBoosters;
    std::int32_t HiScore = 0;
    // The record of the play that reached HiScore as PlayRecordText() gave it; empty when none is kept.
    std::string HiScorePlay;

    virtual void Init() {}
    virtual void DeInit() {}
    virtual void Start() {}
    virtual void Update() {}
    // Seconds until Update next changes the play by itself: 0 while its clock runs.
    virtual double NextChangeIn() const { return platform::Component::NoChangeDue; }

    // A tap on the tile at that place of the row (0 is the first); the first tap of a play starts it.
    // False when the play takes no tap there (a used tile, a play over).
    virtual bool TapTile(std::size_t /*place*/) { return false; }
    // The record of the play being prepared or played, and of the last one once it ended, as the JSON
    // text the service reads (protocol/PlayRecordFormat.hpp); empty for a mode that keeps none.
    virtual std::string PlayRecordText() const { return {}; }
    // Whether a play is dealt and can be started; a mode waiting for the service's seed has none.
    virtual bool CanPlay() const { return true; }

    // The daily challenge's board ranks every attempt of the day, not only a new best.
    bool SubmitsEveryPlay() const { return LeaderboardCode == "LEADERBOARD_DAILY"; }

    std::int32_t BoostersInEffectCount() const { return static_cast<std::int32_t>(boostersInEffect.size()); }
    // The shop enforces price and the per-play limit; the mode takes whatever it is given.
    void AddBoosters(BoosterData* booster) { boostersInEffect.push_back(booster); }

protected:
    void Reset() override {
        HiScore = 0;
        HiScorePlay.clear();
    }

    // FIXME: kept per mode: boosters bought and then left behind by a switch of modes wait, unspent, for
    // that mode's next play.
    std::vector<BoosterData*> boostersInEffect;
};

} // namespace zeroin
