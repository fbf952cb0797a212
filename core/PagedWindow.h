#pragma once

#include <cstdint>
#include <optional>

// The window of a paged list: which rows the next request asks for, one request in flight, and
// the end of the list. Rows are numbered from `base` (0 or 1, as the service method counts):
// with a step of 20 the windows are 0-20, 20-40, ... or 1-20, 21-40, ... A list whose first
// window starts elsewhere (0-20, then 21-40, ...) gives that start as `firstBegin`.
//
// The window advances only past a page that brought rows, so asking again after an empty or
// failed page asks the same rows. By default it moves a whole step; a list that asks next for
// the row after the last one it received (a short page then asks 4-23 after 1-20) advances by
// the rows received instead. A reset (a new query, a reload) goes back to the first window,
// clears the end mark and makes the pending request count for nothing. Main thread only.
class PagedWindow {
public:
    struct Window {
        int begin = 0;
        int end = 0;
        bool first = false; // the list's first window
    };
    using Ticket = std::uint64_t;

    enum class Advance { ByStep, ByRows };

    explicit PagedWindow(int step = 20, int base = 0, std::optional<int> firstBegin = std::nullopt,
                         Advance advance = Advance::ByStep);

    // The window the next request asks for.
    Window next() const;
    // Marks a request for next() as in flight. Nothing while one is in flight or at the end.
    std::optional<Ticket> begin();
    // The rows that request `ticket` brought, and the list's total where the reply says it.
    // Gives the window they were asked for, or nothing when the ticket no longer counts (a
    // reset came in between): the caller then ignores the reply. With a total, the end is
    // reached once the window covers it.
    std::optional<Window> finish(Ticket ticket, int rows, std::optional<long long> total = std::nullopt);
    // The request failed: the window stays. False when the ticket no longer counts.
    bool fail(Ticket ticket);
    void reset();
    // A reset that also changes the window's size from now on.
    void reset(int step);
    // Where the list's own rule (a short page, a flag in the reply) says it has ended.
    void markEnd() { atEnd_ = true; }

    bool loading() const { return inFlight_.has_value(); }
    bool atEnd() const { return atEnd_; }
    int pagesLoaded() const { return page_; }
    int step() const { return step_; }

private:
    Window windowOf(int page, int offset) const;

    int step_;
    int base_;
    std::optional<int> firstBegin_;
    Advance advance_;
    int page_ = 0;
    // Rows the window has moved past.
    int offset_ = 0;
    bool atEnd_ = false;
    Ticket nextTicket_ = 1;
    std::optional<Ticket> inFlight_;
};
