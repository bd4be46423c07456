#include "ModeFixture.hpp"
#include "backend/DefaultBackend.hpp"
#include "protocol/PlayRecordFormat.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zeroin {
namespace {

// The device's backend, but one that the service's tickets reach when the test answers them.
struct TicketBackend : DefaultBackend {
    std::vector<std::string> asked;
    std::vector<TicketCallback> waiting;
    std::vector<Callback> failing;
    std::uint32_t nextSeed = 1000;
    // Answers within the call, as a backend with a ticket at hand may.
    bool answersAtOnce = false;

    void StartPlay(const std::string& mode, TicketCallback onSuccess, Callback onFail) override {
        asked.push_back(mode);
        waiting.push_back(std::move(onSuccess));
        failing.push_back(std::move(onFail));
        if (answersAtOnce) {
            Answer();
        }
    }
    void Answer() {
        auto answers = std::move(waiting);
        waiting.clear();
        failing.clear();
        for (auto& answer : answers) {
            const auto seed = nextSeed++;
            answer({seed, "ticket-" + std::to_string(seed), 0, "", false});
        }
    }
    void Refuse() {
        auto refusals = std::move(failing);
        waiting.clear();
        failing.clear();
        for (auto& refusal : refusals) {
            refusal();
        }
    }
};

class PlayTickets : public testing::ModeFixture {
protected:
    PlayTickets() {
        backend = &assets.Add<TicketBackend>("TicketBackend");
        daily = &assets.Add<ClassicGameMode>("Daily");
        daily->LeaderboardCode = "LEADERBOARD_DAILY";
        assets.Find<SingletonConfig>("SingletonConfig")->Singletons[typeid(ABackendScriptable)] = backend;
    }

    rules::PlayRecord Record() {
        const auto read = protocol::ReadPlayRecordText(Mode().PlayRecordText());
        EXPECT_TRUE(read.record.has_value()) << read.error;
        return read.record.value_or(rules::PlayRecord{});
    }

    TicketBackend* backend = nullptr;
    ClassicGameMode* daily = nullptr;
};

TEST_F(PlayTickets, ABackendAnsweringAtOnceDealsTheMenuPlayOnceFromItsTicket) {
    backend->answersAtOnce = true;
    backend->Answer(); // the ticket asked for at the start, still waiting
    for (auto* mode : {static_cast<ClassicGameMode*>(&Mode()), daily}) {
        backend->asked.clear();
        game->GameMode.SetValue(mode);
        game->GameState.SetValue(GameStateType::GameMenu);
        EXPECT_FALSE(Record().offline) << mode->Name();
        EXPECT_EQ(Record().ticket, "ticket-" + std::to_string(Record().seed)) << mode->Name();
        // The play's own ticket, then one kept in reserve: no ticket asked for after that.
        EXPECT_LE(backend->asked.size(), 2U) << mode->Name();
    }
}

TEST_F(PlayTickets, APlayIsDealtAtOnceOnTheDevicesSeedAndATicketTakesOverInTheMenu) {
    EXPECT_EQ(backend->asked, std::vector<std::string>{"Classic"});
    EXPECT_TRUE(Record().offline) << "nothing waits for the service";
    EXPECT_EQ(Record().ticket, "");

    backend->Answer();
    EXPECT_EQ(Record().seed, 1000U) << "the play not yet started is dealt again from the service's seed";
    EXPECT_EQ(Record().ticket, "ticket-1000");
    EXPECT_FALSE(Record().offline);
    EXPECT_EQ(*game->InputNumbers.Value(), CurrentPlay().Tiles());
    ASSERT_EQ(backend->asked.size(), 2U) << "and the next ticket is asked for ahead";

    backend->Answer();
    game->GameState.SetValue(GameStateType::SkinsMenu);
    game->GameState.SetValue(GameStateType::GameMenu);
    EXPECT_EQ(Record().ticket, "ticket-1000") << "a visit to a menu keeps the play's ticket";
    EXPECT_EQ(backend->asked.size(), 2U) << "one ticket is kept in reserve, no more";

    Tap(0);
    game->GameState.SetValue(GameStateType::Results);
    EXPECT_EQ(Record().ticket, "ticket-1000");
    game->GameState.SetValue(GameStateType::GameMenu);
    EXPECT_EQ(Record().ticket, "ticket-1001") << "the next play is dealt at once from the reserve";
    EXPECT_EQ(backend->asked.size(), 3U);
}

TEST_F(PlayTickets, WithoutATicketAPlayIsOfflineAndTheDailyChallengeCannotStart) {
    backend->Refuse();
    Tap(0);
    game->GameState.SetValue(GameStateType::Results);
    EXPECT_TRUE(Record().offline);
    EXPECT_EQ(Record().ticket, "");

    Select(daily);
    backend->Refuse();
    EXPECT_FALSE(daily->CanPlay());
    EXPECT_TRUE(game->InputNumbers.Value()->empty()) << "no tiles are dealt";
    EXPECT_FALSE(daily->TapTile(0));
    EXPECT_EQ(daily->PlayRecordText(), "");

    game->GameState.SetValue(GameStateType::GameMenu);
    ASSERT_EQ(backend->asked.back(), "Daily");
    backend->Answer();
    EXPECT_TRUE(daily->CanPlay()) << "the day's ticket deals the play in the menu";
    EXPECT_EQ(Record().mode, "Daily");
    EXPECT_FALSE(Record().offline);
    EXPECT_EQ(game->InputNumbers.Value()->size(), 8U);
    EXPECT_TRUE(daily->TapTile(0));
}

} // namespace
} // namespace zeroin
