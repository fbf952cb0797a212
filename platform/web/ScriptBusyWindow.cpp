#include "platform/web/ScriptBusyWindow.h"

namespace web {

void ScriptBusyWindow::ran(Clock::time_point start, Clock::time_point end)
{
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

} // namespace web
