/*
 * Runs one ad at a time and reports how each showing ended. Show and Close only note what was
 * asked; Update moves the clock, settles the state and then calls the callbacks.
 */
#include "platform/device/HouseAd.hpp"

#include <algorithm>

namespace zeroin::platform {

bool HouseAd::IsReady(std::string_view /*placement*/) const {
    return !running;
}

bool HouseAd::IsClosable() const {
    // With 5 seconds of content, closable after 1.5, this turns true once secondsLeft is down to
    // 3.5.
    return running && content && content->seconds - secondsLeft >= content->closableAfterSeconds;
}

void HouseAd::Show(std::string_view /*placement*/, ResultCallback onResult) {
    // A refused showing leaves a running ad untouched, and its Failed result waits for the next
    // Update.
    if (running || !content || content->seconds <= 0.0F) {
        outcomes.push_back({std::move(onResult), ShowResult::Failed});
        return;
    }
    current = std::move(onResult);
    secondsLeft = content->seconds;
    running = true;
    closeRequested = false;
}

void HouseAd::Close() {
    if (IsClosable()) {
        closeRequested = true;
    }
}

void HouseAd::Update(float deltaTime) {
    if (running) {
        // A requested close freezes the clock, so the result is Skipped.
        if (!closeRequested) {
            secondsLeft = std::max(secondsLeft - deltaTime, 0.0F);
        }
        if (closeRequested || secondsLeft <= 0.0F) {
            running = false;
            outcomes.push_back({std::exchange(current, nullptr),
                                closeRequested ? ShowResult::Skipped : ShowResult::Finished});
        }
    }
    // After the state is settled, so that a callback may show the next ad at once.
    auto due = std::move(outcomes);
    outcomes.clear();
    for (auto& outcome : due) {
        if (outcome.callback) {
            outcome.callback(outcome.result);
        }
    }
}

} // namespace zeroin::platform
