#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace fnd {

class RunLoop;

// A timer on the main run loop. The loop keeps a scheduled timer alive until it is invalidated
// (a one-shot timer invalidates itself after firing). Fires on the main thread.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Handler = std::function<void(Timer&)>;

    // REQUIRES: interval >= 0; a repeating timer needs interval > 0.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Handler handler);

    void invalidate();
    bool isValid() const;
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    // Runs the handler now without changing the schedule (a one-shot timer is then invalid).
    void fire();
    // Moves the next firing to the distant future: the timer stays valid but never fires
    // until resumed.
    void pause();
    // Moves the next firing to now: it fires on the loop's next turn and then keeps its
    // interval from there. Does nothing to an invalidated timer.
    void resumeNow();
    bool isPaused() const { return paused_; }

    Timer(double interval, bool repeats, Handler handler);

private:
    friend class RunLoop;
    double interval_;
    bool repeats_;
    Handler handler_;
    bool valid_ = true;
    bool paused_ = false;
    // Bumped at each move of the fire date, so that the loop drops the entry of an older one.
    std::uint64_t schedule_ = 0;
};

// The main thread's loop: posted tasks first, then timers and delayed performs in time order.
// post() and postAfter() are safe from any thread; everything else runs on the main thread.
class RunLoop {
public:
    static RunLoop& main();

    void post(std::function<void()> task);
    void postAfter(double delaySeconds, std::function<void()> task);
    // Runs `task` after the delay unless `target` has gone away or its performs were cancelled.
    void performAfter(double delaySeconds, std::weak_ptr<const void> target, std::function<void()> task);
    // A perform whose task changes what the screen shows (a screen pushed a while after a
    // command): whoever waits for the screen to settle waits for it, as for a reply.
    void performScreenChangeAfter(double delaySeconds, std::weak_ptr<const void> target, std::function<void()> task);
    void cancelPerforms(const void* target);

    // Runs every posted task and every due timer until nothing more is ready. Does not move time.
    // On the system clock it returns after about a tenth of a second of work even when more is
    // ready (the next call goes on with it), so that a caller between turns is never starved.
    void runUntilIdle();
    // Moves the virtual clock forward by `seconds`, firing what falls due in time order; the
    // clock stands still while outside work is under way. On the system clock it runs the loop
    // for that long.
    void advance(double seconds);
    // Work of another process that the loop's tasks wait on (a reply to come): on a virtual
    // clock it takes no time, as if that process answered at once. Main thread.
    void setOutsideWork(std::function<bool()> underWay);
    // Runs the loop for `seconds` of the clock's time.
    void runFor(double seconds);
    // Runs the loop until `condition` holds or `realTimeoutSeconds` of real time have passed.
    // Returns whether the condition held.
    bool runUntil(const std::function<bool()>& condition, double realTimeoutSeconds);
    // Runs until stop() is called (from any thread).
    void run();
    // Blocks until a task is posted or stop() is called; timers are not waited for (a loop whose
    // clock is moved by another process's messages wakes for those alone).
    void waitForPostedTask();
    // Blocks until a task is posted or, on the system clock, the earliest scheduled entry falls
    // due; returns at once while one is due already. A caller that runs the loop between waits
    // of its own (input read on another thread, posted as it comes) sleeps here at rest, waking
    // for nothing else. Main thread.
    void waitForWork();
    void stop();

    // Drops every posted task, timer and perform (between tests).
    void reset();
    std::size_t pendingCount() const;
    // Whether tasks are posted and not yet run. Safe from any thread.
    bool hasPostedTasks() const;
    // The clock's monotonic time of the earliest scheduled entry (it may be one that will not
    // run, such as an invalidated timer); infinity when nothing is scheduled.
    double nextFireTime() const;
    // Whether a perform that changes the screen waits to run (its target still there).
    bool hasScreenChangePending() const;
    // How many posted tasks, timers and performs have run: while it stands still, nothing the
    // loop runs has changed anything. Main thread only.
    std::uint64_t workDone() const { return workDone_; }

    ~RunLoop();

private:
    RunLoop();
    struct State;
    friend class Timer;
    void schedule(std::shared_ptr<Timer> timer, double fireAt);
    void schedulePerform(double delaySeconds, std::weak_ptr<const void> target, std::function<void()> task, bool changesScreen);
    bool runReady(const std::optional<std::chrono::steady_clock::time_point>& deadline);
    void runUntilOutsideRests();
    std::unique_ptr<State> state_;
    std::function<bool()> outsideWork_;
    std::uint64_t workDone_ = 0;
};

bool isMainThread();

} // namespace fnd
