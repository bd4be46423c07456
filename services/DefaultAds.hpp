#pragma once

#include "core/contracts/AAdsScriptable.hpp"

namespace zeroin {

// Shows the rewarded-video placement of the device's ads library.
class DefaultAds : public AAdsScriptable {
public:
    static constexpr const char* Placement = "rewardedVideo";

    void Show() override {}
    void Show(OnResult onResult) override;

private:
    void OnHandleAdResult(AdResult result);
};

} // namespace zeroin
