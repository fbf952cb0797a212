#pragma once

// Internal to platform/web.

#include "platform/foundation/Value.h"

#include <chrono>
#include <cstddef>
#include <deque>

namespace web {

// How long one page's scripts held the main thread lately, across the loads the page asked for
// itself (its web view hands the same window to each context it builds for them). A page whose
// scripts ran longer than the budget within the window keeps the client from answering anyone:
// it counts as unresponsive, as a browser calls such a page, and stays so. Real time on the
// steady clock. So does a page that asks for more than kNavigations loads within the window
// (assigning its location, reloading itself, two pages sending each other back and forth),
// whether or not its scripts work: it would keep the client loading without end. Those are
// counted on the run loop's clock, where the page's timers wait.
class ScriptBusyWindow {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kWindow { 10000 };
    static constexpr std::chrono::milliseconds kBudget { 4000 };
    static constexpr int kNavigations = 10;
    // Runs ending in one kMaxRuns-th of the window are kept as one.
    static constexpr std::size_t kMaxRuns = 100;

    // `budget` is kBudget for every page; tests may state a larger one.
    explicit ScriptBusyWindow(Clock::duration budget = kBudget)
        : budget_(budget)
    {
    }

    // A run of the page's scripts from `start` to `end`.
    void ran(Clock::time_point start, Clock::time_point end);
    // The page asked for a load at `seconds` of the run loop's monotonic clock.
    void navigated(double seconds);
    bool unresponsive() const { return unresponsive_; }

    // What the window holds, as the client and a page process hand it to each other: the steady
    // clock is the machine's, the run loop's is the client's, in both.
    fnd::Value state() const;
    // Holds what `state` says; what does not read is taken as nothing, and past kMaxRuns runs
    // the rest.
    void restore(const fnd::Value& state);
    // The same for the runs alone, from a page process's word: the loads a page asks for are
    // counted where they are made, never taken back from the page. Unresponsive stays so.
    void restoreRuns(const fnd::Value& state);

private:
    struct Run {
        Clock::time_point end;
        Clock::duration length;
    };
    Clock::duration budget_;
    std::deque<Run> runs_;
    Clock::duration total_ {};
    std::deque<double> navigations_;
    bool unresponsive_ = false;
};

} // namespace web
