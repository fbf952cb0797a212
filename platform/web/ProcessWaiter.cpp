/*
 * Waits on many descriptors with one thread, through epoll and an eventfd that interrupts the
 * wait. A watch goes into the map and its descriptor is armed for one event; the thread sleeps
 * until an event, the wake-up or the nearest deadline, then runs the callback without the lock.
 * The callback's answer ends the watch, arms it again, or leaves it disarmed until a pause has
 * passed. The map is touched only with the mutex held, except in the destructor once the thread
 * has been joined.
 */
#include "platform/web/ProcessWaiter.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cerrno>
#include <vector>

namespace web {

namespace {

// The event that stands for the waiter's own wake-up, not a watch (watches count from 1).
constexpr std::uint64_t kWake = 0;

} // namespace

ProcessWaiter::~ProcessWaiter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (wake_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto wrote = ::write(wake_, &one, sizeof one);
        }
    }
    // Joined with the mutex free, since the thread takes it to see `stopping_`; the descriptors
    // are closed only after, when no callback can be using them.
    if (thread_.joinable())
        thread_.join();
    for (auto& [id, watch] : watches_)
        ::close(watch.fd);
    watches_.clear();
    if (epoll_ >= 0)
        ::close(epoll_);
    if (wake_ >= 0)
        ::close(wake_);
}

bool ProcessWaiter::startLocked()
{
    if (thread_.joinable())
        return true;
    if (stopping_)
        return false;
    if (epoll_ < 0)
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (wake_ < 0)
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wake_ < 0)
        return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWake;
    // EEXIST: an earlier try got this far without a thread, and the event is registered still.
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event) != 0 && errno != EEXIST)
        return false;
    thread_ = std::thread([this] { run(); });
    return true;
}

std::uint64_t ProcessWaiter::watch(int fd, std::optional<std::chrono::milliseconds> timeout, OnReady onReady)
{
    std::lock_guard lock(mutex_);
    if (fd < 0 || !startLocked()) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    // Numbers are not used again, so an event already fetched for a watch that has ended finds
    // nothing, even if its descriptor's number was given out anew.
    const std::uint64_t id = next_++;
    Watch& watch = watches_[id];
    watch.fd = fd;
    if (timeout)
        watch.until = std::chrono::steady_clock::now() + *timeout;
    watch.onReady = std::move(onReady);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.u64 = id;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
        ::close(fd);
        watches_.erase(id);
        return 0;
    }
    // Its timeout may come before the thread's next one.
    if (timeout) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto wrote = ::write(wake_, &one, sizeof one);
    }
    return id;
}

void ProcessWaiter::forget(std::uint64_t watch)
{
    std::lock_guard lock(mutex_);
    endLocked(watch);
}

bool ProcessWaiter::drained(std::chrono::milliseconds bound)
{
    std::unique_lock lock(mutex_);
    return drained_.wait_for(lock, bound, [this] { return watches_.empty(); });
}

void ProcessWaiter::endLocked(std::uint64_t watch)
{
    // A watch that has ended already is let pass. The descriptor leaves epoll before it is closed,
    // as a duplicate of it elsewhere would keep it registered.
    const auto found = watches_.find(watch);
    if (found == watches_.end())
        return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, found->second.fd, nullptr);
    ::close(found->second.fd);
    watches_.erase(found);
    if (watches_.empty())
        drained_.notify_all();
}

void ProcessWaiter::armLocked(std::uint64_t watch, int fd)
{
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.u64 = watch;
    if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event) != 0)
        endLocked(watch);
}

void ProcessWaiter::run()
{
    // Tells one watch, outside the lock (a watch may be forgotten, or another made, as it is
    // told), then keeps it re-armed or ends it.
    const auto tell = [this](std::uint64_t id, std::uint32_t events) {
        OnReady onReady;
        int fd = -1;
        {
            std::lock_guard lock(mutex_);
            const auto found = watches_.find(id);
            if (found == watches_.end())
                return;
            // Copied, as the watch may be erased while its callback runs.
            onReady = found->second.onReady;
            fd = found->second.fd;
        }
        const auto pause = onReady(fd, events);
        std::lock_guard lock(mutex_);
        const auto found = watches_.find(id);
        if (found == watches_.end())
            return;
        if (!pause) {
            endLocked(id);
            return;
        }
        // A timeout counts once; left set, it would be found passed on every round.
        found->second.until.reset();
        // Not told, its readiness is still armed.
        if (events == 0)
            return;
        // With a pause of 50 ms the descriptor, disarmed by the event just told, stays so until
        // then; with 0 it is armed at once.
        if (*pause > kAtOnce) {
            found->second.until = std::chrono::steady_clock::now() + *pause;
            found->second.paused = true;
            return;
        }
        armLocked(id, fd);
    };
    std::array<epoll_event, 16> events{};
    for (;;) {
        int timeout = -1;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            const auto now = std::chrono::steady_clock::now();
            for (const auto& [id, watch] : watches_) {
                if (!watch.until)
                    continue;
                // Rounded up: 0.4 ms left waits 1 ms, where 0 would spin until the deadline.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*watch.until - now).count();
                const int wait = left <= 0 ? 0 : static_cast<int>(left);
                timeout = timeout < 0 ? wait : std::min(timeout, wait);
            }
        }
        const int count = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout);
        // After a signal the count is -1: no event is told, but the deadlines are still looked at.
        if (count < 0 && errno != EINTR)
            return;
        for (int index = 0; index < count; ++index) {
            if (events[index].data.u64 == kWake) {
                // Read back to 0, or the eventfd would stay readable and end each wait at once.
                std::uint64_t woken = 0;
                [[maybe_unused]] const auto read = ::read(wake_, &woken, sizeof woken);
                continue;
            }
            tell(events[index].data.u64, events[index].events);
        }
        // Gathered first, told after: a callback may change the map, and `tell` takes the mutex
        // itself.
        std::vector<std::uint64_t> passed;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            const auto now = std::chrono::steady_clock::now();
            for (const auto& [id, watch] : watches_) {
                if (watch.until && *watch.until <= now)
                    passed.push_back(id);
            }
        }
        for (const std::uint64_t id : passed) {
            {
                std::lock_guard lock(mutex_);
                const auto found = watches_.find(id);
                if (found == watches_.end())
                    continue;
                // The end of a pause, not a timeout: the callback hears of it only if the
                // descriptor, armed again, has an event.
                if (std::exchange(found->second.paused, false)) {
                    found->second.until.reset();
                    armLocked(id, found->second.fd);
                    continue;
                }
            }
            tell(id, 0);
        }
    }
}

} // namespace web
