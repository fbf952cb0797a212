#pragma once

#include "platform/web/PageProcessState.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace web {

// What a live page process holds resident; 0 when it cannot be read.
std::size_t residentOf(int pid);

// Reads what every live page process holds resident and kills one past the bound, or one whose
// oldest request has waited past the bounds; waits for the end of every process the client let
// go, and as the client exits, for the end of every one. Its own thread.
class PageWatchdog {
public:
    static PageWatchdog& shared();

    // Takes a process the client let go and killed, whose end is waited for here rather than by
    // the client: a process ends as its memory is given back, which takes a while for a big page.
    // Objects destroyed after the watchdog at exit wait for theirs where they are.
    static void retire(std::shared_ptr<PageProcess::State> state);

    // A request is on its way: a resting watchdog watches again at once.
    static void heed();

    // A child of the client's may have ended or been let go unheld (a zygote ended, an answer
    // came, late or refused): strays are looked for at the next turn (reapStrays), and at each
    // turn after while one killed is left to reap. Never otherwise. Any thread.
    static void lookForStrays();

    void watch(std::weak_ptr<PageProcess::State> state);

    bool workUnderWay();

    // The turns it has taken; for tests that show what a turn at rest does.
    std::size_t turns() const { return turns_.load(); }

    std::size_t liveCount();

    // Whether `pid` is a page process the client holds and has not reaped.
    bool holds(int pid);

    // No page process outlives the client: each is killed, and its end waited for.
    ~PageWatchdog();

private:
    // What the client's end waits for a killed process's end at most: a kill that does not land
    // holds no exit.
    static constexpr std::chrono::seconds kExitWait{10};

    static void joinBy(PageProcess::State& state, std::chrono::steady_clock::time_point until);
    // Joins the process's reader once it has done all it does, whoever let the process go: a
    // process that ended leaves no thread behind. Whether none is left to join.
    static bool joinReaderIfDone(PageProcess::State& state);

    // Watches at the short interval again, at once.
    void rouseLocked();

    void run();

    // Reads the process's /proc outside its lock, while its pid is held.
    static void look(PageProcess::State& state);

    std::mutex mutex_;
    std::condition_variable wake_;
    // Waiting the longer interval, every process at rest.
    std::atomic<bool> resting_{false};
    std::atomic<bool> strayLookDue_{false};
    std::atomic<std::size_t> turns_{0};
    std::vector<std::weak_ptr<PageProcess::State>> watched_;
    std::vector<std::shared_ptr<PageProcess::State>> retired_;
    std::thread thread_;
    bool stopping_ = false;
};

} // namespace web
