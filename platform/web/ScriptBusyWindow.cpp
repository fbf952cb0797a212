#include "platform/web/ScriptBusyWindow.h"

#include <algorithm>
#include <cmath>

namespace web {

void ScriptBusyWindow::ran(Clock::time_point start, Clock::time_point end)
{
    // Runs that end in one slice of the window are kept as one, so that a page of a thousand
    // timers keeps a hundred runs at most, and what crosses to and from its process stays small.
    constexpr auto slice = std::chrono::duration_cast<Clock::duration>(kWindow) / kMaxRuns;
    if (!runs_.empty() && runs_.back().end.time_since_epoch() / slice == end.time_since_epoch() / slice)
        runs_.back() = {end, runs_.back().length + (end - start)};
    else
        runs_.push_back({ end, end - start });
    total_ += end - start;
    while (!runs_.empty() && runs_.front().end < end - kWindow) {
        total_ -= runs_.front().length;
        runs_.pop_front();
    }
    if (total_ > budget_)
        unresponsive_ = true;
}

void ScriptBusyWindow::navigated(double seconds)
{
    navigations_.push_back(seconds);
    const double window = std::chrono::duration<double>(kWindow).count();
    while (navigations_.front() < seconds - window)
        navigations_.pop_front();
    if (navigations_.size() > static_cast<std::size_t>(kNavigations))
        unresponsive_ = true;
}

fnd::Value ScriptBusyWindow::state() const
{
    fnd::Value runs = fnd::Value::array();
    for (const Run& run : runs_)
        runs.push_back({run.end.time_since_epoch().count(), run.length.count()});
    fnd::Value navigations = fnd::Value::array();
    for (const double at : navigations_)
        navigations.push_back(at);
    return {{"runs", std::move(runs)}, {"navigations", std::move(navigations)}, {"unresponsive", unresponsive_}};
}

void ScriptBusyWindow::restore(const fnd::Value& state)
{
    restoreRuns(state);
    navigations_.clear();
    if (const auto* navigations = fnd::member(state, "navigations"); navigations && navigations->is_array()) {
        for (const auto& at : *navigations) {
            if (navigations_.size() > static_cast<std::size_t>(kNavigations))
                break;
            if (at.is_number() && std::isfinite(at.get<double>()))
                navigations_.push_back(at.get<double>());
        }
    }
}

void ScriptBusyWindow::restoreRuns(const fnd::Value& state)
{
    runs_.clear();
    total_ = {};
    const auto* flag = fnd::member(state, "unresponsive");
    unresponsive_ = unresponsive_ || (flag && flag->is_boolean() && flag->get<bool>());
    if (const auto* runs = fnd::member(state, "runs"); runs && runs->is_array()) {
        for (const auto& run : *runs) {
            if (runs_.size() >= kMaxRuns)
                break;
            if (!run.is_array() || run.size() != 2 || !run[0].is_number_integer() || !run[1].is_number_integer())
                continue;
            // Outside input: a length is taken as no longer than the window (all of it that
            // counts), so that the total stays well within range.
            const Clock::duration length = std::min<Clock::duration>(Clock::duration(run[1].get<Clock::rep>()), kWindow);
            if (length < Clock::duration::zero())
                continue;
            runs_.push_back({Clock::time_point(Clock::duration(run[0].get<Clock::rep>())), length});
            total_ += length;
        }
    }
    if (total_ > budget_)
        unresponsive_ = true;
}

} // namespace web
