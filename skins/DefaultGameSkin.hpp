#pragma once

#include "core/ActionQueue.hpp"
#include "skins/GameSkinScriptable.hpp"

#include <memory>

namespace zeroin {

// The skin that cross-fades the two background images between random background sprites; with reduced
// motion it cuts from one to the next instead.
class DefaultGameSkin : public GameSkinScriptable {
public:
    // Times the frame time, clamped to 0..1, this is the share of the remaining fade covered per
    // frame: 1.0 with a 0.02 s frame covers 2%.
    float backgroundSwapSpeed = 1.0F;
    float backgroundSwapInterval = 4.0F;

    void Init() override {}
    void DeInit() override;
    void Start() override {}
    void Update() override {}
    void DoBackgroundsBehaviour(platform::UiImage* background1, platform::UiImage* background2) override;

    void Load(const platform::AuthoredFields& fields) override;

    // Null until DoBackgroundsBehaviour has run; during a fade it is already the incoming image.
    platform::UiImage* CurrentBackground() const { return currentBackground; }

private:
    platform::Routine SwapBackground();

    platform::UiImage* background1 = nullptr;
    platform::UiImage* background2 = nullptr;
    platform::UiImage* currentBackground = nullptr;
    std::shared_ptr<ActionQueue> swapBackgroundAction;
};

} // namespace zeroin
