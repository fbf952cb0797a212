#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace fnd {

// A queue of work items. The main queue runs on the main run loop; a serial queue runs its items
// one at a time, in order, on its own thread; the global queue runs items concurrently on a
// small pool of threads.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    static DispatchQueue& main();
    static DispatchQueue& global();
    static std::shared_ptr<DispatchQueue> createSerial(std::string label);

    virtual ~DispatchQueue() = default;

    virtual void async(std::function<void()> work) = 0;
    // Waits until `work` has run on the queue. Called from the queue's own thread, it runs inline.
    virtual void sync(std::function<void()> work) = 0;
    // On a serial queue every item is a barrier already; on the global queue it waits for the
    // items before it and holds back those after it.
    virtual void barrierAsync(std::function<void()> work) = 0;
    // Runs `work` on this queue after `seconds` of the clock (the delay is kept by the main run loop).
    void after(double seconds, std::function<void()> work);

    const std::string& label() const { return label_; }
    virtual bool isCurrent() const = 0;

    // Items queued or running on the global queue and on every serial queue still alive.
    // Safe from any thread.
    static std::size_t workerItemCount();
    // Lets the global queue and every serial queue finish what they hold while the main run
    // loop keeps delivering what they hand back, so that nothing they run meets the
    // process's exit. Returns whether they all emptied within `realTimeoutSeconds`.
    // REQUIRES: the main thread.
    static bool drainWorkers(double realTimeoutSeconds);

protected:
    explicit DispatchQueue(std::string label)
        : label_(std::move(label))
    {
    }

private:
    std::string label_;
};

// Runs `work` on the global queue, which the application drains before it exits (the name
// is kept for the callers that asked for a thread of their own).
void detachThread(std::function<void()> work);

} // namespace fnd
