#include "platform/web/PageWatchdog.h"

#include "platform/web/PageSpawn.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace web {

namespace {

// Set as the watchdog is destroyed at exit; plain storage, so that it may be read after that.
std::atomic<bool> watchdogGone{false};

// The processor time the process has taken, all its threads together (those that ended too).
std::chrono::milliseconds workOf(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return {};
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    // After the name: state, then eleven more before utime (the 14th field) and stime.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            user = std::atoll(field.c_str());
        else if (index == 15)
            system = std::atoll(field.c_str());
    }
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return std::chrono::milliseconds((user + system) * 1000 / std::max(1L, ticks));
}

} // namespace

// How the thread that serves the client's requests stands with the processor: the time it ran,
// in nanoseconds, and whether it runs or waits in line for a processor now. A busy machine may
// leave it waiting for seconds, with less than the tick its processor time is counted in. Only
// that thread's: another thread's turns are no answer coming.
struct Turns {
    std::uint64_t ran = 0;
    bool runnable = false;
};

// The page program serves requests on its first thread, whose id is the process's, whether it
// was started or forked from the zygote.
Turns servingTurnsOf(int pid)
{
    Turns turns;
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    std::ifstream statFile(task + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    // Its state follows the name, which ends at the line's last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return turns;
    turns.runnable = stat[close + 2] == 'R';
    std::ifstream schedstat(task + "/schedstat");
    if (schedstat >> turns.ran)
        return turns;
    // A kernel that keeps no schedstat: its processor time, in ticks.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14)
            ticks += std::atoll(field.c_str());
    }
    turns.ran = static_cast<std::uint64_t>(std::max(0LL, ticks));
    return turns;
}

std::size_t residentOf(int pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    if (!(statm >> size >> resident))
        return 0;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::string boundText(std::chrono::milliseconds time)
{
    const auto whole = time.count() / 1000;
    const auto tenths = time.count() % 1000 / 100;
    return std::to_string(whole) + (tenths ? "." + std::to_string(tenths) : std::string()) + " s";
}

PageWatchdog& PageWatchdog::shared()
{
    static PageWatchdog watchdog;
    return watchdog;
}

void PageWatchdog::retire(std::shared_ptr<PageProcess::State> state)
{
    if (!watchdogGone.load()) {
        PageWatchdog& watchdog = shared();
        std::lock_guard lock(watchdog.mutex_);
        if (!watchdog.stopping_) {
            watchdog.retired_.push_back(std::move(state));
            watchdog.rouseLocked();
            if (!watchdog.thread_.joinable())
                watchdog.thread_ = std::thread([&watchdog] { watchdog.run(); });
            return;
        }
    }
    joinBy(*state, std::chrono::steady_clock::now() + kExitWait);
}

void PageWatchdog::heed()
{
    if (watchdogGone.load())
        return;
    PageWatchdog& watchdog = shared();
    if (!watchdog.resting_.load())
        return;
    std::lock_guard lock(watchdog.mutex_);
    watchdog.rouseLocked();
}

void PageWatchdog::lookForStrays()
{
    if (watchdogGone.load())
        return;
    PageWatchdog& watchdog = shared();
    std::lock_guard lock(watchdog.mutex_);
    if (watchdog.stopping_)
        return;
    watchdog.strayLookDue_ = true;
    watchdog.rouseLocked();
    if (!watchdog.thread_.joinable())
        watchdog.thread_ = std::thread([&watchdog] { watchdog.run(); });
}

void PageWatchdog::watch(std::weak_ptr<PageProcess::State> state)
{
    std::lock_guard lock(mutex_);
    watched_.push_back(std::move(state));
    rouseLocked();
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
}

bool PageWatchdog::workUnderWay()
{
    std::lock_guard lock(mutex_);
    for (const auto& weak : watched_) {
        auto state = weak.lock();
        if (!state)
            continue;
        std::lock_guard stateLock(state->mutex);
        // A spare's start is not waited for; its end, once the client let it go, is.
        if (!state->reaped && state->killing)
            return true;
        if (!state->taken)
            continue;
        if (!state->reaped && (!state->pending.empty() || !state->answered.empty() || state->channel->readable()))
            return true;
        // Its reader holds a word, or its end until that is posted, reaped or not.
        if (state->inHand.load() > 0)
            return true;
    }
    return false;
}

std::size_t PageWatchdog::liveCount()
{
    std::lock_guard lock(mutex_);
    std::size_t live = 0;
    for (const auto& weak : watched_) {
        if (auto state = weak.lock()) {
            std::lock_guard stateLock(state->mutex);
            live += state->reaped ? 0 : 1;
        }
    }
    return live;
}

bool PageWatchdog::holds(int pid)
{
    std::lock_guard lock(mutex_);
    for (const auto& weak : watched_) {
        if (auto state = weak.lock()) {
            std::lock_guard stateLock(state->mutex);
            if (state->pid == pid && !state->reaped)
                return true;
        }
    }
    return false;
}

PageWatchdog::~PageWatchdog()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    for (const auto& weak : watched_) {
        if (auto state = weak.lock()) {
            std::lock_guard stateLock(state->mutex);
            state->closing = true;
            state->killLocked("the client ended");
        }
    }
    const auto until = std::chrono::steady_clock::now() + kExitWait;
    for (const auto& weak : watched_) {
        if (auto state = weak.lock()) {
            std::unique_lock stateLock(state->mutex);
            state->changed.wait_until(stateLock, until, [&] { return state->reaped; });
        }
    }
    // Their readers too, of processes still held (the spare lives as long as the program):
    // no thread of a page's outlives the client.
    for (const auto& weak : watched_) {
        if (auto state = weak.lock())
            joinBy(*state, until);
    }
    for (auto& state : retired_)
        joinBy(*state, until);
    watchdogGone = true;
}

void PageWatchdog::joinBy(PageProcess::State& state, std::chrono::steady_clock::time_point until)
{
    std::unique_lock lock(state.mutex);
    // Joined at the watchdog's end already.
    if (!state.reader.joinable())
        return;
    const bool done = state.changed.wait_until(lock, until, [&] { return state.readerDone; });
    std::thread reader = std::move(state.reader);
    lock.unlock();
    if (done)
        reader.join();
    else
        reader.detach();
}

bool PageWatchdog::joinReaderIfDone(PageProcess::State& state)
{
    // Done, it takes no lock again; still it needs a processor to return, which a loaded machine
    // may give it late: joined outside the lock the main thread takes.
    std::thread done;
    {
        std::lock_guard lock(state.mutex);
        if (!state.readerDone)
            return !state.reader.joinable();
        done = std::move(state.reader);
    }
    if (done.joinable())
        done.join();
    return true;
}

void PageWatchdog::rouseLocked()
{
    resting_ = false;
    wake_.notify_all();
}

void PageWatchdog::run()
{
    std::unique_lock lock(mutex_);
    bool rest = false;
    bool lookAgain = false;
    // Read outside the lock while a turn reads /proc: a turn under way when the end begins stops
    // at its next step rather than holding the end's join.
    const auto endBegun = [this] {
        std::lock_guard stopLock(mutex_);
        return stopping_;
    };
    while (!stopping_) {
        if (rest) {
            resting_ = true;
            wake_.wait_for(lock, PageProcess::kRestInterval, [this] { return stopping_ || !resting_; });
            resting_ = false;
        } else {
            wake_.wait_for(lock, PageProcess::kWatchInterval);
        }
        // The client's end joins this thread before it kills and waits: a turn taken then would
        // only hold it (the end looks for strays itself).
        if (stopping_)
            break;
        std::erase_if(watched_, [](const auto& weak) { return weak.expired(); });
        auto retired = std::exchange(retired_, {});
        std::vector<std::shared_ptr<PageProcess::State>> live;
        for (const auto& weak : watched_) {
            if (auto state = weak.lock())
                live.push_back(std::move(state));
        }
        // /proc is read under no lock the client's threads take.
        lock.unlock();
        // Its readers joined under no lock the client's threads take.
        std::erase_if(retired, [](const std::shared_ptr<PageProcess::State>& state) { return joinReaderIfDone(*state); });
        rest = true;
        for (const auto& state : live) {
            if (endBegun())
                break;
            joinReaderIfDone(*state);
            look(*state);
            std::lock_guard stateLock(state->mutex);
            rest = rest && state->ready && state->pending.empty() && state->decodesAsked == 0 && !state->killing;
        }
        live.clear();
        // What a zygote made and nobody holds, once it has ended, or once its zygote has: looked
        // for only when a child may have ended, and again while one killed is not yet reaped.
        if ((strayLookDue_.exchange(false) || lookAgain) && !endBegun())
            lookAgain = reapStrays();
        lock.lock();
        retired_.insert(retired_.end(), std::make_move_iterator(retired.begin()), std::make_move_iterator(retired.end()));
        rest = rest && retired_.empty() && !lookAgain;
        ++turns_;
    }
}

void PageWatchdog::look(PageProcess::State& state)
{
    bool seen = false;
    std::uint64_t through = 0;
    {
        std::lock_guard stateLock(state.mutex);
        if (!state.holdPid())
            return;
        seen = !state.pending.empty() && state.pending.front().id == state.watchedId;
        if (!state.pending.empty())
            through = state.pending.front().through;
    }
    // Ended, while something else (a child it left) holds its channel: its reader is woken, as
    // the channel's close would have woken it. What it sent before its end is read first.
    if (!heldAlive(state.pidfd) && !state.channel->readable()) {
        state.channel->shutDown();
        std::lock_guard stateLock(state.mutex);
        state.releasePid();
        return;
    }
    const std::size_t resident = residentOf(state.pid);
    const auto work = seen ? workOf(state.pid) : std::chrono::milliseconds{};
    const Turns turns = seen ? servingTurnsOf(state.pid) : Turns{};
    // The client's turn: it has yet to send the rest of the request while the socket has room,
    // or to read the page's answer (waiting in the socket, or begun). What the page sends unasked
    // is its own doing, however much of it waits, and stops no clock.
    const PageChannel& channel = *state.channel;
    const std::uint64_t handed = channel.bytesHanded();
    const bool clientsTurn = seen && ((handed < through && channel.sendable()) || channel.receivingReply() || channel.replyWaiting());
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard stateLock(state.mutex);
    state.releasePid();
    if (resident > PageProcess::kResidentLimit) {
        state.killLocked("it held more than " + std::to_string(PageProcess::kResidentLimit >> 20) + " MB");
        return;
    }
    // Started once it said it is ready or answered: before that only the start's bound holds
    // it, which a start slow on a loaded machine may take whole.
    const bool started = state.ready || state.answeredAny;
    if (const auto bound = PageProcess::startBound(); !started && now - state.startedAt > bound) {
        state.neverStarted = true;
        state.killLocked("it never started: it did not say it was ready within " + boundText(bound));
        return;
    }
    if (state.pending.empty())
        return;
    if (state.watchedId != state.pending.front().id || !seen) {
        state.watchedId = state.pending.front().id;
        state.watchedSince = state.progressedAt = state.lookedAt = now;
        state.handedLast = handed;
        state.workRead = false;
        return;
    }
    // What the page waits on the client for is the client's delay: neither clock runs on the
    // page meanwhile. The page taking more of the request is progress on it, its serving thread
    // asleep until it has the whole.
    if (clientsTurn)
        state.watchedSince += now - state.lookedAt;
    if (clientsTurn || handed != state.handedLast)
        state.progressedAt = now;
    state.lookedAt = now;
    state.handedLast = handed;
    // A script's run, waited for or not, by the clock from when it is the one the process
    // answers next.
    if (const auto wait = PageProcess::syncWait(); started && state.pending.front().script && now - state.watchedSince > wait) {
        state.killLocked("it did not answer a script within " + boundText(wait) + ": hung");
        return;
    }
    if (!state.workRead) {
        state.workRead = true;
        state.workThen = work;
        state.ranLast = turns.ran;
        state.progressedAt = now;
        return;
    }
    // Its serving thread running, or waiting for a processor, is no hang; what its other threads
    // work counts against the request's deadline only.
    if (turns.ran != state.ranLast || turns.runnable) {
        state.ranLast = turns.ran;
        state.progressedAt = now;
    }
    // A request that came while the process still started counts from its start's end, or
    // from the most a start may take, whichever comes first.
    if (!state.ready && work < PageProcess::kStartWork)
        state.workThen = work;
    if (const auto deadline = PageProcess::requestDeadline(); work - state.workThen > deadline)
        state.killLocked("it worked on one request for more than " + boundText(deadline));
    else if (started && now - state.progressedAt > PageProcess::kHangTimeout)
        state.killLocked("it did not answer within " + boundText(PageProcess::kHangTimeout) + " and made no progress: hung");
    else if (const auto guard = PageProcess::requestGuard(); now - state.watchedSince > guard)
        state.killLocked("it did not answer within " + boundText(guard) + ": hung");
}

} // namespace web
