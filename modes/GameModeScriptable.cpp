#include "modes/GameModeScriptable.hpp"

#include "modes/BoosterData.hpp"

namespace zeroin {

void GameModeScriptable::Load(const platform::AuthoredFields& fields) {
    AGameModeScriptable::Load(fields);
    fields.Read("ScoreEachSet", ScoreEachSet);
    fields.Read("PlayTimeLength", PlayTimeLength);
    fields.Read("TimeBombStartTime", TimeBombStartTime);
    fields.Read("LeaderboardCode", LeaderboardCode);
    fields.Read("LeaderboardEventCode", LeaderboardEventCode);
    fields.ReadReferences("AvailableBoosters", AvailableBoosters);
}

rules::ModeRules GameModeScriptable::Rules() const {
    rules::ModeRules rules;
    rules.name = Name();
    rules.scoreEachSet = ScoreEachSet;
    rules.playTimeMs = rules::ToMilliseconds(PlayTimeLength);
    return rules;
}

void GameModeScriptable::ApplyBoosters() {
    boostersAppliedToNextPlay.insert(boostersAppliedToNextPlay.end(), boostersInEffect.begin(),
                                     boostersInEffect.end());
    boostersInEffect.clear();
}

std::vector<rules::BoosterEffect> GameModeScriptable::AppliedBoosterEffects() const {
    std::vector<rules::BoosterEffect> effects;
    effects.reserve(boostersAppliedToNextPlay.size());
    for (const auto* booster : boostersAppliedToNextPlay) {
        effects.push_back(
            {booster->Name(), rules::ToMilliseconds(booster->Timer), booster->Score, booster->LifeCount});
    }
    return effects;
}

} // namespace zeroin
