#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace web {

// One thread that waits on every descriptor given it (a pidfd, a socket) at once, rather than a
// thread for each wait: a day that opens many pages leaves no finished wait holding a thread. The
// thread starts with the first watch and ends with the waiter.
class ProcessWaiter {
public:
    // Told, on the waiter's thread, that `fd` is readable or hung up (`events`, epoll's: EPOLLIN,
    // EPOLLHUP), or that the watch's timeout passed first (`events` 0). No pause ends the watch; a
    // pause keeps it, with no timeout from then on, `fd` looked at again once the pause has passed
    // (0: at once; a descriptor that stays readable is told again after each pause). It must not
    // block: every other wait waits on it.
    using OnReady = std::function<std::optional<std::chrono::milliseconds>(int fd, std::uint32_t events)>;
    static constexpr std::chrono::milliseconds kAtOnce{0};

    ProcessWaiter() = default;
    // The thread is stopped and every descriptor still watched closed; nothing more is told.
    ~ProcessWaiter();
    ProcessWaiter(const ProcessWaiter&) = delete;
    ProcessWaiter& operator=(const ProcessWaiter&) = delete;

    // Watches `fd`, which the waiter owns from now on and closes as the watch ends. 0 when it could
    // not be watched (`fd` is closed then, nothing told). Any thread.
    std::uint64_t watch(int fd, std::optional<std::chrono::milliseconds> timeout, OnReady onReady);
    // Ends a watch untold, its descriptor closed. Any thread, the waiter's too.
    void forget(std::uint64_t watch);
    // Waits until no watch is left, at most `bound`; false when one is.
    bool drained(std::chrono::milliseconds bound);

private:
    struct Watch {
        int fd = -1;
        std::optional<std::chrono::steady_clock::time_point> until;
        // Until `until`, not armed: it is armed again then rather than told.
        bool paused = false;
        OnReady onReady;
    };

    void run();
    // REQUIRES: mutex_ held.
    void endLocked(std::uint64_t watch);
    void armLocked(std::uint64_t watch, int fd);
    bool startLocked();

    std::mutex mutex_;
    std::condition_variable drained_;
    std::map<std::uint64_t, Watch> watches_;
    std::uint64_t next_ = 1;
    int epoll_ = -1;
    // Written to wake the thread: a new timeout, or its end.
    int wake_ = -1;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace web
