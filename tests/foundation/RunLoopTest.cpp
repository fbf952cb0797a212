#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace testing_support;

TEST(RunLoop, RepeatingTimerFiresOncePerIntervalOfVirtualTime)
{
    int fired = 0;
    auto timer = fnd::Timer::scheduled(600, true, [&](fnd::Timer&) { ++fired; });
    advance(1800);
    EXPECT_EQ(fired, 3);
    advance(599);
    EXPECT_EQ(fired, 3);
    advance(1);
    EXPECT_EQ(fired, 4);
    timer->invalidate();
    advance(6000);
    EXPECT_EQ(fired, 4);
}

TEST(RunLoop, TimersAndPerformsFireInTimeOrderAndSeeTheirOwnTime)
{
    std::vector<std::pair<std::string, double>> log;
    double start = fnd::Clock::current().now();
    auto stamp = [&](std::string what) { log.emplace_back(std::move(what), fnd::Clock::current().now() - start); };
    fnd::RunLoop::main().postAfter(5, [&] { stamp("five"); });
    auto tick = fnd::Timer::scheduled(2, true, [&](fnd::Timer&) { stamp("tick"); });
    auto once = fnd::Timer::scheduled(3, false, [&](fnd::Timer&) { stamp("three"); });
    advance(6);
    std::vector<std::pair<std::string, double>> expected {
        { "tick", 2 }, { "three", 3 }, { "tick", 4 }, { "five", 5 }, { "tick", 6 }
    };
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(once->isValid());
    EXPECT_TRUE(tick->isValid());
}

TEST(RunLoop, APausedTimerFiresNothingUntilResumedThenAtOnceAndOnItsNewPhase)
{
    std::vector<double> firedAt;
    const double start = fnd::Clock::current().now();
    auto timer = fnd::Timer::scheduled(1, true, [&](fnd::Timer&) { firedAt.push_back(fnd::Clock::current().now() - start); });
    advance(2);
    timer->pause();
    EXPECT_TRUE(timer->isPaused());
    EXPECT_TRUE(timer->isValid());
    advance(30.5);
    EXPECT_EQ(firedAt, (std::vector<double>{ 1, 2 }));

    timer->resumeNow();
    timer->resumeNow(); // a second resume is not a second timer
    runUntilIdle();
    advance(2);
    EXPECT_EQ(firedAt, (std::vector<double>{ 1, 2, 32.5, 33.5, 34.5 }));

    // A handler may pause its own timer; an invalidated timer does not come back.
    timer->invalidate();
    timer->resumeNow();
    advance(5);
    EXPECT_EQ(firedAt.size(), 5u);
    int selfPaused = 0;
    auto once = fnd::Timer::scheduled(1, true, [&](fnd::Timer& t) { ++selfPaused; t.pause(); });
    advance(5);
    EXPECT_EQ(selfPaused, 1);
}

TEST(RunLoop, DelayedPerformSkipsATargetThatHasGoneAndHonoursCancel)
{
    int ran = 0;
    auto kept = std::make_shared<int>(1);
    auto gone = std::make_shared<int>(2);
    auto cancelled = std::make_shared<int>(3);
    auto& loop = fnd::RunLoop::main();
    loop.performAfter(1, kept, [&] { ran += 1; });
    loop.performAfter(1, gone, [&] { ran += 10; });
    loop.performAfter(1, cancelled, [&] { ran += 100; });
    gone.reset();
    loop.cancelPerforms(cancelled.get());
    advance(1);
    EXPECT_EQ(ran, 1);
}

TEST(RunLoop, PostedTasksRunInOrderAndNothingRunsBeforeTheLoopDoes)
{
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        fnd::RunLoop::main().post([&order, i] { order.push_back(i); });
    EXPECT_TRUE(order.empty());
    runUntilIdle();
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4 }));
}

TEST(RunLoop, RunUntilWaitsForWorkPostedFromAnotherThread)
{
    bool delivered = false;
    bool onMain = false;
    std::thread worker([&] {
        EXPECT_FALSE(fnd::isMainThread());
        fnd::RunLoop::main().post([&] {
            onMain = fnd::isMainThread();
            delivered = true;
        });
    });
    // The loop's own wait: a bare thread is not work the harness can see under way.
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return delivered; }, 5));
    worker.join();
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(fnd::RunLoop::main().runUntil([] { return false; }, 0));
}

TEST(RunLoop, SleepingOnTheVirtualClockMovesItWithoutWaiting)
{
    double before = fnd::Clock::current().now();
    fnd::Clock::current().sleepFor(3.5);
    EXPECT_DOUBLE_EQ(fnd::Clock::current().now() - before, 3.5);
}

TEST(RunLoop, SystemClockTimersFireInRealTime)
{
    useSystemClock();
    int fired = 0;
    auto timer = fnd::Timer::scheduled(0.01, true, [&](fnd::Timer& t) {
        if (++fired == 3)
            t.invalidate();
    });
    EXPECT_TRUE(runUntil([&] { return fired == 3; }, 5));
    fnd::RunLoop::main().runFor(0.05);
    EXPECT_EQ(fired, 3);
}

// A loop run between a caller's own waits sleeps until work comes: a task posted from another
// thread, or the next timer falling due, never before it.
TEST(RunLoop, WaitForWorkReturnsForAPostedTaskOrADueTimerAndNotBefore)
{
    useSystemClock();
    auto& loop = fnd::RunLoop::main();
    std::thread poster([&loop] { loop.post([] {}); });
    loop.waitForWork();
    poster.join();
    EXPECT_TRUE(loop.hasPostedTasks());
    loop.runUntilIdle();

    bool fired = false;
    auto timer = fnd::Timer::scheduled(0.05, false, [&](fnd::Timer&) { fired = true; });
    loop.waitForWork();
    EXPECT_GE(fnd::Clock::current().monotonic(), loop.nextFireTime()) << "woke before the timer was due";
    EXPECT_FALSE(loop.hasPostedTasks());
    loop.runUntilIdle();
    EXPECT_TRUE(fired);
}

// What the calling thread spent of the processor, and how often it gave the processor up of
// its own accord (each sleep that ended, and each wake of a poll).
struct ThreadUse {
    double processorSeconds = 0;
    long sleeps = 0;
};

ThreadUse threadUse()
{
    timespec used{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return {static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9, usage.ru_nvcsw};
}

// A loop waiting on a timer a while ahead sleeps through the wait: it neither spins nor polls
// until the timer is due, however it is run. The bounds are far from both: a spinning thread
// spends most of the wait on the processor even on a busy machine, and a poll wakes tens of
// times in it.
TEST(RunLoop, AWaitForATimerSleepsUntilItIsDue)
{
    useSystemClock();
    auto& loop = fnd::RunLoop::main();
    const struct {
        const char* name;
        std::function<void()> wait;
    } cases[] = {
        {"waiting for work", [&loop] { loop.waitForWork(); }},
        {"running until the timer stops the loop", [&loop] { loop.run(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool fired = false;
        auto timer = fnd::Timer::scheduled(0.3, false, [&](fnd::Timer&) {
            fired = true;
            loop.stop();
        });
        const double from = fnd::Clock::current().monotonic();
        const ThreadUse before = threadUse();
        c.wait();
        const ThreadUse after = threadUse();
        const double waited = fnd::Clock::current().monotonic() - from;
        loop.runUntilIdle();
        timer->invalidate();
        EXPECT_TRUE(fired);
        EXPECT_LT(after.processorSeconds - before.processorSeconds, waited / 10)
            << "of " << waited << " s waited, on the processor";
        EXPECT_LE(after.sleeps - before.sleeps, 5) << "times the thread slept in " << waited << " s";
    }
}

TEST(RunLoop, StopEndsRunFromAnotherThread)
{
    useSystemClock();
    bool ranBeforeStop = false;
    fnd::RunLoop::main().post([&] { ranBeforeStop = true; });
    std::thread stopper([] { fnd::RunLoop::main().post([] { fnd::RunLoop::main().stop(); }); });
    fnd::RunLoop::main().run();
    stopper.join();
    EXPECT_TRUE(ranBeforeStop);
}

// Work that sets itself again at once (a page's timer chain) must hand the loop back to its
// caller, who reads input between turns; what is left runs at the next turn.
TEST(RunLoop, OnTheSystemClockATurnEndsWhileWorkKeepsSettingItselfAgain)
{
    useSystemClock();
    int rounds = 0;
    std::function<void()> work = [&] {
        ++rounds;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
        while (std::chrono::steady_clock::now() < end) {
        }
        fnd::RunLoop::main().postAfter(0, work);
    };
    fnd::RunLoop::main().postAfter(0, work);
    fnd::RunLoop::main().runUntilIdle();
    const int firstTurn = rounds;
    EXPECT_GE(firstTurn, 1);
    EXPECT_GT(fnd::RunLoop::main().pendingCount(), 0u) << "the chain goes on at the next turn";
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_GT(rounds, firstTurn);
    fnd::RunLoop::main().reset();
}
