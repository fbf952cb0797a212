#pragma once

// Internal to platform/web.

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/web/ScriptBusyWindow.h"

struct duk_hthread;

namespace web {

// One page's JavaScript context (Duktape) with the small window pages use: `window`,
// `document.title`, `document.location` and `window.location.href` (assigning one asks the
// host to navigate), `alert`, `setTimeout` and `clearTimeout` on the main run loop's clock,
// and a silent `console`. Values from outside (the address, the title) are handed in through
// the engine's API, never pasted into script source. Timers of a context that has gone away
// never fire.
//
// What a page may cost: every run (an evaluation, a timer) has a budget of real time on the
// steady clock, which the engine also asks inside long native work (a regular expression's
// matching); past it the engine stops the script, which then counts as failed. The page's heap
// holds kHeapLimit bytes at most: an allocation past it fails, and so does the script that asked
// for it (no string or array grows beyond that); so does one past kHeapAllocationLimit blocks
// (objects, strings and their parts). At most kPendingTimerLimit timers wait at once;
// setTimeout past that throws; a cleared timer frees its place at once. Timer delays are taken
// as a browser takes them (a WebIDL long: whole milliseconds modulo 2^32, a negative result
// meaning none); clearTimeout of an id no timer was given (past the range of ids, not a number)
// clears nothing. Timers set from timers nested deeper than
// kUnclampedNesting wait at least kClampedDelay, as in a browser; after a run of kLongRun or
// more, the page's next timer waits as long as that run took. A page whose runs together
// outlast their budget over a while (the busy window, which its web view keeps across the
// page's loads) is stopped: its timers end, nothing more runs in it, and its title stays as it
// was. Main thread only.
class ScriptContext {
public:
    static constexpr std::chrono::milliseconds kScriptBudget{1000};
    static constexpr std::size_t kHeapLimit = 64 * 1024 * 1024;
    // The engine's collector walks a chain of objects deeper than its mark recursion limit (256)
    // by rescanning the whole heap once for each 256 links, and at a heap's end it walks every
    // object's prototype chain (up to 10,000 links): both grow with the square of the objects a
    // page keeps, and no deadline stops them. Bounding the heap's blocks bounds both. At 32,768
    // blocks (measured on the development machine, Release build) a 16,000-link chain beside a
    // full heap costs 2 ms a collection, and a script that keeps failing allocations with it in
    // a `catch` loop ends 1.05 s after it started (budget 1 s); the heap's end takes 7 ms, 0.4 s
    // at most (a prototype chain through the whole heap). At 65,536 that run took 1.3 s; with no
    // bound, 39 s, and the heap's end 6.6 s.
    static constexpr std::size_t kHeapAllocationLimit = 32768;
    static constexpr int kPendingTimerLimit = 1000;
    static constexpr int kUnclampedNesting = 5;
    static constexpr double kClampedDelayMilliseconds = 4;
    static constexpr std::chrono::milliseconds kLongRun{50};

    // What the engine's hooks read through the heap's user data: the time-out check reads the
    // deadline, the allocator counts the heap's bytes.
    struct Engine {
        std::chrono::steady_clock::time_point deadline;
        bool armed = false;
        // The allocator saw the deadline pass: it fails until the next run.
        bool expired = false;
        unsigned allocationsSinceCheck = 0;
        std::size_t workSinceCheck = 0;
        std::size_t heapBytes = 0;
        std::size_t heapPeak = 0;
        std::size_t heapLimit = kHeapLimit;
        std::size_t heapAllocations = 0;
        // An allocation failed because the heap held kHeapAllocationLimit blocks.
        bool allocationLimitMet = false;
    };

    struct Host {
        // A script asked for another page (as assigned; the host resolves and decides).
        std::function<void(const std::string& url)> navigate;
        std::function<void(const std::string& message)> alert;
    };

    // `busy` is the page's busy window, shared with the pages loaded from it; a context built on
    // an unresponsive window starts stopped.
    // `heapLimit` is kHeapLimit for every page; tests may state a smaller one.
    ScriptContext(Host host, std::string location, const std::string& title, const std::string& userAgent,
                  std::shared_ptr<ScriptBusyWindow> busy = std::make_shared<ScriptBusyWindow>(),
                  std::size_t heapLimit = kHeapLimit);
    ~ScriptContext();
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    // Runs the script in the global scope. The result as text (the empty text for undefined
    // and null); nothing when the script fails to compile or throws.
    std::optional<std::string> evaluate(std::string_view source);
    // document.title as the page's scripts left it; runs no script.
    const std::string& title() const { return title_; }
    const std::string& location() const { return location_; }
    // The page kept the main thread too long and runs nothing any more.
    bool stopped() const { return stopped_; }
    // Stops the page as its busy window would: its timers end and nothing more runs in it.
    void stop();
    // The bytes the page's heap holds now, and the most it held.
    std::size_t heapBytes() const { return engine_.heapBytes; }
    std::size_t heapPeak() const { return engine_.heapPeak; }
    // The blocks the page's heap holds now, and whether it ever asked for one past the bound.
    std::size_t heapAllocations() const { return engine_.heapAllocations; }
    bool allocationLimitMet() const { return engine_.allocationLimitMet; }
    // The blocks all pages' heaps hold now.
    static std::size_t allHeapsAllocations();
    int pendingTimers() const { return static_cast<int>(timers_.size()); }
    // When the page's next timer falls due on the run loop's clock; infinity for none.
    double nextTimerDue() const;

private:
    static int nativeNavigate(duk_hthread* context);
    static int nativeHref(duk_hthread* context);
    static int nativeAlert(duk_hthread* context);
    static int nativeSetTimeout(duk_hthread* context);
    static int nativeClearTimeout(duk_hthread* context);
    static int nativeTitleSet(duk_hthread* context);
    static ScriptContext* owner(duk_hthread* context);
    // Hands the pending timer to the run loop.
    void schedule(int id, double seconds);
    void fireTimer(int id);
    void cancelTimers();
    // Arms the deadline for one run and counts its length; a run inside another keeps the
    // outer one's.
    class Run;

    Host host_;
    std::string location_;
    std::string title_;
    Engine engine_;
    duk_hthread* context_ = nullptr;
    int nextTimer_ = 0;
    // Timers set and neither come due nor cleared: how deep each was nested in timers (the
    // depth of the one now running is nesting_, 0 outside timers), and what the run loop holds
    // weakly to run it.
    struct PendingTimer {
        int nesting = 0;
        std::shared_ptr<int> token;
        // Infinity while the run loop holds none for it.
        double due = std::numeric_limits<double>::infinity();
    };
    std::unordered_map<int, PendingTimer> timers_;
    int nesting_ = 0;
    std::shared_ptr<ScriptBusyWindow> busy_;
    bool stopped_ = false;
    // The run loop clock's time before which no timer of the page runs.
    double restUntil_ = 0;
};

} // namespace web
