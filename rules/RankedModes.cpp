#include "rules/RankedModes.hpp"

#include <algorithm>
#include <array>

namespace zeroin::rules {

namespace {

ModeRules Classic() {
    ModeRules rules;
    rules.name = "Classic";
    return rules;
}

ModeRules Survival() {
    ModeRules rules;
    rules.name = "Survival";
    rules.playTimeMs = 12000;
    rules.refillsOnSet = true;
    return rules;
}

// Everyone's deal of the day: Classic's rules on the seed the server gives for the day.
ModeRules Daily() {
    ModeRules rules = Classic();
    rules.name = "Daily";
    return rules;
}

const std::array<ModeRules, 3>& Modes() {
    static const std::array<ModeRules, 3> modes{Classic(), Survival(), Daily()};
    return modes;
}

const std::array<BoosterEffect, 3>& Effects() {
    static const std::array<BoosterEffect, 3> boosters{{
        {"Extra Time", 10000, 0, 0},
        {"Extra Life", 0, 0, 1},
        {"Head Start", 0, 6, 0},
    }};
    return boosters;
}

template <class List> auto FindNamed(const List& list, std::string_view name) {
    const auto at =
        std::find_if(list.begin(), list.end(), [&](const auto& item) { return item.name == name; });
    return at == list.end() ? nullptr : &*at;
}

} // namespace

const ModeRules* FindRankedMode(std::string_view name) {
    return FindNamed(Modes(), name);
}

const BoosterEffect* FindBooster(std::string_view name) {
    return FindNamed(Effects(), name);
}

std::span<const ModeRules> RankedModes() {
    return Modes();
}

std::span<const BoosterEffect> Boosters() {
    return Effects();
}

} // namespace zeroin::rules
