#include "app/GameAssetTypes.hpp"
#include "modes/BoosterData.hpp"
#include "modes/ClassicGameMode.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "rules/RankedModes.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace zeroin {
namespace {

void ExpectSameRules(const rules::ModeRules& shipped, const rules::ModeRules& ranked) {
    EXPECT_EQ(shipped.name, ranked.name);
    EXPECT_EQ(shipped.scoreEachSet, ranked.scoreEachSet) << ranked.name;
    EXPECT_EQ(shipped.playTimeMs, ranked.playTimeMs) << ranked.name;
    EXPECT_EQ(shipped.targetMin, ranked.targetMin) << ranked.name;
    EXPECT_EQ(shipped.targetMax, ranked.targetMax) << ranked.name;
    EXPECT_EQ(shipped.divideCount, ranked.divideCount) << ranked.name;
    EXPECT_EQ(shipped.maxNumbers, ranked.maxNumbers) << ranked.name;
    EXPECT_EQ(shipped.minPercent, ranked.minPercent) << ranked.name;
    EXPECT_EQ(shipped.maxPercent, ranked.maxPercent) << ranked.name;
    EXPECT_EQ(shipped.refillsOnSet, ranked.refillsOnSet) << ranked.name;
}

// The server replays plays by its own copy of the rules: every shipped mode and booster must be in it,
// exactly as the game plays it, and the copy must hold nothing the game does not ship.
TEST(RankedAssets, TheShippedModesAndBoostersAreTheRulesTheServerReplays) {
    platform::AssetDatabase assets;
    RegisterGameAssetTypes(assets);
    const auto data = platform::AssetDatabase::DefaultFolder() / "data";
    assets.LoadFolder(data);

    std::set<std::string> shippedModes;
    for (const auto& file : std::filesystem::directory_iterator(data / "modes")) {
        const auto name = nlohmann::json::parse(std::ifstream(file.path())).at("name").get<std::string>();
        const auto* mode = assets.Find<ClassicGameMode>(name);
        ASSERT_NE(mode, nullptr) << file.path();
        const auto* ranked = rules::FindRankedMode(mode->Name());
        ASSERT_NE(ranked, nullptr) << mode->Name() << " is shipped but not ranked";
        ExpectSameRules(mode->Rules(), *ranked);
        shippedModes.insert(mode->Name());
    }
    for (const auto& ranked : rules::RankedModes()) {
        EXPECT_EQ(shippedModes.count(ranked.name), 1U) << ranked.name << " is ranked but not shipped";
    }

    std::set<std::string> shippedBoosters;
    for (const auto& file : std::filesystem::directory_iterator(data / "boosters")) {
        const auto name = nlohmann::json::parse(std::ifstream(file.path())).at("name").get<std::string>();
        const auto* booster = assets.Find<BoosterData>(name);
        ASSERT_NE(booster, nullptr) << file.path();
        const auto* ranked = rules::FindBooster(name);
        ASSERT_NE(ranked, nullptr) << name << " is shipped but not ranked";
        EXPECT_EQ(rules::ToMilliseconds(booster->Timer), ranked->timerMs) << name;
        EXPECT_EQ(booster->Score, ranked->score) << name;
        EXPECT_EQ(booster->LifeCount, ranked->lives) << name;
        shippedBoosters.insert(name);
    }
    EXPECT_EQ(shippedBoosters.size(), rules::Boosters().size());
}

} // namespace
} // namespace zeroin
