#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "core/GameData.hpp"
#include "platform/engine/Subscription.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zeroin {

// What one play came to.
struct PlayReport {
    std::string mode;
    std::int32_t setsCompleted = 0;
    std::int32_t score = 0;
    std::int32_t lives = 0;
    float timeLeft = 0.0F;
};

// Plays the game headless the way a person does on the play area: deals land on tiles by place and each
// tap goes to the mode by the tile's place. Mostly it taps the tiles of a solution, sometimes a decoy.
class SimulatedPlayer : public CustomMonoBehaviour {
public:
    struct Style {
        float decoyChance = 0.08F;
        float minThinkSeconds = 0.3F;
        float maxThinkSeconds = 1.1F;
        // A play still running after this long is ended with the restart button.
        float maxPlaySeconds = 600.0F;
    };

    explicit SimulatedPlayer(Style style) : style(style) {}

    const std::vector<PlayReport>& Reports() const { return reports; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Tile {
        std::int32_t number;
        bool tapped;
    };

    void OnInputNumbersSet(const NumberArray& numbers);
    void OnTargetNumberSet(std::int32_t target);
    void OnGameStateSet(GameStateType state);
    void Tap(Tile& tile);
    Tile* ChooseTile();

    Style style;
    std::vector<Tile> tiles;
    std::vector<PlayReport> reports;
    std::int32_t setsCompleted = 0;
    float thinkLeft = 0.0F;
    float playSeconds = 0.0F;
    bool awaitingResults = false;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
