#include "platform/foundation/DispatchQueue.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace fnd {

namespace {

struct PoolState;

// Every pool queue's state, so that the application can wait for all of them before it exits.
// Never destroyed: queues come and go until the very end.
struct PoolRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<PoolState>> pools;

    static PoolRegistry& shared()
    {
        static PoolRegistry* registry = new PoolRegistry();
        return *registry;
    }

    void add(const std::shared_ptr<PoolState>& pool)
    {
        std::lock_guard lock(mutex);
        std::erase_if(pools, [](const auto& weak) { return weak.expired(); });
        pools.push_back(pool);
    }

    std::vector<std::shared_ptr<PoolState>> live()
    {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<PoolState>> result;
        for (const auto& weak : pools) {
            if (auto pool = weak.lock())
                result.push_back(std::move(pool));
        }
        return result;
    }
};

struct PoolItem {
    std::function<void()> work;
    bool barrier = false;
};

struct PoolState {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<PoolItem> items;
    std::vector<std::thread::id> threadIds;
    unsigned running = 0;
    bool barrierRunning = false;
    bool stopping = false;

    bool ready() const
    {
        if (items.empty() || barrierRunning)
            return false;
        return !items.front().barrier || running == 0;
    }

    std::size_t itemCount() const
    {
        std::lock_guard lock(mutex);
        return items.size() + running;
    }
};

class MainQueue final : public DispatchQueue {
public:
    MainQueue()
        : DispatchQueue("main")
    {
    }

    void async(std::function<void()> work) override { RunLoop::main().post(std::move(work)); }

    void sync(std::function<void()> work) override
    {
        if (isMainThread()) {
            work();
            return;
        }
        std::promise<void> done;
        RunLoop::main().post([&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }

    void barrierAsync(std::function<void()> work) override { async(std::move(work)); }
    bool isCurrent() const override { return isMainThread(); }
};

// A pool of worker threads taking items in order. With one thread it is a serial queue.
// Barrier items wait until every earlier item has finished and hold back the later ones.
// The workers share their state, so the last owner may let go of the queue from inside one
// of its own items.
class PoolQueue final : public DispatchQueue {
public:
    PoolQueue(std::string label, unsigned threads)
        : DispatchQueue(std::move(label))
        , shared_(std::make_shared<Shared>())
    {
        PoolRegistry::shared().add(shared_);
        std::lock_guard lock(shared_->mutex);
        for (unsigned i = 0; i < threads; ++i) {
            workers_.emplace_back([shared = shared_] { work(*shared); });
            shared_->threadIds.push_back(workers_.back().get_id());
        }
    }

    ~PoolQueue() override
    {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->stopping = true;
        }
        shared_->wake.notify_all();
        for (auto& worker : workers_) {
            if (worker.get_id() == std::this_thread::get_id())
                worker.detach();
            else
                worker.join();
        }
    }

    void async(std::function<void()> work) override { enqueue(std::move(work), false); }
    void barrierAsync(std::function<void()> work) override { enqueue(std::move(work), true); }

    void sync(std::function<void()> work) override
    {
        if (isCurrent()) {
            work();
            return;
        }
        std::promise<void> done;
        enqueue(
            [&] {
                work();
                done.set_value();
            },
            workers_.size() == 1);
        done.get_future().wait();
    }

    bool isCurrent() const override
    {
        std::lock_guard lock(shared_->mutex);
        auto& ids = shared_->threadIds;
        return std::find(ids.begin(), ids.end(), std::this_thread::get_id()) != ids.end();
    }

private:
    using Item = PoolItem;
    using Shared = PoolState;

    void enqueue(std::function<void()> work, bool barrier)
    {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->items.push_back({ std::move(work), barrier });
        }
        // One item needs one worker; waking every idle one costs each request a herd of
        // context switches. A worker that takes an item wakes the next one if more are ready.
        shared_->wake.notify_one();
    }

    static void work(Shared& shared)
    {
        std::unique_lock lock(shared.mutex);
        for (;;) {
            shared.wake.wait(lock, [&] { return shared.ready() || (shared.stopping && shared.items.empty()); });
            if (shared.items.empty())
                return;
            Item item = std::move(shared.items.front());
            shared.items.pop_front();
            if (item.barrier)
                shared.barrierRunning = true;
            ++shared.running;
            if (shared.ready())
                shared.wake.notify_one();
            lock.unlock();
            item.work();
            item.work = nullptr;
            lock.lock();
            --shared.running;
            // The items a barrier held back may all run now; otherwise this worker takes the
            // next one itself (a barrier waiting for the last running item included).
            if (item.barrier) {
                shared.barrierRunning = false;
                shared.wake.notify_all();
            }
        }
    }

    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> workers_;
};

} // namespace

DispatchQueue& DispatchQueue::main()
{
    static MainQueue* queue = new MainQueue();
    return *queue;
}

DispatchQueue& DispatchQueue::global()
{
    // Never destroyed: detached work may still reach it while the process exits.
    static PoolQueue* queue = new PoolQueue("global",
                                            std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(std::string label)
{
    return std::make_shared<PoolQueue>(std::move(label), 1);
}

void DispatchQueue::after(double seconds, std::function<void()> work)
{
    if (this == &main()) {
        RunLoop::main().postAfter(seconds, std::move(work));
        return;
    }
    // The queue may go away before the delay ends; the item is then dropped.
    std::weak_ptr<DispatchQueue> weak;
    if (this != &global())
        weak = weak_from_this();
    DispatchQueue* globalQueue = &global();
    bool isGlobal = this == globalQueue;
    RunLoop::main().postAfter(seconds, [weak, isGlobal, globalQueue, work = std::move(work)]() mutable {
        if (isGlobal) {
            globalQueue->async(std::move(work));
        } else if (auto queue = weak.lock()) {
            queue->async(std::move(work));
        }
    });
}

std::size_t DispatchQueue::workerItemCount()
{
    std::size_t count = 0;
    for (const auto& pool : PoolRegistry::shared().live())
        count += pool->itemCount();
    return count;
}

bool DispatchQueue::drainWorkers(double realTimeoutSeconds)
{
    return RunLoop::main().runUntil([] { return workerItemCount() == 0; }, realTimeoutSeconds);
}

void detachThread(std::function<void()> work)
{
    DispatchQueue::global().async(std::move(work));
}

} // namespace fnd
