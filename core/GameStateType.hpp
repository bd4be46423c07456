#pragma once

#include <cstdint>

namespace zeroin {

// The phase of the game, and so the screen that is current.
enum class GameStateType : std::int32_t {
    GameMenu = 0,
    Game = 1,
    Results = 2,
    MainMenu = 3,
    Leaderboards = 4,
    SkinsMenu = 5,
    Tutorial = 6,
    SplashScreen = 7,
    Credits = 8,
};

} // namespace zeroin
