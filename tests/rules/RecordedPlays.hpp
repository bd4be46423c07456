#pragma once

#include "rules/ModeRules.hpp"
#include "rules/Play.hpp"
#include "rules/PlayRecord.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zeroin::testing {

// Places of open tiles that add up to what is left of the set's target, none of them a 0.
std::vector<std::size_t> SolvingPlaces(const rules::Play& play);

// A player who always finds the solution: taps a tile of a subset that adds up to what is left, every
// gapMs, until the play ends or maxTaps are done. The record it returns replays to its score.
rules::PlayRecord PlayWell(const std::string& mode, std::uint32_t seed, std::int64_t gapMs,
                           std::size_t maxTaps, const std::vector<std::string>& boosters = {});

} // namespace zeroin::testing
