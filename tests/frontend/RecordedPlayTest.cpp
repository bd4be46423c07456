#include "FrontEndFixture.hpp"
#include "modes/BoosterData.hpp"
#include "modes/ClassicGameMode.hpp"
#include "protocol/PlayRecordFormat.hpp"
#include "rules/Replay.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace zeroin::testing {
namespace {

class RecordedPlayTest : public FrontEndFixture {
protected:
    // A tap on a tile as a person makes it: a little after the one before.
    void TapTile(int i) {
        Run(0.06F);
        Tap(Tile(i));
    }

    // The tiles of the solution, then tiles until the target is overshot, while the play goes on.
    void PlaySets(int sets) {
        for (int set = 0; set < sets && game->GameState.Value() == GameStateType::Game; ++set) {
            for (const int i : Solution()) {
                TapTile(i);
            }
            Run(0.2F);
        }
        for (int i = 0;
             i < 8 && game->GameState.Value() == GameStateType::Game && game->TargetNumber.Value() >= 0;
             ++i) {
            if (Get<platform::Button>(Tile(i)).OnClick.Count() > 0) {
                TapTile(i);
            }
        }
        Run(0.2F);
    }
};

// The play is driven through the play area's tiles and ended every way a play ends: by the last life, by
// the restart button and by the clock. Its record, read back from the text the game submits, must replay
// by the server's rules to the score the game showed.
TEST_F(RecordedPlayTest, APlayOnThePlayAreaReplaysToTheScoreTheGameGave) {
    ToGameMenu();
    struct Case {
        const char* mode;
        const char* booster;
        bool runOutTheClock;
    };
    const Case cases[] = {{"Classic", nullptr, false},      {"Survival", nullptr, false},
                          {"Classic", "Head Start", false}, {"Survival", "Extra Life", false},
                          {"Classic", "Extra Time", true},  {"Survival", nullptr, true}};
    std::set<std::uint32_t> seeds;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.booster != nullptr ? std::string(" + ") + c.booster : ""));
        auto* mode = assets.Find<ClassicGameMode>(c.mode);
        ASSERT_NE(mode, nullptr);
        game->GameMode.SetValue(mode);
        if (c.booster != nullptr) {
            mode->AddBoosters(assets.Find<BoosterData>(c.booster));
        }
        game->GameState.SetValue(GameStateType::GameMenu);
        Frames(3);
        TapTile(Solution().front());
        PlaySets(3);
        if (c.runOutTheClock) {
            Run(mode->PlayTimeLength + 10.5F);
        }
        if (game->GameState.Value() == GameStateType::Game) {
            Tap("Game/InGame/Restart");
        }
        Frames(20);
        ASSERT_EQ(game->GameState.Value(), GameStateType::Results);

        const auto read = protocol::ReadPlayRecordText(mode->PlayRecordText());
        ASSERT_TRUE(read.record.has_value()) << read.error;
        const auto& record = *read.record;
        EXPECT_EQ(record.mode, c.mode);
        EXPECT_EQ(record.score, game->Score);
        EXPECT_TRUE(record.offline);
        EXPECT_FALSE(record.gameVersion.empty());
        if (c.booster != nullptr) {
            EXPECT_EQ(record.boosters, std::vector<std::string>{c.booster});
        }
        EXPECT_GE(record.taps.size(), 4U) << mode->PlayRecordText();
        const auto replay = rules::Replay(record, {});
        EXPECT_TRUE(replay.Verified()) << replay.message;
        EXPECT_EQ(replay.score, game->Score);
        seeds.insert(record.seed);
        game->GameState.SetValue(GameStateType::GameMenu);
        Frames(3);
    }
    EXPECT_EQ(seeds.size(), std::size(cases)) << "every play is dealt from a seed of its own";
}

// Tiles tapped a frame apart (fingers 17 ms apart, under a person's floor): every tap counts at once, each
// no sooner than the floor after the one before, so the play still replays; a second tap on a used tile
// counts for nothing.
TEST_F(RecordedPlayTest, TilesTappedFramesApartCountAtAPersonsFloor) {
    ToGameMenu();
    auto* mode = assets.Find<ClassicGameMode>("Classic");
    game->GameMode.SetValue(mode);
    game->GameState.SetValue(GameStateType::GameMenu);
    Frames(3);
    for (int set = 0; set < 3; ++set) {
        const auto solution = Solution();
        const int scoreBefore = game->Score;
        for (const int i : solution) {
            Tap(Tile(i));
        }
        Tap(Tile(solution.back()));
        EXPECT_GT(game->Score, scoreBefore) << "set " << set << " is scored on the frame of its last tap";
        Run(0.2F);
        ASSERT_EQ(game->GameState.Value(), GameStateType::Game);
    }
    const auto read = protocol::ReadPlayRecordText(mode->PlayRecordText());
    ASSERT_TRUE(read.record.has_value()) << read.error;
    for (std::size_t i = 1; i < read.record->taps.size(); ++i) {
        EXPECT_GE(read.record->taps[i].ms - read.record->taps[i - 1].ms, rules::HumanTapGapMs) << "tap " << i;
    }
    const auto replay = rules::Replay(*read.record, {});
    EXPECT_TRUE(replay.Verified()) << replay.message;
    EXPECT_EQ(replay.score, game->Score);
}

} // namespace
} // namespace zeroin::testing
