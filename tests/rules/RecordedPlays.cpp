#include "RecordedPlays.hpp"

#include "rules/Play.hpp"
#include "rules/RankedModes.hpp"

#include <stdexcept>

namespace zeroin::testing {

std::vector<std::size_t> SolvingPlaces(const rules::Play& play) {
    const auto& tiles = play.Tiles();
    const std::uint32_t subsets = 1U << tiles.size();
    for (std::uint32_t mask = 1; mask < subsets; ++mask) {
        std::vector<std::size_t> places;
        std::int32_t sum = 0;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if ((mask & (1U << i)) != 0 && !play.Used(i) && tiles[i] != 0) {
                places.push_back(i);
                sum += tiles[i];
            } else if ((mask & (1U << i)) != 0) {
                sum = -1;
                break;
            }
        }
        if (sum == play.Target() && !places.empty()) {
            return places;
        }
    }
    throw std::logic_error("no subset of the open tiles makes up the target");
}

rules::PlayRecord PlayWell(const std::string& mode, std::uint32_t seed, std::int64_t gapMs,
                           std::size_t maxTaps, const std::vector<std::string>& boosters) {
    rules::PlayRecord record;
    record.mode = mode;
    record.seed = seed;
    record.boosters = boosters;
    std::vector<rules::BoosterEffect> effects;
    for (const auto& name : boosters) {
        effects.push_back(*rules::FindBooster(name));
    }
    rules::Play play(*rules::FindRankedMode(mode), seed, effects);
    for (std::int64_t ms = 0; record.taps.size() < maxTaps && play.RemainingMs(ms) > 0 && !play.Over();
         ms += gapMs) {
        play.DealPendingSet();
        const auto place = SolvingPlaces(play).front();
        play.Tap(place, ms);
        record.taps.push_back({static_cast<std::int32_t>(place), ms});
    }
    record.score = play.Score();
    return record;
}

} // namespace zeroin::testing
