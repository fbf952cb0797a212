/*
 * Exercises the shared default notification center: each test ties handlers to a live object or a
 * token, posts by name, then checks what was called. One center serves all these tests and names
 * such as "N" recur. The handlers capture locals by reference, so they must fall silent once the
 * observer or token that owns the registration is destroyed.
 */
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Observer {
    std::vector<std::string> seen;
};

fnd::NotificationCenter& center()
{
    return fnd::NotificationCenter::defaultCenter();
}

} // namespace

TEST(NotificationCenter, DeliversInRegistrationOrderWithUserInfo)
{
    std::vector<std::string> order;
    auto first = std::make_shared<Observer>();
    auto second = std::make_shared<Observer>();
    // The object called second registers before first, so the expected log can only come from the
    // order of the addObserver calls. The handler for "Other" proves that delivery goes by name.
    center().addObserver(second, "UserDidLoginNotification", [&](const fnd::Notification&) { order.push_back("second"); });
    center().addObserver(first, "UserDidLoginNotification", [&](const fnd::Notification& n) {
        order.push_back("first:" + n.userInfo["param"].get<std::string>());
    });
    center().addObserver(first, "Other", [&](const fnd::Notification&) { order.push_back("other"); });
    center().post("UserDidLoginNotification", nullptr, fnd::Value { { "param", "x" } });
    EXPECT_EQ(order, (std::vector<std::string> { "second", "first:x" }));
}

TEST(NotificationCenter, PostOnAWorkerRunsTheObserverOnThatThreadBeforePostReturns)
{
    auto observer = std::make_shared<Observer>();
    std::thread::id ranOn;
    center().addObserver(observer, "didEnterBackGround", [&](const fnd::Notification&) { ranOn = std::this_thread::get_id(); });
    std::thread::id workerId;
    bool ranBeforeReturn = false;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        center().post("didEnterBackGround");
        // A default thread id equals that of no running thread, so this stays false unless the
        // handler has already run on the worker.
        ranBeforeReturn = ranOn == workerId;
    });
    worker.join();
    EXPECT_TRUE(ranBeforeReturn);
}

TEST(NotificationCenter, ObserversThatWentAwayOrWereRemovedAreNeverCalled)
{
    int calls = 0;
    auto gone = std::make_shared<Observer>();
    auto removedByName = std::make_shared<Observer>();
    auto removedWhole = std::make_shared<Observer>();
    auto kept = std::make_shared<Observer>();
    for (auto* o : { &gone, &removedByName, &removedWhole, &kept })
        center().addObserver(*o, "N", [&](const fnd::Notification&) { ++calls; });
    // Adding 100 tells this handler apart from the "N" ones. Posting "N" reaches only kept and
    // gives 1; posting "M" then gives 101, which shows that removal by name left this registration
    // in place.
    center().addObserver(removedByName, "M", [&](const fnd::Notification&) { calls += 100; });
    // The handlers capture just the counter, so this drops the last reference the test holds.
    gone.reset();
    center().removeObserver(removedByName.get(), "N");
    center().removeObserver(removedWhole.get());
    center().post("N");
    EXPECT_EQ(calls, 1);
    center().post("M");
    EXPECT_EQ(calls, 101);
}

TEST(NotificationCenter, AnObserverRemovedDuringDeliveryIsNotCalledAfterwards)
{
    auto a = std::make_shared<Observer>();
    auto b = std::make_shared<Observer>();
    int bCalls = 0;
    // Registered first, so it runs before b's handler and removes b while the same post is still
    // being delivered.
    center().addObserver(a, "N", [&](const fnd::Notification&) { center().removeObserver(b.get()); });
    center().addObserver(b, "N", [&](const fnd::Notification&) { ++bCalls; });
    center().post("N");
    EXPECT_EQ(bCalls, 0);
}

TEST(NotificationCenter, SenderFilterAndTokens)
{
    auto sender = std::make_shared<int>(1);
    auto observer = std::make_shared<Observer>();
    int filtered = 0;
    int viaToken = 0;
    center().addObserver(observer, "N", [&](const fnd::Notification&) { ++filtered; }, sender.get());
    auto token = center().addObserverForName("N", [&](const fnd::Notification&) { ++viaToken; });
    // Has no sender, so only the token's handler runs. The next post matches the filter and
    // reaches both, giving 1 and 2.
    center().post("N");
    center().post("N", sender);
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(viaToken, 2);
    token.reset();
    center().post("N", sender);
    EXPECT_EQ(viaToken, 2);
}
