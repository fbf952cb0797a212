/*
 * Tracks a list's position and matches replies to requests by ticket. A caller reads next(), takes
 * a ticket from begin() and hands it to finish() or fail(), either of which frees the window for
 * another request.
 */
#include "core/PagedWindow.h"

#include <algorithm>

PagedWindow::PagedWindow(int step, int base, std::optional<int> firstBegin, Advance advance)
    : step_(std::max(step, 1)), base_(base), firstBegin_(firstBegin), advance_(advance)
{
}

PagedWindow::Window PagedWindow::windowOf(int page, int offset) const
{
    const int begin = page == 0 && firstBegin_ ? *firstBegin_ : offset + base_;
    return Window{begin, offset + step_, page == 0};
}

PagedWindow::Window PagedWindow::next() const
{
    return windowOf(page_, offset_);
}

std::optional<PagedWindow::Ticket> PagedWindow::begin()
{
    if (inFlight_ || atEnd_)
        return std::nullopt;
    inFlight_ = nextTicket_++;
    return inFlight_;
}

std::optional<PagedWindow::Window> PagedWindow::finish(Ticket ticket, int rows, std::optional<long long> total)
{
    if (inFlight_ != ticket)
        return std::nullopt;
    inFlight_.reset();
    // Taken before the position moves, since the end test and the caller need the window that was
    // asked for.
    Window asked = windowOf(page_, offset_);
    if (rows > 0) {
        ++page_;
        offset_ += advance_ == Advance::ByRows ? rows : step_;
    }
    // With step 20 and a total of 35, window 0-20 leaves the list open and 20-40 ends it.
    if (total && asked.end >= *total)
        atEnd_ = true;
    return asked;
}

bool PagedWindow::fail(Ticket ticket)
{
    if (inFlight_ != ticket)
        return false;
    inFlight_.reset();
    return true;
}

void PagedWindow::reset()
{
    page_ = 0;
    offset_ = 0;
    atEnd_ = false;
    // nextTicket_ keeps counting, so a ticket from before the reset never equals a later one.
    inFlight_.reset();
}

void PagedWindow::reset(int step)
{
    step_ = std::max(step, 1);
    reset();
}
