#include "platform/web/engine/ScriptContext.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <duktape.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using web::ScriptContext;

// The engine's time-out check, asked every so many instructions, and every so many steps of a
// regular expression's matching, with the heap's user data.
extern "C" duk_bool_t jcScriptDeadlinePassed(void* udata)
{
    const auto* engine = static_cast<const ScriptContext::Engine*>(udata);
    return engine && engine->armed && std::chrono::steady_clock::now() >= engine->deadline;
}

namespace {

// The heap's allocator: every block carries its size ahead of it, so that the page's bytes are
// counted exactly and an allocation past the limit fails (the engine then collects garbage and
// tries again before it fails the script). Allocating is native work too: past the run's
// deadline every allocation fails, so that a script whose few instructions each build megabytes
// ends with its budget. The clock is read every kAllocationsPerCheck allocations or
// kBytesPerCheck bytes.
constexpr std::size_t blockHeader = alignof(std::max_align_t);
static_assert(blockHeader >= sizeof(duk_size_t));
constexpr unsigned kAllocationsPerCheck = 64;
constexpr std::size_t kBytesPerCheck = 256 * 1024;

// Main thread only, as the pages' heaps are.
std::size_t allHeapsAllocations = 0;

ScriptContext::Engine& engineOf(void* udata)
{
    return *static_cast<ScriptContext::Engine*>(udata);
}

// Whether the heap may grow by `size` bytes now.
bool mayAllocate(ScriptContext::Engine& engine, std::size_t size)
{
    if (size > engine.heapLimit || size > engine.heapLimit - engine.heapBytes)
        return false;
    if (!engine.armed)
        return true;
    if (engine.expired)
        return false;
    engine.workSinceCheck += size;
    if (++engine.allocationsSinceCheck < kAllocationsPerCheck && engine.workSinceCheck < kBytesPerCheck)
        return true;
    engine.allocationsSinceCheck = 0;
    engine.workSinceCheck = 0;
    engine.expired = std::chrono::steady_clock::now() >= engine.deadline;
    return !engine.expired;
}

duk_size_t blockSize(const std::byte* block)
{
    duk_size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    return size;
}

void* heapAlloc(void* udata, duk_size_t size)
{
    auto& engine = engineOf(udata);
    if (engine.heapAllocations >= ScriptContext::kHeapAllocationLimit) {
        engine.allocationLimitMet = true;
        return nullptr;
    }
    if (size > engine.heapLimit || !mayAllocate(engine, size + blockHeader))
        return nullptr;
    auto* block = static_cast<std::byte*>(std::malloc(size + blockHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    ++engine.heapAllocations;
    ++allHeapsAllocations;
    engine.heapBytes += size + blockHeader;
    engine.heapPeak = std::max(engine.heapPeak, engine.heapBytes);
    return block + blockHeader;
}

void heapFree(void* udata, void* pointer)
{
    if (!pointer)
        return;
    auto* block = static_cast<std::byte*>(pointer) - blockHeader;
    auto& engine = engineOf(udata);
    engine.heapBytes -= blockSize(block) + blockHeader;
    --engine.heapAllocations;
    --allHeapsAllocations;
    std::free(block);
}

void* heapRealloc(void* udata, void* pointer, duk_size_t size)
{
    if (!pointer)
        return heapAlloc(udata, size);
    if (size == 0) {
        heapFree(udata, pointer);
        return nullptr;
    }
    auto& engine = engineOf(udata);
    auto* block = static_cast<std::byte*>(pointer) - blockHeader;
    const duk_size_t old = blockSize(block);
    if (size > engine.heapLimit || (size > old && !mayAllocate(engine, size - old)))
        return nullptr;
    auto* moved = static_cast<std::byte*>(std::realloc(block, size + blockHeader));
    if (!moved)
        return nullptr;
    std::memcpy(moved, &size, sizeof size);
    engine.heapBytes = engine.heapBytes - old + size;
    engine.heapPeak = std::max(engine.heapPeak, engine.heapBytes);
    return moved + blockHeader;
}

} // namespace

namespace web {

class ScriptContext::Run {
public:
    explicit Run(ScriptContext& context)
        : context_(context), outer_(context.engine_.armed)
    {
        if (outer_)
            return;
        start_ = std::chrono::steady_clock::now();
        context_.engine_.deadline = start_ + kScriptBudget;
        context_.engine_.armed = true;
        context_.engine_.expired = false;
    }
    ~Run()
    {
        if (outer_)
            return;
        context_.engine_.armed = false;
        const auto end = std::chrono::steady_clock::now();
        context_.busy_->ran(start_, end);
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

std::size_t ScriptContext::allHeapsAllocations()
{
    return ::allHeapsAllocations;
}

ScriptContext::ScriptContext(Host host, std::string location, const std::string& title, const std::string& userAgent,
                             std::shared_ptr<ScriptBusyWindow> busy, std::size_t heapLimit)
    : host_(std::move(host)), location_(std::move(location)), title_(title), busy_(std::move(busy))
{
    engine_.heapLimit = heapLimit;
    // A page loaded by a page that was stopped runs nothing either.
    if (busy_->unresponsive()) {
        stopped_ = true;
        return;
    }
    context_ = duk_create_heap(heapAlloc, heapRealloc, heapFree, &engine_, nullptr);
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
    if (duk_peval_lstring(context_, prelude.data(), prelude.size()) != 0) {
        duk_pop(context_);
        duk_destroy_heap(context_);
        context_ = nullptr;
        return;
    }
    duk_pop(context_);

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
    // The page's timers leave the run loop now rather than when they come due, which may be weeks.
    cancelTimers();
    if (context_)
        duk_destroy_heap(context_);
}

std::optional<std::string> ScriptContext::evaluate(std::string_view source)
{
    if (!context_ || stopped_)
        return std::nullopt;
    std::optional<std::string> result;
    {
        Run run(*this);
        if (duk_peval_lstring(context_, source.data(), source.size()) == 0) {
            result.emplace();
            if (!duk_is_undefined(context_, -1) && !duk_is_null(context_, -1)) {
                duk_size_t length = 0;
                const char* text = duk_safe_to_lstring(context_, -1, &length);
                if (text)
                    result->assign(text, length);
            }
        }
        duk_pop(context_);
    }
    if (busy_->unresponsive() && !engine_.armed)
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
    cancelTimers();
}

ScriptContext* ScriptContext::owner(duk_hthread* context)
{
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, hostKey);
    auto* self = static_cast<ScriptContext*>(duk_get_pointer(context, -1));
    duk_pop_2(context);
    return self;
}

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
    // The delay is a WebIDL long, as a browser takes it: whole milliseconds modulo 2^32, signed,
    // so that NaN, the infinities and a delay of 2^31 or 1e300 come to 0 or less and run at once.
    double milliseconds = std::max<duk_int32_t>(duk_to_int32(context, 1), 0);
    if (self->pendingTimers() >= kPendingTimerLimit)
        return duk_range_error(context, "too many timers");
    const int id = self->nextTimer_ == INT_MAX ? 1 : self->nextTimer_ + 1;
    // The engine may fail here (its heap full); nothing of ours is held yet.
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, timersKey);
    duk_dup(context, 0);
    duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(id));
    duk_pop_2(context);
    self->nextTimer_ = id;
    const int nesting = self->nesting_ + 1;
    if (nesting > kUnclampedNesting)
        milliseconds = std::max(milliseconds, kClampedDelayMilliseconds);
    // Ids come round again only after 2^31 timers; one still waiting under this id is replaced.
    if (auto replaced = self->timers_.find(id); replaced != self->timers_.end())
        fnd::RunLoop::main().cancelPerforms(replaced->second.token.get());
    self->timers_[id] = PendingTimer { nesting, std::make_shared<int>(id), std::numeric_limits<double>::infinity() };
    self->schedule(id, milliseconds / 1000.0);
    duk_push_int(context, id);
    return 1;
}

int ScriptContext::nativeClearTimeout(duk_hthread* context)
{
    // Ids are whole numbers from 1 up; anything else, however large, names no timer.
    const double value = duk_get_number(context, 0);
    if (!(value >= 1 && value <= INT_MAX))
        return 0;
    const auto id = static_cast<int>(value);
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, timersKey);
    duk_del_prop_index(context, -1, static_cast<duk_uarridx_t>(id));
    duk_pop_2(context);
    ScriptContext* self = owner(context);
    if (!self)
        return 0;
    // A cleared timer leaves the run loop and frees its place at once, as in a browser.
    if (auto timer = self->timers_.find(id); timer != self->timers_.end()) {
        fnd::RunLoop::main().cancelPerforms(timer->second.token.get());
        self->timers_.erase(timer);
    }
    return 0;
}

void ScriptContext::schedule(int id, double seconds)
{
    const auto timer = timers_.find(id);
    if (timer == timers_.end())
        return;
    timer->second.due = fnd::Clock::current().monotonic() + std::max(seconds, 0.0);
    fnd::RunLoop::main().performAfter(seconds, timer->second.token, [this, id] { fireTimer(id); });
}

double ScriptContext::nextTimerDue() const
{
    double next = std::numeric_limits<double>::infinity();
    for (const auto& [id, timer] : timers_)
        next = std::min(next, timer.due);
    return next;
}

void ScriptContext::cancelTimers()
{
    for (const auto& [id, timer] : timers_)
        fnd::RunLoop::main().cancelPerforms(timer.token.get());
    timers_.clear();
}

void ScriptContext::fireTimer(int id)
{
    const auto timer = timers_.find(id);
    if (timer != timers_.end())
        timer->second.due = std::numeric_limits<double>::infinity();
    if (!context_ || stopped_ || timer == timers_.end())
        return;
    // After a long run the page rests as long before its next timer, so that whatever its timers
    // do, input waits for one such run at most.
    if (const double rest = restUntil_ - fnd::Clock::current().monotonic(); rest > 0) {
        schedule(id, rest);
        return;
    }
    const int depth = timer->second.nesting;
    timers_.erase(timer);
    duk_push_global_stash(context_);
    duk_get_prop_string(context_, -1, timersKey);
    duk_get_prop_index(context_, -1, static_cast<duk_uarridx_t>(id));
    if (!duk_is_function(context_, -1)) {
        duk_pop_3(context_);
        return;
    }
    duk_del_prop_index(context_, -2, static_cast<duk_uarridx_t>(id));
    const int outerNesting = std::exchange(nesting_, depth);
    // A failing or overrunning timer only ends itself.
    {
        Run run(*this);
        duk_pcall(context_, 0);
    }
    nesting_ = outerNesting;
    duk_pop_3(context_);
    if (busy_->unresponsive() && !engine_.armed)
        stop();
}

} // namespace web
