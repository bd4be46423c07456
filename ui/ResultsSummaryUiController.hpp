#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "core/GameStateType.hpp"
#include "platform/engine/Subscription.hpp"

#include <cstdint>

namespace zeroin::platform {
template <typename T> class SceneFields;
class Text;
class UiElement;
} // namespace zeroin::platform

namespace zeroin {

// The head of the results screen: the play's score, and a banner when the play beat the mode's best.
class ResultsSummaryUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<ResultsSummaryUiController>& Fields();

    platform::Text* scoreText = nullptr;
    platform::UiElement* newBestBanner = nullptr;
    platform::Text* newBestText = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGameStateSet(GameStateType state);

    // The mode's best when the running play began.
    std::int32_t bestBefore = 0;
    GameStateType lastState = GameStateType::GameMenu;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
