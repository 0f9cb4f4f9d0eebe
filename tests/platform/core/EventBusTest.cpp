/*
 * Exercises the event bus through its static calls: listeners subscribe to a named notification,
 * raises run them, and the captured locals they change are checked afterwards. Each test creates a
 * Runtime first, since subscriptions and raise counts belong to a run and start empty in the next.
 */
#include <gtest/gtest.h>

#include "platform/core/EventBus.h"
#include "platform/core/Runtime.h"

#include <vector>

using platform::EventBus;
using platform::Runtime;

TEST(EventBusTest, ListenersRunInOrderAndStopAfterUnsubscribe) {
    Runtime rt;
    std::string seen;
    int a = EventBus::Subscribe("test.Hit", [&] { seen += "a"; });
    EventBus::Subscribe("test.Hit", [&] { seen += "b"; });
    EventBus::Subscribe("test.Other", [&] { seen += "x"; });
    EventBus::Raise("test.Hit");
    EventBus::Unsubscribe(a);
    EventBus::Raise("test.Hit");
    EventBus::Raise("test.Nobody");
    // The first raise adds "ab"; the second, with the first listener gone, adds only "b".
    EXPECT_EQ(seen, "abb");
    EXPECT_EQ(EventBus::Count("test.Hit"), 2);
    // Raises are counted by name even when nobody listens.
    EXPECT_EQ(EventBus::Count("test.Nobody"), 1);
}

TEST(EventBusTest, AListenerMayUnsubscribeItselfWhileRaised) {
    Runtime rt;
    int calls = 0;
    // Declared before the listener, which captures it by reference and reads the real id only once
    // raised, after the assignment below.
    int id = 0;
    id = EventBus::Subscribe("test.Once", [&] {
        ++calls;
        EventBus::Unsubscribe(id);
    });
    EventBus::Raise("test.Once");
    EventBus::Raise("test.Once");
    EXPECT_EQ(calls, 1);
}

TEST(EventBusTest, AListenerSubscribedWhileRaisedHearsTheNextRaiseOnly) {
    Runtime rt;
    int inner = 0, outer = 0;
    std::vector<int> ids;
    ids.push_back(EventBus::Subscribe("test.Grow", [&] {
        ++outer;
        // Subscribes on the first call only, so the second raise finds exactly one inner listener.
        if (outer == 1) ids.push_back(EventBus::Subscribe("test.Grow", [&] { ++inner; }));
    }));
    EventBus::Raise("test.Grow");
    EXPECT_EQ(inner, 0);
    EventBus::Raise("test.Grow");
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 2);
}

// A notification's number reaches its listeners, survives a nested raise and is 0 without one.
TEST(EventBusTest, ListenersReadTheNumberOfTheNotificationBeingRaised) {
    Runtime rt;
    std::vector<double> seen;
    EventBus::Subscribe("test.Hit", [&] {
        seen.push_back(EventBus::Value());
        if (EventBus::Value() == 8) EventBus::Raise("test.Inner", 3);
        seen.push_back(EventBus::Value());
    });
    EventBus::Subscribe("test.Inner", [&] { seen.push_back(EventBus::Value()); });
    EventBus::Raise("test.Hit", 2);
    EventBus::Raise("test.Hit", 8);
    EventBus::Raise("test.Hit");
    // Raising 2 gives 2, 2; raising 8 gives 8, the nested 3, then 8 restored; the raise without a
    // number gives 0, 0.
    EXPECT_EQ(seen, (std::vector<double>{2, 2, 8, 3, 8, 0, 0}));
    EXPECT_EQ(EventBus::Value(), 0);
    EXPECT_EQ(EventBus::Count("test.Hit"), 3);
}
