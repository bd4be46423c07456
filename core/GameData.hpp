#pragma once

#include "core/CustomScriptableObject.hpp"
#include "core/GameStateType.hpp"
#include "core/MonitoredVariable.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace zeroin {

class AGameModeScriptable;
class AGameSkinScriptable;

using NumberArray = std::shared_ptr<std::vector<std::int32_t>>;

// The state of the current play and of the navigation. Nothing in it is authored.
class GameData : public CustomScriptableObject {
public:
    std::int32_t Score = 0;
    std::int32_t AccumulatedScore = 0;
    std::int32_t LifeCount = 0;
    float TimerValue = 0.0F;
    bool IsBeatHiScoreInCurrentGame = false;
    bool IsRunningOutOfTime = false;
    MonitoredVariable<GameStateType> GameState{GameStateType::GameMenu};
    MonitoredVariable<AGameModeScriptable*> GameMode;
    MonitoredVariable<AGameSkinScriptable*> GameSkin;
    MonitoredVariable<std::int32_t> TargetNumber;
    // Starts as an empty array, not null. Arrays compare by identity, so editing the elements in
    // place notifies nobody.
    MonitoredVariable<NumberArray> InputNumbers{std::make_shared<std::vector<std::int32_t>>()};

protected:
    void Reset() override;
};

} // namespace zeroin
