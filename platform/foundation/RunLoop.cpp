/*
 * Runs callbacks in turns from two stores, a queue of posted tasks and a map of timers and delayed
 * performs sorted by fire time. One mutex guards both, and a condition variable ends a sleep when
 * something is added. The methods that run work come down to runReady(), which takes it out under
 * the lock and calls it with the lock released, so a callback may itself post, schedule or cancel.
 * Invalidating or pausing a timer leaves its entry in the map, to be dropped when it comes due. A
 * virtual clock is stepped by advance(); on the system clock the loop sleeps until the next entry.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace fnd {

namespace {

// Dynamic initialisation runs on the process's first thread, before main().
const std::thread::id kMainThreadId = std::this_thread::get_id();

// One of three kinds, told apart by runReady() in this order: a timer, a perform bound to a
// target, or a plain delayed task.
struct Entry {
    std::function<void()> task;
    std::shared_ptr<Timer> timer;
    // The timer's schedule_ at the time of queuing; the entry counts only while the two still
    // match.
    std::uint64_t timerSchedule = 0;
    std::weak_ptr<const void> target;
    const void* targetKey = nullptr;
    // Kept apart from `target`, because an expired weak pointer looks the same as one never set,
    // and a perform whose target is gone must not run as a plain task.
    bool hasTarget = false;
    bool changesScreen = false;
};

// On the system clock one call of runUntilIdle() runs for about this long at most: work that
// keeps re-arming itself (a page's timer chain) must not keep input and replies waiting. A
// virtual clock stands still while the loop runs, so there such work runs out by itself.
constexpr auto kTurnBudget = std::chrono::milliseconds(100);

// Measured in real time, not in the loop's clock; no value means the turn has no time limit.
std::optional<std::chrono::steady_clock::time_point> turnDeadline()
{
    if (Clock::current().isVirtual())
        return std::nullopt;
    return std::chrono::steady_clock::now() + kTurnBudget;
}

bool passed(const std::optional<std::chrono::steady_clock::time_point>& deadline)
{
    return deadline && std::chrono::steady_clock::now() >= *deadline;
}

} // namespace

bool isMainThread()
{
    return std::this_thread::get_id() == kMainThreadId;
}

// Callbacks must not be called while the mutex is held: it is not recursive, and they may call
// back into the loop.
struct RunLoop::State {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> posted;
    // Keyed by (monotonic fire time, sequence) so that equal times keep their order.
    std::map<std::pair<double, std::uint64_t>, Entry> scheduled;
    // Grows under the mutex with each scheduled entry, so no two keys are equal and emplace()
    // never drops an entry.
    std::uint64_t sequence = 0;
    bool stopRequested = false;
};

RunLoop::RunLoop()
    : state_(std::make_unique<State>())
{
}

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main()
{
    // Never destroyed: worker threads may still post to it while the process exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

void RunLoop::post(std::function<void()> task)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->posted.push_back(std::move(task));
    }
    state_->wake.notify_all();
}

void RunLoop::postAfter(double delaySeconds, std::function<void()> task)
{
    // A negative delay counts as zero: the entry is due at once, but still runs after the tasks
    // already posted.
    double at = Clock::current().monotonic() + std::max(0.0, delaySeconds);
    {
        std::lock_guard lock(state_->mutex);
        Entry entry;
        entry.task = std::move(task);
        state_->scheduled.emplace(std::make_pair(at, state_->sequence++), std::move(entry));
    }
    state_->wake.notify_all();
}

void RunLoop::performAfter(double delaySeconds, std::weak_ptr<const void> target, std::function<void()> task)
{
    schedulePerform(delaySeconds, std::move(target), std::move(task), false);
}

void RunLoop::performScreenChangeAfter(double delaySeconds, std::weak_ptr<const void> target, std::function<void()> task)
{
    schedulePerform(delaySeconds, std::move(target), std::move(task), true);
}

void RunLoop::schedulePerform(double delaySeconds, std::weak_ptr<const void> target, std::function<void()> task, bool changesScreen)
{
    double at = Clock::current().monotonic() + std::max(0.0, delaySeconds);
    {
        std::lock_guard lock(state_->mutex);
        Entry entry;
        entry.task = std::move(task);
        // The address is taken now because it cannot be read from the weak pointer once the target
        // is gone. A target already gone leaves the key null.
        if (auto strong = target.lock())
            entry.targetKey = strong.get();
        entry.target = std::move(target);
        entry.hasTarget = true;
        entry.changesScreen = changesScreen;
        state_->scheduled.emplace(std::make_pair(at, state_->sequence++), std::move(entry));
    }
    state_->wake.notify_all();
}

void RunLoop::cancelPerforms(const void* target)
{
    std::lock_guard lock(state_->mutex);
    // Compares addresses, so `target` must be the very pointer the weak pointer held. An entry of
    // a dead object whose address was used again may match too, which is harmless as it would not
    // have run.
    std::erase_if(state_->scheduled, [target](const auto& item) {
        return item.second.hasTarget && item.second.targetKey == target;
    });
}

void RunLoop::schedule(std::shared_ptr<Timer> timer, double fireAt)
{
    {
        std::lock_guard lock(state_->mutex);
        Entry entry;
        // Must be read before the next line moves `timer` away.
        entry.timerSchedule = timer->schedule_;
        entry.timer = std::move(timer);
        state_->scheduled.emplace(std::make_pair(fireAt, state_->sequence++), std::move(entry));
    }
    state_->wake.notify_all();
}

// Runs what is ready now: the posted tasks queued so far, then the scheduled entries that are
// due, as long as the turn's deadline has not passed.
bool RunLoop::runReady(const std::optional<std::chrono::steady_clock::time_point>& deadline)
{
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(state_->mutex);
        // Takes the whole batch, so a task posted by one of these waits for the next round. The
        // deadline is not checked inside the batch: each of its tasks runs.
        tasks.swap(state_->posted);
    }
    bool ran = !tasks.empty();
    workDone_ += tasks.size();
    for (auto& task : tasks)
        task();

    // Read once for the pass: on the system clock, entries that fall due later wait for the next
    // round, which runs newly posted tasks first.
    double now = Clock::current().monotonic();
    for (;;) {
        if (passed(deadline))
            break;
        Entry entry;
        double fireAt = 0;
        {
            std::lock_guard lock(state_->mutex);
            auto first = state_->scheduled.begin();
            if (first == state_->scheduled.end() || first->first.first > now)
                break;
            fireAt = first->first.first;
            // Taken out of the map before it runs, so the callback can cancel or reset without
            // touching the entry in use.
            entry = std::move(first->second);
            state_->scheduled.erase(first);
        }
        if (entry.timer) {
            auto& timer = *entry.timer;
            // Left over from an invalidated, paused or moved timer. It is dropped without counting
            // as work, so it does not keep runUntilIdle() going.
            if (!timer.isValid() || entry.timerSchedule != timer.schedule_)
                continue;
            ran = true;
            ++workDone_;
            if (timer.repeats_) {
                // A late repeating timer fires once and keeps its phase, as a phone's timer does.
                double next = fireAt + timer.interval_;
                // Skips the missed firings and lands strictly after `now`. With fireAt 1, interval
                // 1 and now 3.5, next is 2, floor(1.5 + 1) adds 2, and the timer fires next at 4.
                if (next <= now)
                    next += timer.interval_ * std::floor((now - next) / timer.interval_ + 1);
                // Queued before the handler runs, so that a handler which pauses, resumes or
                // invalidates its timer also makes this new entry stale.
                schedule(entry.timer, next);
            } else {
                timer.valid_ = false;
            }
            auto keepAlive = entry.timer;
            if (keepAlive->handler_)
                keepAlive->handler_(*keepAlive);
            continue;
        }
        if (entry.hasTarget) {
            // The strong reference is held until the task returns, so the target cannot be
            // destroyed in the middle of its own perform.
            auto target = entry.target.lock();
            if (!target)
                continue;
            ran = true;
            ++workDone_;
            entry.task();
            continue;
        }
        ran = true;
        ++workDone_;
        entry.task();
    }
    return ran;
}

void RunLoop::runUntilIdle()
{
    // A task that keeps posting itself would never let the loop idle; stop after a bound.
    const auto deadline = turnDeadline();
    // Each round runs one batch of posted tasks and then the due entries; a round that ran nothing
    // ends the loop.
    for (int round = 0; round < 100000 && runReady(deadline) && !passed(deadline); ++round) {
    }
}

void RunLoop::advance(double seconds)
{
    // runFor() hands a clock that calls itself virtual back to this method, so such a clock must
    // be a VirtualClock, or the two would call each other without end.
    auto* clock = dynamic_cast<VirtualClock*>(&Clock::current());
    if (!clock) {
        runFor(seconds);
        return;
    }
    double target = clock->monotonic() + std::max(0.0, seconds);
    runUntilOutsideRests();
    for (;;) {
        double next = 0;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->scheduled.empty() || state_->scheduled.begin()->first.first > target)
                break;
            next = state_->scheduled.begin()->first.first;
        }
        // Stops at each fire time in turn, so callbacks see the clock at their own time and what
        // they schedule before `target` still runs. For a timer repeating every second from 0,
        // advance(2.5) fires it at 1 and 2 and ends at 2.5.
        clock->advance(next - clock->monotonic());
        runUntilOutsideRests();
    }
    clock->advance(target - clock->monotonic());
    runUntilOutsideRests();
}

void RunLoop::setOutsideWork(std::function<bool()> underWay)
{
    outsideWork_ = std::move(underWay);
}

// Leaves the virtual clock where it is: the waiting here is in real time only.
void RunLoop::runUntilOutsideRests()
{
    runUntilIdle();
    if (!outsideWork_)
        return;
    // The other process ends itself, or is ended, long before this; the bound only keeps a loop
    // that waits on a process nobody watches from waiting for ever.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (outsideWork_() && std::chrono::steady_clock::now() < guard) {
        // Wakes early for a posted task, which may be the reply that ends the outside work; the
        // one-second limit brings the guard back under test.
        runUntil([&] { return !outsideWork_() || hasPostedTasks(); }, 1);
        runUntilIdle();
    }
}

void RunLoop::runFor(double seconds)
{
    if (Clock::current().isVirtual()) {
        advance(seconds);
        return;
    }
    double deadline = Clock::current().monotonic() + seconds;
    for (;;) {
        runUntilIdle();
        double now = Clock::current().monotonic();
        if (now >= deadline)
            return;
        std::unique_lock lock(state_->mutex);
        double wakeAt = deadline;
        if (!state_->scheduled.empty())
            wakeAt = std::min(wakeAt, state_->scheduled.begin()->first.first);
        // Posted tasks are looked at under the same lock the wait releases, so a post made since
        // runUntilIdle() is not slept through. An early wake only goes round again.
        if (state_->posted.empty() && wakeAt > now)
            state_->wake.wait_for(lock, std::chrono::duration<double>(wakeAt - now));
    }
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double realTimeoutSeconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(realTimeoutSeconds));
    for (;;) {
        runUntilIdle();
        // Called without the lock, so the condition may ask the loop questions such as
        // hasPostedTasks(). It is tested before the timeout, hence at least once even with a
        // timeout of zero.
        if (condition())
            return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::unique_lock lock(state_->mutex);
        // At most 10 ms at a time, since the condition may come true through something that does
        // not signal `wake`.
        auto wait = std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(10));
        if (!Clock::current().isVirtual() && !state_->scheduled.empty()) {
            double untilTimer = state_->scheduled.begin()->first.first - Clock::current().monotonic();
            wait = std::min(wait, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(std::max(0.0, untilTimer))));
        }
        if (state_->posted.empty())
            state_->wake.wait_for(lock, wait);
    }
}

void RunLoop::run()
{
    {
        std::lock_guard lock(state_->mutex);
        // A stop() made before this point is forgotten; one made later is seen after the ready
        // work has had its turn.
        state_->stopRequested = false;
    }
    for (;;) {
        runUntilIdle();
        std::unique_lock lock(state_->mutex);
        if (state_->stopRequested)
            return;
        if (!state_->posted.empty())
            continue;
        if (state_->scheduled.empty()) {
            state_->wake.wait(lock);
        } else {
            double untilTimer = state_->scheduled.begin()->first.first - Clock::current().monotonic();
            if (Clock::current().isVirtual())
                untilTimer = 0.01; // virtual time moves only when someone advances it
            if (untilTimer > 0)
                state_->wake.wait_for(lock, std::chrono::duration<double>(untilTimer));
        }
    }
}

void RunLoop::waitForPostedTask()
{
    std::unique_lock lock(state_->mutex);
    // A stop request stays set until run() or reset() clears it, and until then this returns at
    // once.
    state_->wake.wait(lock, [this] { return !state_->posted.empty() || state_->stopRequested; });
}

void RunLoop::waitForWork()
{
    std::unique_lock lock(state_->mutex);
    // Only posted tasks and due entries end this wait: stop() wakes the thread, but it goes back
    // to sleep.
    while (state_->posted.empty()) {
        if (state_->scheduled.empty()) {
            state_->wake.wait(lock);
            continue;
        }
        const double untilDue = state_->scheduled.begin()->first.first - Clock::current().monotonic();
        if (untilDue <= 0)
            return;
        // Virtual time moves only when someone advances it: nothing falls due while waiting.
        if (Clock::current().isVirtual())
            state_->wake.wait(lock);
        else
            state_->wake.wait_for(lock, std::chrono::duration<double>(untilDue));
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopRequested = true;
    }
    state_->wake.notify_all();
}

void RunLoop::reset()
{
    // Declared outside the locked block so that they outlive the lock. A timer dropped here stays
    // valid, and resumeNow() can queue it again.
    std::deque<std::function<void()>> posted;
    std::map<std::pair<double, std::uint64_t>, Entry> scheduled;
    {
        std::lock_guard lock(state_->mutex);
        posted.swap(state_->posted);
        scheduled.swap(state_->scheduled);
        state_->stopRequested = false;
    }
    // Destroyed outside the lock: a task's captures may post while they go.
}

std::size_t RunLoop::pendingCount() const
{
    std::lock_guard lock(state_->mutex);
    // Includes entries that will be dropped unrun, such as those of invalidated timers.
    return state_->posted.size() + state_->scheduled.size();
}

bool RunLoop::hasPostedTasks() const
{
    std::lock_guard lock(state_->mutex);
    return !state_->posted.empty();
}

bool RunLoop::hasScreenChangePending() const
{
    std::lock_guard lock(state_->mutex);
    return std::any_of(state_->scheduled.begin(), state_->scheduled.end(), [](const auto& item) {
        // A perform whose target has gone will never run, so it must not hold up whoever waits for
        // the screen.
        return item.second.changesScreen && !item.second.target.expired();
    });
}

double RunLoop::nextFireTime() const
{
    std::lock_guard lock(state_->mutex);
    return state_->scheduled.empty() ? std::numeric_limits<double>::infinity() : state_->scheduled.begin()->first.first;
}

Timer::Timer(double interval, bool repeats, Handler handler)
    : interval_(interval)
    , repeats_(repeats && interval > 0)
    , handler_(std::move(handler))
{
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Handler handler)
{
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(handler));
    RunLoop::main().schedule(timer, Clock::current().monotonic() + std::max(0.0, interval));
    return timer;
}

void Timer::invalidate()
{
    // The queued entry stays, and with it the loop's reference to the timer, until its time comes
    // or the loop is reset.
    valid_ = false;
}

void Timer::pause()
{
    // Makes the queued entry stale. Once that is dropped the loop no longer holds the timer, so
    // whoever means to resume it must keep a reference.
    ++schedule_;
    paused_ = true;
}

void Timer::resumeNow()
{
    if (!valid_)
        return;
    // Needed even when the timer is not paused: the entry already queued would otherwise fire as
    // well as the new one.
    ++schedule_;
    paused_ = false;
    RunLoop::main().schedule(shared_from_this(), Clock::current().monotonic());
}

bool Timer::isValid() const
{
    return valid_;
}

void Timer::fire()
{
    if (!isValid())
        return;
    // The handler may let go of the last other reference to this timer while it runs.
    auto keepAlive = shared_from_this();
    if (!repeats_)
        invalidate();
    if (handler_)
        handler_(*this);
}

} // namespace fnd
