#pragma once

#include "core/CustomMonoBehaviour.hpp"
#include "core/GameStateType.hpp"
#include "platform/engine/Subscription.hpp"

#include <vector>

namespace zeroin::platform {
template <typename T> class SceneFields;
class Button;
class SceneObject;
class Text;
} // namespace zeroin::platform

namespace zeroin {

class BoosterData;
class AGameModeScriptable;

// The results screen and its booster shop: a row per booster of the current mode, bought with the
// accumulated score or, when the video offer is open, for a rewarded video.
class ResultsUiController : public CustomMonoBehaviour {
public:
    // What the layout gives it, by field name.
    static const platform::SceneFields<ResultsUiController>& Fields();

    struct BoosterUi {
        platform::SceneObject* BoosterUiContainer = nullptr;
        platform::Text* NameText = nullptr;
        platform::Text* PriceText = nullptr;
        platform::Button* BuyButton = nullptr;
        platform::Button* WatchButton = nullptr;
        // What the booster does, when the row has room for it.
        platform::Text* DescriptionText = nullptr;
        // The buy button's label: what the points lack, while they do not cover the price.
        platform::Text* BuyLabelText = nullptr;
    };

    platform::Button* backToGameButton = nullptr;
    platform::Text* appliedBoostersCountText = nullptr;
    platform::Text* maxBoostersText = nullptr;
    std::vector<BoosterUi> boosterUis;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void OnGameStateSet(GameStateType gameState);
    void OnGameModeSet(AGameModeScriptable* gameMode);
    void ResetBoostersUi(const std::vector<BoosterData*>& boosters);
    void Buy(BoosterData* booster);
    void Watch(BoosterData* booster);

    bool backConnected = false;
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
