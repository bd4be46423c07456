/*
 * Requests an ad for one placement and turns the platform's outcome into an AdResult. That result
 * goes first to the caller's callback, if one was given, and then to the event that matches it.
 */
#include "services/DefaultAds.hpp"

#include "core/ADebugger.hpp"
#include "platform/device/RewardedAds.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"

namespace zeroin {

namespace {

// Failed is also the answer for a value outside the three cases, because such a value falls out of
// the switch.
AdResult ToAdResult(platform::ShowResult result) {
    switch (result) {
    case platform::ShowResult::Finished:
        return AdResult::Finished;
    case platform::ShowResult::Skipped:
        return AdResult::Skipped;
    case platform::ShowResult::Failed:
        break;
    }
    return AdResult::Failed;
}

} // namespace

void DefaultAds::Show(OnResult onResult) {
    OnResult callback;
    if (onResult) {
        // The lambda holds its own copy of onResult, which stays usable if the result arrives
        // after Show has returned. The captured this is a bare pointer, so the object must still
        // exist then.
        callback = [this, onResult](AdResult result) {
            onResult(result);
            OnHandleAdResult(result);
        };
    } else {
        callback = [this](AdResult result) { OnHandleAdResult(result); };
    }
    Debugger->Log(DebuggerType::Log, "Trying to show ad", {});
    auto& ads = platform::EngineContext::Current().RunningEngine().GetAds();
    if (!ads.IsReady(Placement)) {
        return;
    }
    ads.Show(Placement, [callback](platform::ShowResult result) { callback(ToAdResult(result)); });
    Debugger->Log(DebuggerType::Log, "Ad shown", {});
}

void DefaultAds::OnHandleAdResult(AdResult result) {
    switch (result) {
    case AdResult::Failed:
        RaiseOnFailed();
        break;
    case AdResult::Skipped:
        RaiseOnSkipped();
        break;
    case AdResult::Finished:
        RaiseOnFinished();
        break;
    default:
        break;
    }
}

} // namespace zeroin
