#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "core/GameStateType.hpp"
#include "platform/engine/Subscription.hpp"

namespace zeroin::platform {
template <typename T> class SceneFields;
class Text;
} // namespace zeroin::platform

namespace zeroin {

// The splash screen between two plays: a random tip each time it is entered.
class SplashScreenUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<SplashScreenUiController>& Fields();

    platform::Text* tipText = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGameStateSet(GameStateType state);
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
