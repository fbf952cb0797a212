#pragma once

// Internal to platform/ui.

#include <chrono>
#include <deque>

namespace ui::internal {

// How long one page's scripts held the main thread lately, across the loads the page asked for
// itself (its web view hands the same window to each context it builds for them). A page whose
// scripts ran longer than the budget within the window keeps the client from answering anyone:
// it counts as unresponsive, as a browser calls such a page, and stays so. Real time on the
// steady clock.
class ScriptBusyWindow {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kWindow { 10000 };
    static constexpr std::chrono::milliseconds kBudget { 4000 };

    // A run of the page's scripts from `start` to `end`.
    void ran(Clock::time_point start, Clock::time_point end);
    bool unresponsive() const { return unresponsive_; }

private:
    struct Run {
        Clock::time_point end;
        Clock::duration length;
    };
    std::deque<Run> runs_;
    Clock::duration total_ {};
    bool unresponsive_ = false;
};

} // namespace ui::internal
