#pragma once

#include "rules/ModeRules.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace zeroin::rules {

// The modes and boosters that public boards rank, as the shipped game has them (a test compares them with
// the game's authored data), so that the server replays a play without the game's files.
const ModeRules* FindRankedMode(std::string_view name);
const BoosterEffect* FindBooster(std::string_view name);
std::span<const ModeRules> RankedModes();
std::span<const BoosterEffect> Boosters();
// The shop's limit of boosters bought for one play.
inline constexpr std::int32_t MaxBoostersPerPlay = 5;

} // namespace zeroin::rules
