#pragma once

#include "../support/GameFixture.hpp"
#include "core/GameController.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"

#include <cstddef>
#include <vector>

namespace zeroin::testing {

// The records enabled and a game controller in the scene, past its first frame: the selected mode is
// initialised and a play is dealt from a fixed seed.
class ModeFixture : public GameFixture {
protected:
    static constexpr std::uint32_t Seed = 20270102;

    void SetUp() override {
        platform::EngineContext::Current().RandomSource().Seed(Seed);
        assets.EnableAll();
        engine.CreateObject("GameController").AddComponent<GameController>();
        Step();
        audio->Clear();
    }

    void Select(GameModeScriptable* mode) {
        game->GameMode.SetValue(mode);
        audio->Clear();
    }

    ClassicGameMode& Mode() { return *dynamic_cast<ClassicGameMode*>(game->GameMode.Value()); }
    const rules::Play& CurrentPlay() { return *Mode().CurrentPlay(); }

    // What the play area does with a tap on a tile: the mode plays it by the tile's place.
    bool Tap(std::size_t place) { return Mode().TapTile(place); }

    // The open tiles other than 0s that add up to what is left of the target, as many as there can be.
    std::vector<std::size_t> Solution() {
        const auto& play = CurrentPlay();
        const auto count = play.Tiles().size();
        std::vector<std::size_t> best;
        for (std::uint32_t mask = 1; mask < (1U << count); ++mask) {
            std::vector<std::size_t> picked;
            std::int32_t sum = 0;
            for (std::size_t i = 0; i < count; ++i) {
                // A tile of 0 on a completed set would score it once more.
                if ((mask & (1U << i)) != 0 && !play.Used(i) && play.Tiles()[i] != 0) {
                    picked.push_back(i);
                    sum += play.Tiles()[i];
                }
            }
            if (sum == play.Target() && picked.size() > best.size()) {
                best = picked;
            }
        }
        EXPECT_FALSE(best.empty()) << "no open tiles add up to the target";
        return best;
    }

    void Solve() {
        for (const auto place : Solution()) {
            Tap(place);
        }
    }

    // Taps open tiles until the target is overshot: one bigger than what is left if there is one, else the
    // biggest that does not land exactly on zero.
    void Overshoot() {
        const auto& play = CurrentPlay();
        while (game->TargetNumber.Value() >= 0) {
            const auto left = game->TargetNumber.Value();
            const auto score = [&](std::int32_t n) { return n > left ? 1000 + n : (n == left ? -1 : n); };
            std::size_t pick = play.Tiles().size();
            for (std::size_t i = 0; i < play.Tiles().size(); ++i) {
                if (!play.Used(i) &&
                    (pick == play.Tiles().size() || score(play.Tiles()[i]) > score(play.Tiles()[pick]))) {
                    pick = i;
                }
            }
            ASSERT_LT(pick, play.Tiles().size()) << "no open tile is left to overshoot with";
            ASSERT_TRUE(Tap(pick));
        }
    }
};

} // namespace zeroin::testing
