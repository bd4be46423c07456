#pragma once

#include "../support/GameFixture.hpp"
#include "core/GameController.hpp"

namespace zeroin::testing {

// The records enabled and a game controller in the scene, past its first frame: the selected mode is
// initialised and a play is dealt.
class ModeFixture : public GameFixture {
protected:
    void SetUp() override {
        assets.EnableAll();
        engine.CreateObject("GameController").AddComponent<GameController>();
        Step();
        audio->Clear();
    }

    void Select(GameModeScriptable* mode) {
        game->GameMode.SetValue(mode);
        audio->Clear();
    }

    // What the play area does with a tap: the first one starts the play, each subtracts from the target.
    void Tap(int number) {
        if (game->GameState.Value() != GameStateType::Game) {
            game->GameState.SetValue(GameStateType::Game);
        }
        game->TargetNumber.SetValue(game->TargetNumber.Value() - number);
    }
};

} // namespace zeroin::testing
