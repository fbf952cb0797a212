/*
 * Runs one page's scripts in a Duktape heap and limits how long they hold the main thread. The
 * constructor registers native functions, which the prelude takes into closures and wraps as the
 * window that pages see; the natives find their ScriptContext through a pointer in the global
 * stash. Scripts enter through evaluate or fireTimer, where a Run arms the deadline and reports
 * the time taken to busy_. Once busy_ finds the page unresponsive, the outermost call stops the
 * context. Timer functions wait in a stash table under their ids, and the run loop's callbacks
 * look them up there.
 */
#include "platform/ui/internal/ScriptContext.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <duktape.h>

#include <algorithm>
#include <cmath>
#include <utility>

// The engine's time-out check, asked every so many instructions with the heap's user data.
extern "C" duk_bool_t jcScriptDeadlinePassed(void* udata)
{
    // The steady clock never goes back, so once the deadline has passed the answer stays true
    // until Run disarms it, however the script handles the error.
    const auto* deadline = static_cast<const ui::internal::ScriptContext::Deadline*>(udata);
    return deadline && deadline->armed && std::chrono::steady_clock::now() >= deadline->at;
}

namespace ui::internal {

class ScriptContext::Run {
public:
    // An armed deadline is the sign of an outer run, as when a host callback made by a script
    // calls evaluate. The inner Run then does nothing: arming again would extend the outer budget,
    // and its own end would disarm the outer run and count the same time twice.
    explicit Run(ScriptContext& context)
        : context_(context), outer_(context.deadline_.armed)
    {
        if (outer_)
            return;
        start_ = std::chrono::steady_clock::now();
        context_.deadline_.at = start_ + kScriptBudget;
        context_.deadline_.armed = true;
    }
    ~Run()
    {
        if (outer_)
            return;
        context_.deadline_.armed = false;
        const auto end = std::chrono::steady_clock::now();
        // The length includes time spent in host callbacks that the script called, as they return
        // before the script goes on.
        context_.busy_.ran(start_, end);
        // The rest is kept on the run loop's clock, where the page's timers wait.
        if (end - start_ >= kLongRun)
            context_.restUntil_ = fnd::Clock::current().monotonic() + std::chrono::duration<double>(end - start_).count();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    ScriptContext& context_;
    bool outer_;
    std::chrono::steady_clock::time_point start_;
};

namespace {

// Keys in the global stash, which native code can reach through the engine's API but scripts
// cannot.
constexpr const char* hostKey = "host";
constexpr const char* timersKey = "timers";

// Our own source: the window around the natives. Nothing from outside is pasted into it.
constexpr std::string_view prelude = R"JS(
(function (global) {
    var navigate = global.__jcNavigate, href = global.__jcHref, alertNative = global.__jcAlert;
    var setTimer = global.__jcSetTimeout, clearTimer = global.__jcClearTimeout;
    var titleSet = global.__jcTitleSet;
    delete global.__jcNavigate; delete global.__jcHref; delete global.__jcAlert;
    delete global.__jcSetTimeout; delete global.__jcClearTimeout; delete global.__jcTitleSet;
    var location = {};
    Object.defineProperty(location, 'href', {
        get: function () { return href(); },
        set: function (value) { navigate(String(value)); },
        enumerable: true
    });
    location.toString = function () { return href(); };
    location.assign = function (value) { navigate(String(value)); };
    location.replace = location.assign;
    location.reload = function () { navigate(href()); };
    var document = {}, title = '';
    // Kept on our side as it is set, so that reading it back runs nothing of the page's.
    Object.defineProperty(document, 'title', {
        get: function () { return title; },
        set: function (value) { title = String(value); titleSet(title); },
        enumerable: true
    });
    Object.defineProperty(document, 'location', {
        get: function () { return location; },
        set: function (value) { navigate(String(value)); },
        enumerable: true
    });
    Object.defineProperty(global, 'location', {
        get: function () { return location; },
        set: function (value) { navigate(String(value)); },
        enumerable: true
    });
    global.window = global;
    global.self = global;
    global.document = document;
    global.alert = function (message) { alertNative(String(message)); };
    global.setTimeout = function (code, delay) {
        var extra = Array.prototype.slice.call(arguments, 2);
        var run = typeof code === 'function' ? function () { code.apply(global, extra); }
                                             : function () { (0, eval)(String(code)); };
        return setTimer(run, Number(delay) || 0);
    };
    global.clearTimeout = function (id) { clearTimer(Number(id) || 0); };
    var quiet = function () {};
    global.console = { log: quiet, info: quiet, warn: quiet, error: quiet, debug: quiet };
})(this);
)JS";

} // namespace

ScriptContext::ScriptContext(Host host, std::string location, const std::string& title, const std::string& userAgent)
    : host_(std::move(host)), location_(std::move(location))
{
    // The heap's user data points at deadline_, a member, so the time-out check reads what Run
    // writes. Without a heap, context_ stays null and evaluate returns nothing.
    context_ = duk_create_heap(nullptr, nullptr, nullptr, &deadline_, nullptr);
    if (!context_)
        return;
    duk_push_global_stash(context_);
    duk_push_pointer(context_, this);
    duk_put_prop_string(context_, -2, hostKey);
    duk_push_object(context_);
    duk_put_prop_string(context_, -2, timersKey);
    duk_pop(context_);

    duk_push_c_function(context_, nativeNavigate, 1);
    duk_put_global_string(context_, "__jcNavigate");
    duk_push_c_function(context_, nativeHref, 0);
    duk_put_global_string(context_, "__jcHref");
    duk_push_c_function(context_, nativeAlert, 1);
    duk_put_global_string(context_, "__jcAlert");
    duk_push_c_function(context_, nativeSetTimeout, 2);
    duk_put_global_string(context_, "__jcSetTimeout");
    duk_push_c_function(context_, nativeClearTimeout, 1);
    duk_put_global_string(context_, "__jcClearTimeout");
    duk_push_c_function(context_, nativeTitleSet, 1);
    duk_put_global_string(context_, "__jcTitleSet");
    // A failed prelude leaves the same state as a failed heap: context_ is null, and the
    // destructor has nothing to destroy.
    if (duk_peval_lstring(context_, prelude.data(), prelude.size()) != 0) {
        duk_pop(context_);
        duk_destroy_heap(context_);
        context_ = nullptr;
        return;
    }
    duk_pop(context_);

    // Assigning goes through the prelude's setter, which calls nativeTitleSet and so fills title_
    // too. The host pointer must already be in the stash by then.
    duk_get_global_string(context_, "document");
    duk_push_lstring(context_, title.data(), title.size());
    duk_put_prop_string(context_, -2, "title");
    duk_pop(context_);
    duk_push_object(context_);
    duk_push_lstring(context_, userAgent.data(), userAgent.size());
    duk_put_prop_string(context_, -2, "userAgent");
    duk_put_global_string(context_, "navigator");
}

ScriptContext::~ScriptContext()
{
    if (context_)
        duk_destroy_heap(context_);
}

std::optional<std::string> ScriptContext::evaluate(std::string_view source)
{
    if (!context_ || stopped_)
        return std::nullopt;
    std::optional<std::string> result;
    {
        // The inner scope ends the Run before busy_ is asked below, so that this run is already
        // counted.
        Run run(*this);
        if (duk_peval_lstring(context_, source.data(), source.size()) == 0) {
            result.emplace();
            if (!duk_is_undefined(context_, -1) && !duk_is_null(context_, -1)) {
                duk_size_t length = 0;
                // Turning an object into text can call the page's own toString, so it happens
                // while the deadline is armed. The safe variant gives an error's text instead of
                // throwing.
                const char* text = duk_safe_to_lstring(context_, -1, &length);
                if (text)
                    result->assign(text, length);
            }
        }
        duk_pop(context_);
    }
    // A nested evaluate sees the deadline still armed and leaves stopping to the outer call, so
    // the timer table is not swapped under a running script.
    if (busy_.unresponsive() && !deadline_.armed)
        stop();
    return result;
}

int ScriptContext::nativeTitleSet(duk_hthread* context)
{
    duk_size_t length = 0;
    const char* text = duk_safe_to_lstring(context, 0, &length);
    if (ScriptContext* self = owner(context))
        self->title_.assign(text ? text : "", text ? length : 0);
    return 0;
}

// Swapping in an empty table drops the waiting functions; callbacks still due on the run loop
// return early in fireTimer because of stopped_. Nothing sets stopped_ back.
void ScriptContext::stop()
{
    if (stopped_ || !context_)
        return;
    stopped_ = true;
    // Pending timers find nothing to run any more.
    duk_push_global_stash(context_);
    duk_push_object(context_);
    duk_put_prop_string(context_, -2, timersKey);
    duk_pop(context_);
    timerNesting_.clear();
}

// Pushes two values and pops both, so a native's arguments keep their places on the stack. The
// stored pointer stays right because the context cannot be copied.
ScriptContext* ScriptContext::owner(duk_hthread* context)
{
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, hostKey);
    auto* self = static_cast<ScriptContext*>(duk_get_pointer(context, -1));
    duk_pop_2(context);
    return self;
}

// Calls the host while the script is still on the engine's stack, so the host must not destroy
// this context from here. Returning 0 gives the script undefined.
int ScriptContext::nativeNavigate(duk_hthread* context)
{
    duk_size_t length = 0;
    const char* url = duk_to_lstring(context, 0, &length);
    ScriptContext* self = owner(context);
    if (self && self->host_.navigate)
        self->host_.navigate(std::string(url, length));
    return 0;
}

int ScriptContext::nativeHref(duk_hthread* context)
{
    ScriptContext* self = owner(context);
    const std::string& location = self ? self->location_ : std::string();
    duk_push_lstring(context, location.data(), location.size());
    // One return value: the string just pushed.
    return 1;
}

int ScriptContext::nativeAlert(duk_hthread* context)
{
    duk_size_t length = 0;
    const char* message = duk_to_lstring(context, 0, &length);
    ScriptContext* self = owner(context);
    if (self && self->host_.alert)
        self->host_.alert(std::string(message, length));
    return 0;
}

int ScriptContext::nativeSetTimeout(duk_hthread* context)
{
    ScriptContext* self = owner(context);
    if (!self || !duk_is_function(context, 0))
        return 0;
    double milliseconds = duk_to_number(context, 1);
    // Infinity and negative delays become 0; the prelude has already turned NaN into 0.
    if (!std::isfinite(milliseconds) || milliseconds < 0)
        milliseconds = 0;
    // A timer set outside any timer gets depth 1, one set while that runs gets 2, and so on. In a
    // chain with zero delays the sixth has depth 6, above kUnclampedNesting, and waits 4 ms.
    const int nesting = self->nesting_ + 1;
    if (nesting > kUnclampedNesting)
        milliseconds = std::max(milliseconds, kClampedDelayMilliseconds);
    const int id = ++self->nextTimer_;
    self->timerNesting_[id] = nesting;
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, timersKey);
    duk_dup(context, 0);
    duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(id));
    duk_pop_2(context);
    // The callback holds a bare self, which is valid only as long as the context's alive_ token.
    std::weak_ptr<int> alive = self->alive_;
    fnd::RunLoop::main().performAfter(milliseconds / 1000.0, alive, [self, id] { self->fireTimer(id); });
    duk_push_int(context, id);
    return 1;
}

int ScriptContext::nativeClearTimeout(duk_hthread* context)
{
    const double id = duk_to_number(context, 0);
    // Ids start at 1. Written as a negated comparison so that NaN is turned away as well.
    if (!(id >= 1))
        return 0;
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, timersKey);
    duk_del_prop_index(context, -1, static_cast<duk_uarridx_t>(id));
    duk_pop_2(context);
    if (ScriptContext* self = owner(context))
        self->timerNesting_.erase(static_cast<int>(id));
    return 0;
}

void ScriptContext::fireTimer(int id)
{
    if (!context_ || stopped_)
        return;
    // After a long run the page rests as long before its next timer, so that whatever its timers
    // do, input waits for one such run at most.
    if (const double rest = restUntil_ - fnd::Clock::current().monotonic(); rest > 0) {
        // Only the wait is put off: the function stays in the table, so clearTimeout still works
        // during the rest. After a run of 300 ms, a timer due 100 ms later waits another 200 ms.
        std::weak_ptr<int> alive = alive_;
        fnd::RunLoop::main().performAfter(rest, alive, [this, id] { fireTimer(id); });
        return;
    }
    duk_push_global_stash(context_);
    duk_get_prop_string(context_, -1, timersKey);
    duk_get_prop_index(context_, -1, static_cast<duk_uarridx_t>(id));
    // A cleared timer's callback still arrives, but finds undefined in the table.
    if (!duk_is_function(context_, -1)) {
        duk_pop_3(context_);
        return;
    }
    // Removed before the call so that it runs once; the copy on the stack keeps the function alive
    // meanwhile.
    duk_del_prop_index(context_, -2, static_cast<duk_uarridx_t>(id));
    const auto depth = timerNesting_.find(id);
    // Timers that the script sets now take their depth from nesting_; the former value is put back
    // after the call.
    const int outerNesting = std::exchange(nesting_, depth == timerNesting_.end() ? 1 : depth->second);
    if (depth != timerNesting_.end())
        timerNesting_.erase(depth);
    // A failing or overrunning timer only ends itself.
    {
        Run run(*this);
        // The protected call replaces the function with its result or its error, so three values
        // are popped below either way.
        duk_pcall(context_, 0);
    }
    nesting_ = outerNesting;
    duk_pop_3(context_);
    if (busy_.unresponsive() && !deadline_.armed)
        stop();
    if (host_.timerFired) {
        // The copy keeps the function object alive should the host destroy this context, and host_
        // with it, during the call. No member may be touched after it.
        auto fired = host_.timerFired;
        fired();
    }
}

} // namespace ui::internal

