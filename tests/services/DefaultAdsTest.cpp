/*
 * Follows a rewarded ad's result from a scripted ad library through the ads service to the caller
 * and the service's events. The fixture puts the library into a game session and records the
 * events in one list, which the outcome tests' callback also writes to, so the list shows order as
 * well as presence. A test scripts the library, calls Show and then steps frames, because results
 * are delivered by the frame loop.
 */
#include "services/DefaultAds.hpp"

#include "core/Singleton.hpp"
#include "platform/device/ScriptedAds.hpp"
#include "tests/support/GameSession.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zeroin::testing {
namespace {

class RewardedAds : public ::testing::Test {
protected:
    RewardedAds() : session(folder.Path()) {
        auto scripted = std::make_unique<platform::ScriptedAds>();
        // Taken before the move, which leaves scripted null; the engine owns the library from then
        // on.
        library = scripted.get();
        session.engine.SetAds(std::move(scripted));
        // Works only once the session is built, since its constructor enables the registry's
        // assets.
        ads = Singleton::Get<AAdsScriptable>();
        for (auto* event : {&ads->OnFinished, &ads->OnSkipped, &ads->OnFailed}) {
            // The event pointer is captured by value, so each handler can compare its own address
            // to find the name to record.
            event->Subscribe(Handler<>::From([this, event] {
                heard.push_back(event == &ads->OnFinished  ? "OnFinished"
                                : event == &ads->OnSkipped ? "OnSkipped"
                                                           : "OnFailed");
            }));
        }
    }

    // Order matters: the session is built from the folder's path, and the log is installed before
    // the session and outlives it.
    TempFolder folder;
    LogCapture log;
    GameSession session;
    platform::ScriptedAds* library = nullptr;
    AAdsScriptable* ads = nullptr;
    std::vector<std::string> heard;
};

struct Outcome {
    platform::ShowResult shown;
    AdResult result;
    const char* event;
};

class AdOutcomes : public RewardedAds, public ::testing::WithParamInterface<Outcome> {};

TEST_P(AdOutcomes, ReachTheCallerFirstThenOnlyTheMatchingEvent) {
    library->Script(GetParam().shown);
    ads->Show(
        [this](AdResult result) { heard.push_back("callback " + std::to_string(static_cast<int>(result))); });
    EXPECT_EQ(library->Shown(), std::vector<std::string>{"rewardedVideo"});
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"Trying to show ad", "Ad shown"}));
    EXPECT_TRUE(heard.empty()) << "the result arrives from the frame loop";

    session.Step();
    // Comparing the whole list proves the order and also that neither of the other two events was
    // raised.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"callback " + std::to_string(static_cast<int>(GetParam().result)),
                                        GetParam().event}));
}

// Dropping "On" turns "OnSkipped" into the test name suffix Skipped, so the event names must stay
// distinct and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    RewardedAds, AdOutcomes,
    ::testing::Values(Outcome{platform::ShowResult::Finished, AdResult::Finished, "OnFinished"},
                      Outcome{platform::ShowResult::Skipped, AdResult::Skipped, "OnSkipped"},
                      Outcome{platform::ShowResult::Failed, AdResult::Failed, "OnFailed"}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.event).substr(2); });

TEST_F(RewardedAds, WithoutACallbackTheEventIsStillRaised) {
    library->Script(platform::ShowResult::Finished);
    ads->Show(nullptr);
    session.Step();
    EXPECT_EQ(heard, std::vector<std::string>{"OnFinished"});
}

TEST_F(RewardedAds, AnAdThatIsNotReadyShowsNothingAndCallsNothing) {
    library->SetReady(false);
    bool called = false;
    ads->Show([&](AdResult) { called = true; });
    // One frame more than a result needs, so a late delivery would be caught too.
    session.Step(2);
    EXPECT_EQ(Texts(log), std::vector<std::string>{"Trying to show ad"});
    EXPECT_TRUE(library->Shown().empty());
    EXPECT_FALSE(called);
    EXPECT_TRUE(heard.empty());
}

TEST_F(RewardedAds, ShowWithoutArgumentsNeverShowsAnything) {
    ads->Show();
    session.Step();
    EXPECT_TRUE(library->Shown().empty());
    // Not even the "Trying to show ad" line appears, unlike an ad that is not ready.
    EXPECT_TRUE(Texts(log).empty());
}

} // namespace
} // namespace zeroin::testing
