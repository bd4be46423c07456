/*
 * Checks MonitoredVariable, which holds a value and raises events on assignment, together with the
 * handler lists behind those events. A changing assignment raises OnChangedValue, OnNewValueSet
 * and OnValueSet in that order; an equal one raises OnValueSet alone. Recording handlers append to
 * a shared list of strings, so a single comparison covers which events ran, with what arguments
 * and in what order. Further tests cover equality of handlers, list changes and exceptions during
 * a dispatch, scoped subscriptions and a second thread that subscribes meanwhile.
 */
#include "core/MonitoredVariable.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zeroin {
namespace {

// Records every event it hears, in order, as "event(args)".
struct Listener {
    // Borrowed, so the vector must outlive the listener; several listeners may share one.
    std::vector<std::string>* calls;
    void OnSet(int v) { calls->push_back("set(" + std::to_string(v) + ")"); }
    void OnNew(int v) { calls->push_back("new(" + std::to_string(v) + ")"); }
    void OnChanged(int o, int n) {
        calls->push_back("changed(" + std::to_string(o) + "," + std::to_string(n) + ")");
    }

    // The handlers are bound to this object's address, so the listener must stay in place while
    // the variable can still raise. The events are subscribed in the reverse of the order in which
    // SetValue raises them, so the recorded order cannot come from the order of subscribing.
    void Attach(MonitoredVariable<int>& v) {
        v.OnValueSet.Subscribe(Handler<int>::Of<&Listener::OnSet>(this));
        v.OnNewValueSet.Subscribe(Handler<int>::Of<&Listener::OnNew>(this));
        v.OnChangedValue.Subscribe(Handler<int, int>::Of<&Listener::OnChanged>(this));
    }
};

TEST(MonitoredVariable, EventsByWhetherTheValueChanged) {
    struct Case {
        int initial;
        int assigned;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {5, 5, {"set(5)"}},
        {5, 7, {"changed(5,7)", "new(7)", "set(7)"}},
        {0, 0, {"set(0)"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> calls;
        MonitoredVariable<int> value(c.initial);
        Listener listener{&calls};
        listener.Attach(value);
        value.SetValue(c.assigned);
        EXPECT_EQ(calls, c.expected) << c.initial << " -> " << c.assigned;
        EXPECT_EQ(value.Value(), c.assigned);
    }
}

TEST(MonitoredVariable, ConstructionRaisesNothingAndStartsWithOneDoNothingHandler) {
    MonitoredVariable<int> fresh;
    EXPECT_EQ(fresh.Value(), 0);
    // The list starts with one do-nothing handler, so Count is one more than the number of real
    // subscriptions. Later checks that expect 1 or 2 rely on this.
    EXPECT_EQ(fresh.OnValueSet.Count(), 1U);
    EXPECT_EQ(fresh.OnChangedValue.Count(), 1U);
    EXPECT_NO_THROW(fresh.SetValue(3));
}

TEST(MonitoredVariable, SameHandlerTwiceRunsTwiceAndUnsubscribeRemovesOne) {
    std::vector<std::string> calls;
    Listener listener{&calls};
    MonitoredVariable<int> value;
    const auto handler = Handler<int>::Of<&Listener::OnSet>(&listener);
    value.OnValueSet.Subscribe(handler);
    value.OnValueSet.Subscribe(Handler<int>::Of<&Listener::OnSet>(&listener));
    value.SetValue(1);
    EXPECT_EQ(calls.size(), 2U);

    // Built again from the same operation on the same object: equal, so it unsubscribes.
    value.OnValueSet.Unsubscribe(Handler<int>::Of<&Listener::OnSet>(&listener));
    calls.clear();
    value.SetValue(2);
    EXPECT_EQ(calls, std::vector<std::string>{"set(2)"});

    // The listener shares the vector but is another object, so its handler is not equal to the
    // subscribed one. Neither is the same object with another operation, nor an empty handler.
    // None of the three calls may take away the remaining entry, which still runs once.
    Listener other{&calls};
    value.OnValueSet.Unsubscribe(Handler<int>::Of<&Listener::OnSet>(&other));
    value.OnValueSet.Unsubscribe(Handler<int>::Of<&Listener::OnNew>(&listener));
    value.OnValueSet.Unsubscribe({});
    calls.clear();
    value.SetValue(3);
    EXPECT_EQ(calls, std::vector<std::string>{"set(3)"});
}

// The value compared is the shared pointer, not the numbers behind it.
TEST(MonitoredVariable, ArraysCompareByIdentity) {
    std::vector<std::string> calls;
    MonitoredVariable<std::shared_ptr<std::vector<int>>> numbers(std::make_shared<std::vector<int>>());
    numbers.OnChangedValue.Subscribe(
        Handler<std::shared_ptr<std::vector<int>>, std::shared_ptr<std::vector<int>>>::From(
            [&](const auto&, const auto&) { calls.push_back("changed"); }));
    numbers.OnValueSet.Subscribe(
        Handler<std::shared_ptr<std::vector<int>>>::From([&](const auto&) { calls.push_back("set"); }));

    numbers.SetValue(std::make_shared<std::vector<int>>(std::vector<int>{1, 2}));
    // The contents are the same as before but the vector is a new one, so this counts as a change
    // and raises both events again.
    numbers.SetValue(std::make_shared<std::vector<int>>(std::vector<int>{1, 2}));
    EXPECT_EQ(calls, (std::vector<std::string>{"changed", "set", "changed", "set"}));

    calls.clear();
    // Assigning the very pointer already held is no change, so only the set event follows.
    numbers.SetValue(numbers.Value());
    EXPECT_EQ(calls, std::vector<std::string>{"set"});
}

TEST(MonitoredVariable, NestedAssignmentRunsFirstAndLaterEventsReportTheNewerValue) {
    std::vector<std::string> calls;
    MonitoredVariable<int> value(5);
    value.OnChangedValue.Subscribe(Handler<int, int>::From([&](int o, int n) {
        calls.push_back("changed(" + std::to_string(o) + "," + std::to_string(n) + ")");
        // The condition ends the recursion: the nested assignment reports 9 here, so it does not
        // assign again.
        if (n == 7) {
            value.SetValue(9);
        }
    }));
    Listener listener{&calls};
    value.OnNewValueSet.Subscribe(Handler<int>::Of<&Listener::OnNew>(&listener));
    value.OnValueSet.Subscribe(Handler<int>::Of<&Listener::OnSet>(&listener));

    value.SetValue(7);
    // The nested SetValue(9) runs all its events before the outer call goes on. The outer call
    // then reports the value held at that moment, 9 and not 7, which is why new(9) and set(9) each
    // appear twice.
    EXPECT_EQ(calls, (std::vector<std::string>{"changed(5,7)", "changed(7,9)", "new(9)", "set(9)", "new(9)",
                                               "set(9)"}));
}

// A raise works through the list as it stood when the raise began. The handler subscribed during
// the first assignment is therefore silent then and runs at the second, when the first handler is
// gone.
TEST(MonitoredVariable, ChangesDuringADispatchApplyFromTheNextRaise) {
    std::vector<std::string> calls;
    MonitoredVariable<int> value;
    Listener late{&calls};
    auto lateHandler = Handler<int>::Of<&Listener::OnSet>(&late);
    // Declared before it is assigned, so that the lambda can capture by reference the very handler
    // it is stored in and unsubscribe it.
    Handler<int> self;
    self = Handler<int>::From([&](int) {
        calls.push_back("first");
        value.OnValueSet.Unsubscribe(self);
        value.OnValueSet.Subscribe(lateHandler);
    });
    value.OnValueSet.Subscribe(self);
    value.SetValue(1);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    value.SetValue(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "set(2)"}));
}

// The value is stored before the events are raised and is not rolled back. The exception leaves
// SetValue from OnNewValueSet, so OnValueSet, which comes after it, is not reached.
TEST(MonitoredVariable, FailingHandlerKeepsTheValueAndSkipsTheRest) {
    std::vector<std::string> calls;
    MonitoredVariable<int> value;
    value.OnNewValueSet.Subscribe(Handler<int>::From([](int) { throw std::runtime_error("boom"); }));
    Listener listener{&calls};
    value.OnValueSet.Subscribe(Handler<int>::Of<&Listener::OnSet>(&listener));
    EXPECT_THROW(value.SetValue(4), std::runtime_error);
    EXPECT_EQ(value.Value(), 4);
    EXPECT_TRUE(calls.empty());
}

TEST(MonitoredVariable, RecreateDropsEverySubscriptionWithoutNotifying) {
    std::vector<std::string> calls;
    MonitoredVariable<int> value(1);
    Listener listener{&calls};
    listener.Attach(value);
    // Afterwards the lists hold just their do-nothing handler, so anyone who still wants to listen
    // has to subscribe again.
    value.Recreate(0);
    EXPECT_TRUE(calls.empty());
    value.SetValue(8);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(value.OnValueSet.Count(), 1U);
}

TEST(MonitoredVariable, AScopedSubscriptionEndsWithItsOwnerAndRemovesOnlyItsOwnEntry) {
    std::vector<std::string> calls;
    MonitoredVariable<int> value;
    Listener listener{&calls};
    const auto handler = Handler<int>::Of<&Listener::OnSet>(&listener);
    {
        // Leaving this block destroys the owner, which ends the subscriptions it was given.
        platform::Subscriptions owner;
        owner.Add(value.OnValueSet.SubscribeScoped(handler));
        owner.Add(value.OnValueSet.SubscribeScoped(Handler<int>()));
        value.OnValueSet.Subscribe(Handler<int>::From([&calls](int) { calls.emplace_back("other"); }));
        // Equal to the scoped handler but a separate entry behind "other". The order after the
        // block tells which one went: "other", "set(2)" means the first was removed, while
        // "set(2)", "other" would mean the wrong one was.
        value.OnValueSet.Subscribe(handler);
        value.SetValue(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"set(1)", "other", "set(1)"}));
    }
    calls.clear();
    value.SetValue(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"other", "set(2)"}))
        << "the owner's entry went, not the equal handler subscribed after it";
}

TEST(MonitoredVariable, AScopedSubscriptionMayOutliveItsEventOrARecreate) {
    std::vector<std::string> calls;
    Listener listener{&calls};
    const auto handler = Handler<int>::Of<&Listener::OnSet>(&listener);
    // Declared outside the block so that it is still there when the variable and its event are
    // destroyed. Resetting it then has to do nothing.
    platform::Subscription outlivesItsEvent;
    {
        MonitoredVariable<int> gone;
        outlivesItsEvent = gone.OnValueSet.SubscribeScoped(handler);
    }
    outlivesItsEvent.Reset();

    MonitoredVariable<int> value;
    platform::Subscription beforeRecreate = value.OnValueSet.SubscribeScoped(handler);
    value.Recreate(0);
    // It uses an equal handler, so a stale subscription that removed by equality would end this
    // one. It is kept in a variable because a temporary would end its subscription at once.
    const platform::Subscription afterRecreate = value.OnValueSet.SubscribeScoped(handler);
    beforeRecreate.Reset();
    value.SetValue(3);
    EXPECT_EQ(calls, std::vector<std::string>{"set(3)"}) << "the stale subscription ended nothing newer";
}

// Another thread subscribes and unsubscribes while the frame loop assigns: every dispatch calls a whole
// list, and the handler that stays subscribed throughout hears every assignment. Under the address and
// thread sanitizers this also shows that no list is freed while a dispatch still reads it.
TEST(MonitoredVariable, SubscribingOnAnotherThreadNeverDisturbsADispatch) {
    MonitoredVariable<int> value;
    std::atomic<int> heard{0};
    const auto steady = Handler<int>::From([&](int) { heard.fetch_add(1, std::memory_order_relaxed); });
    value.OnValueSet.Subscribe(steady);
    std::atomic<bool> done{false};
    // Each round takes out what it put in, and the flag is read only between rounds. Wherever the
    // loop stops, OnValueSet is left with its do-nothing handler and the steady one, hence the
    // final count of 2.
    std::thread churn([&] {
        const auto passing = Handler<int>::From([](int) {});
        while (!done.load()) {
            value.OnValueSet.Subscribe(passing);
            value.OnChangedValue.Subscribe(Handler<int, int>::From([](int, int) {}));
            value.OnValueSet.Unsubscribe(passing);
            value.OnChangedValue.Clear();
        }
    });
    constexpr int assignments = 20000;
    // Starting at 1 makes each assignment differ from the value before, so OnChangedValue is
    // raised too while the other thread fills and clears its list.
    for (int i = 1; i <= assignments; ++i) {
        value.SetValue(i);
    }
    // Must come before the join, which would otherwise wait for a loop that does not end.
    done = true;
    churn.join();
    EXPECT_EQ(heard.load(), assignments);
    EXPECT_EQ(value.OnValueSet.Count(), 2U);
}

} // namespace
} // namespace zeroin
