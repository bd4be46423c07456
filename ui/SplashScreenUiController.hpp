#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "core/GameStateType.hpp"
#include "platform/engine/Subscription.hpp"

namespace zeroin::platform {
class Text;
}

namespace zeroin {

// The splash screen between two plays: a random tip each time it is entered.
class SplashScreenUiController : public CustomMonoBehaviour {
public:
    platform::Text* tipText = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGameStateSet(GameStateType state);
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
