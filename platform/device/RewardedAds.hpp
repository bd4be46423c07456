#pragma once

#include <functional>
#include <string_view>

namespace zeroin::platform {

enum class ShowResult { Failed, Skipped, Finished };

// The rewarded-video ads library: whether a placement has an ad to show, and showing it. The result of a
// showing reaches its callback exactly once, on the main thread, from the frame loop.
class RewardedAds {
public:
    using ResultCallback = std::function<void(ShowResult)>;

    virtual ~RewardedAds() = default;
    virtual bool IsReady(std::string_view placement) const = 0;
    virtual void Show(std::string_view placement, ResultCallback onResult) = 0;
    // The engine calls it once per frame with the frame's duration.
    virtual void Update(float deltaTime) = 0;
};

} // namespace zeroin::platform
