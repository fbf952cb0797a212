#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace testing_support;

TEST(DispatchQueue, SerialQueueRunsItemsInOrderOffTheMainThread)
{
    auto queue = fnd::DispatchQueue::createSerial("SQLQUEUE");
    EXPECT_EQ(queue->label(), "SQLQUEUE");
    std::vector<int> order;
    std::atomic<bool> anyOnMain { false };
    for (int i = 0; i < 100; ++i) {
        queue->async([&, i] {
            if (fnd::isMainThread())
                anyOnMain = true;
            order.push_back(i);
        });
    }
    queue->sync([] {});
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(anyOnMain);
}

TEST(DispatchQueue, SyncFromTheQueuesOwnThreadRunsInline)
{
    auto queue = fnd::DispatchQueue::createSerial("q");
    bool inner = false;
    queue->sync([&] { queue->sync([&] { inner = true; }); });
    EXPECT_TRUE(inner);
}

TEST(DispatchQueue, MainQueueItemsRunOnTheMainLoop)
{
    bool ran = false;
    std::thread worker([&] { fnd::DispatchQueue::main().async([&] { ran = fnd::isMainThread(); }); });
    worker.join();
    EXPECT_FALSE(ran);
    runUntilIdle();
    EXPECT_TRUE(ran);
}

TEST(DispatchQueue, GlobalBarrierWaitsForEarlierItemsAndHoldsLaterOnes)
{
    useSystemClock();
    auto& global = fnd::DispatchQueue::global();
    std::mutex mutex;
    std::vector<std::string> log;
    std::atomic<int> earlierDone { 0 };
    std::promise<void> release;
    auto gate = release.get_future().share();
    for (int i = 0; i < 3; ++i) {
        global.async([&, gate] {
            gate.wait();
            ++earlierDone;
        });
    }
    std::atomic<int> seenByBarrier { -1 };
    global.barrierAsync([&] {
        seenByBarrier = earlierDone.load();
        std::lock_guard lock(mutex);
        log.push_back("barrier");
    });
    std::promise<void> laterRan;
    global.async([&] {
        {
            std::lock_guard lock(mutex);
            log.push_back("later");
        }
        laterRan.set_value();
    });
    release.set_value();
    laterRan.get_future().wait();
    EXPECT_EQ(seenByBarrier.load(), 3);
    EXPECT_EQ(log, (std::vector<std::string> { "barrier", "later" }));
}

TEST(DispatchQueue, QueueReleasedFromInsideItsOwnItemShutsDownCleanly)
{
    std::promise<void> ownerLetGo;
    std::promise<void> done;
    auto queue = fnd::DispatchQueue::createSerial("self-release");
    std::weak_ptr<fnd::DispatchQueue> weak = queue;
    queue->async([q = queue, gate = ownerLetGo.get_future().share(), &done]() mutable {
        gate.wait();
        q.reset();
        done.set_value();
    });
    queue.reset();
    ownerLetGo.set_value();
    done.get_future().wait();
    EXPECT_TRUE(weak.expired());
}

TEST(DispatchQueue, AfterDelaysOnTheClockThenRunsOnTheQueue)
{
    auto queue = fnd::DispatchQueue::createSerial("later");
    std::promise<bool> ran;
    queue->after(2, [&] { ran.set_value(!fnd::isMainThread()); });
    auto future = ran.get_future();
    advance(1.9);
    EXPECT_EQ(future.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    advance(0.1);
    EXPECT_TRUE(future.get());
}

TEST(DispatchQueue, DetachedThreadRunsAndHandsBackToMain)
{
    bool handedBack = false;
    fnd::detachThread([&] {
        EXPECT_FALSE(fnd::isMainThread());
        fnd::DispatchQueue::main().async([&] { handedBack = true; });
    });
    EXPECT_TRUE(runUntil([&] { return handedBack; }));
}

TEST(DispatchQueue, DrainingWaitsForEveryQueueWhileTheMainLoopKeepsDelivering)
{
    // Items that need the main thread in the middle of their work: a drain that stopped
    // running the main loop would never see them end.
    auto serial = fnd::DispatchQueue::createSerial("SQLQUEUE");
    std::atomic<int> finished { 0 };
    bool delivered = false;
    fnd::DispatchQueue::global().async([&] {
        fnd::DispatchQueue::main().sync([] {});
        ++finished;
        fnd::DispatchQueue::main().async([&] { delivered = true; });
    });
    serial->async([&] {
        fnd::DispatchQueue::main().sync([] {});
        ++finished;
    });
    fnd::detachThread([&] {
        fnd::DispatchQueue::main().sync([] {});
        ++finished;
    });
    EXPECT_GT(fnd::DispatchQueue::workerItemCount(), 0u);

    EXPECT_TRUE(fnd::DispatchQueue::drainWorkers(30));
    EXPECT_EQ(finished.load(), 3);
    runUntilIdle();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(fnd::DispatchQueue::workerItemCount(), 0u);
}
