#pragma once

#include "platform/foundation/Value.h"
#include "platform/web/PageProcess.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace web {

// Lowers the calling thread for good to the lowest priority that still has a share of a busy
// processor (nice 19), for work that must end however long others keep the machine busy: one at
// SCHED_IDLE may wait as long as they do.
void lowerThisThreadForGood();

// Draws out of sight, a line at a time, the characters the client says the site's pages drew
// ({"scale", "fonts": [{"font", "size", "characters"}]}), so that their glyphs are made before a
// page asks for them. Each line is drawn on the main thread, and only once a thread of the
// lowest priority (SCHED_IDLE, "page-warm") has had the processor: while anything else wants it,
// the page another process is building above all, the lines wait. What a line takes (fontconfig's,
// cairo's and the allocator's locks) is held at the main thread's own priority and never by a
// thread that the page's first request would wait on behind other work: the low thread takes no
// lock, its end included: it only reads and writes an eventfd, and is joined. The lines stop at
// kWorkBudget of the main thread's work. Main thread of the page program only.
class GlyphWarmUp {
public:
    // Sanitizer builds allow as many times more as they do a request's work: their checks make
    // each glyph as much dearer.
    static constexpr std::chrono::milliseconds kWorkBudget{20 * PageProcess::kSanitizerTime};

    // Starts at once; its threads are started here, so: once the sandbox is entered.
    explicit GlyphWarmUp(const fnd::Value& request);
    // Draws the lines now on this thread, each once a thread lowered for good has had the
    // processor, within `budget` of this thread's work; that thread has ended when it returns
    // (a zygote copies no process beside a thread of its own). The characters drawn.
    static std::size_t drawAhead(const fnd::Value& request, std::chrono::nanoseconds budget);
    ~GlyphWarmUp();
    GlyphWarmUp(const GlyphWarmUp&) = delete;
    GlyphWarmUp& operator=(const GlyphWarmUp&) = delete;

    // No line is drawn from now on: a page wants the process.
    void stop();
    // Draws what is left now, within the budget, at the caller's priority.
    void finish();
    // Characters drawn so far.
    std::size_t drawn() const;
    // The main thread's work on the lines so far: past kWorkBudget the rest are left.
    std::chrono::nanoseconds work() const;

    struct Lines;
    struct Pace;

private:
    std::shared_ptr<Lines> lines_;
    std::shared_ptr<Pace> pace_;
};

} // namespace web
