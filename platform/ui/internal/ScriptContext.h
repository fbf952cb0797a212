#pragma once

// Internal to platform/ui.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui/internal/ScriptBusyWindow.h"

struct duk_hthread;

namespace ui::internal {

// One page's JavaScript context (Duktape) with the small window pages use: `window`,
// `document.title`, `document.location` and `window.location.href` (assigning one asks the
// host to navigate), `alert`, `setTimeout` and `clearTimeout` on the main run loop's clock,
// and a silent `console`. Values from outside (the address, the title) are handed in through
// the engine's API, never pasted into script source. Timers of a context that has gone away
// never fire. Every run (an evaluation, a timer) has a budget of real time on the steady
// clock: past it the engine stops the script, which then counts as failed. Timers set from
// timers nested deeper than kUnclampedNesting wait at least kClampedDelay, as in a browser; after
// a run of kLongRun or more, the page's next timer waits as long as that run took. A
// page whose runs together outlast their budget over a while (ScriptBusyWindow) is stopped:
// its timers end, nothing more runs in it, and its title stays as it was. Main thread only.
class ScriptContext {
public:
    static constexpr std::chrono::milliseconds kScriptBudget{1000};
    static constexpr int kUnclampedNesting = 5;
    static constexpr double kClampedDelayMilliseconds = 4;
    static constexpr std::chrono::milliseconds kLongRun{50};

    // What the engine's time-out check reads, through the heap's user data.
    struct Deadline {
        std::chrono::steady_clock::time_point at;
        bool armed = false;
    };

    struct Host {
        // A script asked for another page (as assigned; the host resolves and decides).
        std::function<void(const std::string& url)> navigate;
        std::function<void(const std::string& message)> alert;
        // After a timer's script ran (it may have asked to navigate).
        std::function<void()> timerFired;
    };

    ScriptContext(Host host, std::string location, const std::string& title, const std::string& userAgent);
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

private:
    static int nativeNavigate(duk_hthread* context);
    static int nativeHref(duk_hthread* context);
    static int nativeAlert(duk_hthread* context);
    static int nativeSetTimeout(duk_hthread* context);
    static int nativeClearTimeout(duk_hthread* context);
    static int nativeTitleSet(duk_hthread* context);
    static ScriptContext* owner(duk_hthread* context);
    void fireTimer(int id);
    void stop();
    // Arms the deadline for one run and counts its length; a run inside another keeps the
    // outer one's.
    class Run;

    Host host_;
    std::string location_;
    std::string title_;
    Deadline deadline_;
    duk_hthread* context_ = nullptr;
    // Held by the context; timers keep it weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    int nextTimer_ = 0;
    // How deep the timer now running is nested in timers (0: not in a timer), and each
    // pending timer's own depth.
    int nesting_ = 0;
    std::unordered_map<int, int> timerNesting_;
    ScriptBusyWindow busy_;
    bool stopped_ = false;
    // The run loop clock's time before which no timer of the page runs.
    double restUntil_ = 0;
};

} // namespace ui::internal
