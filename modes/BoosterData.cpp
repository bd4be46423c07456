/*
 * Reads a booster's authored fields by name. GameModeScriptable::ApplyBoosters adds Timer, Score
 * and LifeCount to the play being prepared.
 */
#include "modes/BoosterData.hpp"

namespace zeroin {

void BoosterData::Load(const platform::AuthoredFields& fields) {
    fields.Read("InstantApply", InstantApply);
    fields.Read("GainedByWatchingAd", GainedByWatchingAd);
    fields.Read("Price", Price);
    fields.Read("Timer", Timer);
    fields.Read("Score", Score);
    fields.Read("LifeCount", LifeCount);
    fields.Read("Accumulated", Accumulated);
    fields.Read("Description", Description);
}

} // namespace zeroin
