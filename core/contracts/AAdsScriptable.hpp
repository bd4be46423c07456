#pragma once

#include "core/CustomScriptableObject.hpp"
#include "core/Event.hpp"

#include <cstdint>
#include <functional>

namespace zeroin {

// How one showing of a rewarded video ended.
enum class AdResult : std::int32_t {
    Failed = 0,
    // The video did not run to its end.
    Skipped = 1,
    Finished = 2,
};

// Rewarded video ads: only a Finished showing earns the reward.
class AAdsScriptable : public CustomScriptableObject {
public:
    using OnResult = std::function<void(AdResult)>;

    // Each starts with one do-nothing handler, so raising never needs a check.
    Event<> OnFinished;
    Event<> OnSkipped;
    Event<> OnFailed;

    virtual void Show() = 0;
    // The callback, when given, hears the result before the matching event is raised. An ad that is not
    // ready shows nothing and calls nothing.
    virtual void Show(OnResult onResult) = 0;

protected:
    void RaiseOnFinished() { OnFinished.Raise(); }
    void RaiseOnSkipped() { OnSkipped.Raise(); }
    void RaiseOnFailed() { OnFailed.Raise(); }
};

} // namespace zeroin
