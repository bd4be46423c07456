#include "core/GameData.hpp"

#include "core/SettingsData.hpp"

namespace zeroin {

void GameData::Reset() {
    Score = 0;
    AccumulatedScore = 0;
    LifeCount = 0;
    TargetNumber.Recreate(0);
    InputNumbers.Recreate(std::make_shared<std::vector<std::int32_t>>());
    TimerValue = 0.0F;
    IsBeatHiScoreInCurrentGame = false;
    IsRunningOutOfTime = false;
    GameState.Recreate(GameStateType::GameMenu);
    // Without authored modes or skins there is nothing to select: the holders stay empty.
    GameMode.Recreate(Settings->GameModes.empty() ? nullptr : Settings->GameModes.front());
    GameSkin.Recreate(Settings->GameSkins.empty() ? nullptr : Settings->GameSkins.front());
}

} // namespace zeroin
