/*
 * Sums the script runs that ended within kWindow of the latest one; a total above kBudget marks
 * the page unresponsive for good.
 */
#include "platform/ui/internal/ScriptBusyWindow.h"

namespace ui::internal {

void ScriptBusyWindow::ran(Clock::time_point start, Clock::time_point end)
{
    runs_.push_back({ end, end - start });
    total_ += end - start;
    while (!runs_.empty() && runs_.front().end < end - kWindow) {
        total_ -= runs_.front().length;
        runs_.pop_front();
    }
    if (total_ > kBudget)
        unresponsive_ = true;
}

} // namespace ui::internal
