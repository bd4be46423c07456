#pragma once

#include "platform/device/RewardedAds.hpp"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace zeroin::platform {

// An ads library whose answers are set by hand, for tests: each showing ends on the next frame with the
// next scripted result (Finished once the script runs out).
class ScriptedAds : public RewardedAds {
public:
    void SetReady(bool value) { ready = value; }
    void Script(ShowResult result) { script.push_back(result); }
    const std::vector<std::string>& Shown() const { return shown; }

    bool IsReady(std::string_view /*placement*/) const override { return ready; }

    void Show(std::string_view placement, ResultCallback onResult) override {
        shown.emplace_back(placement);
        ShowResult result = ShowResult::Finished;
        if (!script.empty()) {
            result = script.front();
            script.pop_front();
        }
        pending.emplace_back(std::move(onResult), result);
    }

    void Update(float /*deltaTime*/) override {
        auto due = std::exchange(pending, {});
        for (auto& [callback, result] : due) {
            if (callback) {
                callback(result);
            }
        }
    }

private:
    std::deque<ShowResult> script;
    std::vector<std::pair<ResultCallback, ShowResult>> pending;
    std::vector<std::string> shown;
    bool ready = true;
};

} // namespace zeroin::platform
