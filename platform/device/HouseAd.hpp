#pragma once

#include "platform/device/RewardedAds.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeroin::platform {

// What the house ad shows: a short full-screen promotion of the game itself.
struct HouseAdContent {
    std::string title = "Zero In";
    std::string text = "Every set can be solved. How many can you clear before the clock runs out?";
    float seconds = 5.0F;
    // The close button shows after this long; closing before the end skips the reward.
    float closableAfterSeconds = 1.5F;
};

// The ads library where no ad network can be reached: every placement shows the house ad. The screens draw
// it from its state; the frame loop runs its countdown.
class HouseAd : public RewardedAds {
public:
    HouseAd() : content(HouseAdContent{}) {}
    // Without content every showing fails.
    explicit HouseAd(std::optional<HouseAdContent> content) : content(std::move(content)) {}

    bool IsReady(std::string_view placement) const override;
    void Show(std::string_view placement, ResultCallback onResult) override;
    void Update(float deltaTime) override;

    bool IsRunning() const { return running; }
    float SecondsLeft() const { return secondsLeft; }
    bool IsClosable() const;
    const std::optional<HouseAdContent>& Content() const { return content; }
    // The close button: honoured from the next frame while the ad is closable.
    void Close();

private:
    struct Outcome {
        ResultCallback callback;
        ShowResult result;
    };

    std::optional<HouseAdContent> content;
    ResultCallback current;
    std::vector<Outcome> outcomes;
    float secondsLeft = 0.0F;
    bool running = false;
    bool closeRequested = false;
};

} // namespace zeroin::platform
