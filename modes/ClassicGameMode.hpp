#pragma once

#include "core/GameStateType.hpp"
#include "modes/GameModeScriptable.hpp"
#include "platform/engine/Subscription.hpp"

#include <cstdint>

namespace zeroin {

// The rules of a play under one timer: sets are scored or overshot, lives are lost, the play ends when
// the lives or the time run out. It also moves the game between the menu, the play and the splash.
class ClassicGameMode : public GameModeScriptable {
public:
    std::int32_t TargetNumberRangeMin = 5;
    std::int32_t TargetNumberRangeMax = 20;
    std::int32_t InputNumbersDivideCount = 4;
    std::int32_t InputNumbersMaxNumber = 8;
    float InputNumbersPercentRangeMin = 1.0F;
    float InputNumbersPercentRangeMax = 25.0F;

    void Init() override;
    void DeInit() override;
    void Start() override;
    void Update() override;

    void Load(const platform::AuthoredFields& fields) override;

protected:
    virtual void OnGameStateSet(GameStateType state);
    virtual void OnTargetNumberSet(std::int32_t target);

    void FullReset();
    void ResetPlayStats();
    void ResetPlay();
    // The end-of-frame deal of the next set, then the sound of a finished set.
    void DealNextSet();
    void RaiseHiScore();
    static void Play(const char* sound);

private:
    // The generator's limits, checked once at load so that no deal can overrun its array.
    void RefuseSettingsOutsideTheGenerator(const platform::AuthoredFields& fields) const;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
