#include "platform/foundation/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace fnd {

namespace {

// Never destroyed: a worker may read the clock while the process exits.
std::shared_ptr<Clock>& installedClock()
{
    static auto* const clock = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
    return *clock;
}

std::atomic<Clock*>& currentClock()
{
    static std::atomic<Clock*> clock { installedClock().get() };
    return clock;
}

} // namespace

Clock& Clock::current()
{
    return *currentClock().load(std::memory_order_acquire);
}

void Clock::install(std::shared_ptr<Clock> clock)
{
    if (!clock)
        clock = std::make_shared<SystemClock>();
    // A clock once installed lives as long as the process: a worker still running from before
    // the swap (a call a test left on its way) may read it at any later time. Only tests install
    // clocks more than once, a few hundred at most.
    static auto* const retired = new std::vector<std::shared_ptr<Clock>>;
    retired->push_back(installedClock());
    installedClock() = std::move(clock);
    currentClock().store(installedClock().get(), std::memory_order_release);
}

double SystemClock::now() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::monotonic() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleepFor(double seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

struct VirtualClock::State {
    mutable std::mutex mutex;
    double now = 0;
    double monotonic = 0;
};

VirtualClock::VirtualClock(double startSeconds)
    : state_(std::make_unique<State>())
{
    state_->now = startSeconds;
}

VirtualClock::~VirtualClock() = default;

double VirtualClock::now() const
{
    std::lock_guard lock(state_->mutex);
    return state_->now;
}

double VirtualClock::monotonic() const
{
    std::lock_guard lock(state_->mutex);
    return state_->monotonic;
}

void VirtualClock::sleepFor(double seconds)
{
    advance(seconds);
}

void VirtualClock::advance(double seconds)
{
    if (seconds <= 0)
        return;
    std::lock_guard lock(state_->mutex);
    state_->now += seconds;
    state_->monotonic += seconds;
}

void VirtualClock::setNow(double secondsSince1970)
{
    std::lock_guard lock(state_->mutex);
    state_->now = secondsSince1970;
}

} // namespace fnd
