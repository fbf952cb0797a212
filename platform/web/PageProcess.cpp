#include "platform/web/PageProcess.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/LogText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/PageChannel.h"
#include "platform/web/PageProcessState.h"
#include "platform/web/PageSnapshot.h"
#include "platform/web/PageSpawn.h"
#include "platform/web/PageWatchdog.h"
#include "platform/web/ZygoteClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace web {

namespace {

std::shared_ptr<PageProcess>& spare()
{
    // Lives as long as the process: at exit the spare is killed by its own end of the channel.
    static auto* kept = new std::shared_ptr<PageProcess>;
    return *kept;
}

// Whether a take() asked for the next spare, and no letSpareGo() since.
bool& spareWanted()
{
    static bool wanted = false;
    return wanted;
}

// Whether the next take() starts its process rather than taking the spare.
bool& nextTakeStarts()
{
    static bool starts = false;
    return starts;
}

// Spares that could not be had, in a row.
int& spareFailures()
{
    static int failures = 0;
    return failures;
}

std::atomic<std::size_t>& frameBytesNoted()
{
    static std::atomic<std::size_t> bytes{0};
    return bytes;
}

} // namespace

std::optional<PageProcess::Frame> PageProcess::Frame::make(std::size_t bytes)
{
    if (bytes == 0)
        return std::nullopt;
    Frame frame;
    frame.fd = ::memfd_create("page-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (frame.fd < 0)
        return std::nullopt;
    // Sealed at its size before either end maps it: a page process that cut it short would
    // make the client's next read of it fault.
    if (::ftruncate(frame.fd, static_cast<off_t>(bytes)) != 0
        || ::fcntl(frame.fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        ::close(frame.fd);
        return std::nullopt;
    }
    void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, frame.fd, 0);
    if (mapped == MAP_FAILED) {
        ::close(frame.fd);
        return std::nullopt;
    }
    frame.memory = mapped;
    frame.bytes = bytes;
    return frame;
}

bool PageProcess::Frame::read(void* into, std::size_t count) const
{
    if (count > bytes)
        return false;
    std::memcpy(into, memory, count);
    return true;
}

void PageProcess::Frame::empty() const
{
    ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
}

void PageProcess::Frame::drop() const
{
    ::munmap(const_cast<void*>(memory), bytes);
    ::close(fd);
}

std::string PageProcess::programPath()
{
    if (const char* named = std::getenv("JOBCLIENT_PAGE_PROGRAM"); named && *named)
        return named;
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto beside = self.parent_path() / "jobclient-page";
        if (std::filesystem::exists(beside, error))
            return beside.string();
    }
    return JOBCLIENT_PAGE_PROGRAM_BUILT;
}

bool PageProcess::workUnderWay()
{
    return PageWatchdog::shared().workUnderWay();
}

std::size_t PageProcess::liveCount()
{
    return PageWatchdog::shared().liveCount();
}

std::shared_ptr<PageProcess> PageProcess::take()
{
    // Only a spare that has started: one still starting (or never to start) keeps its start to
    // itself, and the page starts as when no spare is there.
    std::shared_ptr<PageProcess> taken;
    if (!std::exchange(nextTakeStarts(), false) && spare() && !spare()->ended() && spare()->started())
        taken = std::exchange(spare(), nullptr);
    if (!taken)
        taken = start(programPath());
    else {
        spareFailures() = 0;
        std::lock_guard lock(taken->state_->mutex);
        taken->state_->taken = true;
    }
    // The next spare starts at once, as soon as the caller has sent its page's first request:
    // its start is the work of a few milliseconds on another processor, and what it draws
    // ahead waits for a processor with nothing else to do (see GlyphWarmUp).
    spareWanted() = true;
    ZygoteClient::shared().onPrepared = startSpare;
    fnd::RunLoop::main().post(startSpare);
    return taken;
}

void PageProcess::startSpare()
{
    auto& zygote = ZygoteClient::shared();
    if (!spareWanted() || (spare() && !spare()->ended()) || zygote.forking())
        return;
    const std::string program = programPath();
    // While the page program's zygote prepares, the spare is forked once it is prepared rather
    // than started beside it.
    if (!zygote.prepare(program, std::chrono::milliseconds{0}) && zygote.preparing(program))
        return;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    const int channel = ends[0];
    const auto frame = Frame::make(frameBytesNoted());
    // Answered at a later turn: a page that needs a process meanwhile has one started.
    const bool asked = zygote.askFork(program, ends[1], frame, [channel, frame, program](pid_t pid, int pidfd) {
        if (pid < 0) {
            // A process it made may hold both: neither goes to another.
            ::close(channel);
            if (frame)
                frame->drop();
            retrySpare();
            return;
        }
        auto forked = adopt(pid, pidfd, channel, frame, true);
        // Not wanted any more (or of a program no longer asked for), it goes at once.
        if (spareWanted() && program == programPath() && (!spare() || spare()->ended()))
            spare() = std::move(forked);
        else
            startSpare();
    });
    ::close(ends[1]);
    if (asked)
        return;
    ::close(channel);
    if (frame)
        frame->drop();
    spare() = launch(program);
    if (!spare())
        retrySpare();
}

void PageProcess::retrySpare()
{
    if (++spareFailures() > kSpareRetries)
        return;
    const auto pause = kSpareRetryPause * (1 << (spareFailures() - 1));
    fnd::RunLoop::main().postAfter(std::chrono::duration<double>(pause).count(), startSpare);
}

void PageProcess::startNextTake()
{
    nextTakeStarts() = true;
}

void PageProcess::letSpareGo()
{
    spareWanted() = false;
    spare() = nullptr;
    spareFailures() = 0;
}

bool PageProcess::warmSpare()
{
    if (!spare() || spare()->ended())
        spare() = launch(programPath());
    if (!spare())
        return false;
    // Its start may take longer than a call's wait on a loaded machine: this is the caller's own
    // wait for it.
    bool answered = false;
    spare()->requestAsync({{"op", "ping"}}, -1, [&answered](std::optional<fnd::Value> reply) { answered = reply.has_value(); });
    return spare()->awaitReplies(kStartWork * 4) && answered;
}

bool PageProcess::prepareZygote()
{
    return ZygoteClient::shared().prepare(programPath(), kStartWork * 4);
}

void PageProcess::prepareAhead()
{
    if (!ZygoteClient::shared().prepareAhead(programPath()))
        return;
    spareWanted() = true;
    ZygoteClient::shared().onPrepared = startSpare;
}

void PageProcess::setZygoteProgram(const std::string& program)
{
    ZygoteClient::shared().setProgram(program);
}

bool PageProcess::spareAsked()
{
    return ZygoteClient::shared().forking();
}

bool PageProcess::spareReady()
{
    return spare() && spare()->ready();
}

bool PageProcess::ready() const
{
    std::lock_guard lock(state_->mutex);
    return state_->ready;
}

bool PageProcess::started() const
{
    std::lock_guard lock(state_->mutex);
    return state_->ready || state_->answeredAny;
}

bool PageProcess::neverStarted() const
{
    std::lock_guard lock(state_->mutex);
    return state_->neverStarted;
}

namespace {

std::atomic<bool>& warmUpOn()
{
    static std::atomic<bool> on{true};
    return on;
}

std::atomic<std::chrono::milliseconds::rep>& deadlineHeld()
{
    static std::atomic<std::chrono::milliseconds::rep> deadline{PageProcess::kRequestDeadline.count()};
    return deadline;
}

std::atomic<std::chrono::milliseconds::rep>& guardHeld()
{
    static std::atomic<std::chrono::milliseconds::rep> guard{PageProcess::kRequestGuard.count()};
    return guard;
}

std::atomic<std::chrono::milliseconds::rep>& startBoundHeld()
{
    static std::atomic<std::chrono::milliseconds::rep> bound{PageProcess::kStartBound.count()};
    return bound;
}

} // namespace

std::chrono::milliseconds PageProcess::requestDeadline()
{
    return std::chrono::milliseconds(deadlineHeld().load());
}

std::chrono::milliseconds PageProcess::syncWait()
{
    return kSyncWait * std::max<std::chrono::milliseconds::rep>(1, requestDeadline() / kRequestDeadline);
}

void PageProcess::setRequestDeadline(std::chrono::milliseconds deadline)
{
    deadlineHeld() = deadline.count();
}

std::chrono::milliseconds PageProcess::requestGuard()
{
    return std::chrono::milliseconds(guardHeld().load());
}

void PageProcess::setRequestGuard(std::chrono::milliseconds guard)
{
    guardHeld() = guard.count();
}

std::chrono::milliseconds PageProcess::startBound()
{
    return std::chrono::milliseconds(startBoundHeld().load());
}

void PageProcess::setStartBound(std::chrono::milliseconds bound)
{
    startBoundHeld() = bound.count();
}

void PageProcess::setWarmsUp(bool on)
{
    warmUpOn() = on;
}

bool PageProcess::warmsUp()
{
    return warmUpOn();
}

namespace {

// A message from the page that is no part of the protocol: the page is ended as a crash ends it.
// REQUIRES: mutex held.
void faultLocked(PageProcess::State& state, const std::string& what)
{
    state.killLocked("it " + what);
}

// One line of the log for the first of what is dropped.
void tellFloodOnce(PageProcess::State& state, const std::string& what)
{
    if (std::exchange(state.floodTold, true))
        return;
    std::cerr << "jobclient: page process " << state.pid << " " << what << "; the rest dropped\n";
}

// Hands the replies read so far to their callbacks, in order. Main thread.
void deliverReplies(PageProcess::State& state)
{
    for (;;) {
        std::unique_lock lock(state.mutex);
        if (state.answered.empty())
            return;
        auto [onReply, reply] = std::move(state.answered.front());
        state.answered.pop_front();
        lock.unlock();
        onReply(std::move(reply));
    }
}

// Why an event of a kind the client knows is out of that kind's form; empty when it is in it.
// `longestAddress`: the longest a decode was asked for, which its end names.
std::string outOfForm(const fnd::Value& event, const std::string& kind, std::size_t longestAddress)
{
    bool line = false;
    bool page = false;
    bool url = false;
    bool size = false;
    for (const auto& [key, value] : event.items()) {
        if (key == "event")
            continue;
        if (kind == "log" && key == "line") {
            if (!value.is_string())
                return "a log line that is no text";
            if (const std::size_t bytes = value.get_ref<const std::string&>().size(); bytes > PageProcess::kMaxLogLineBytes)
                return "a log line of " + std::to_string(bytes) + " bytes (at most " + std::to_string(PageProcess::kMaxLogLineBytes) + ")";
            line = true;
        } else if (kind == "decoded" && key == "page") {
            if (!value.is_number_unsigned())
                return "a decode's page that is no number";
            page = true;
        } else if (kind == "decoded" && key == "url") {
            if (!value.is_string() || value.get_ref<const std::string&>().size() > longestAddress)
                return "a decode's address that is no text or longer than any asked";
            url = true;
        } else if (kind == "decoded" && key == "size") {
            if (!value.is_null() && !(value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()))
                return "a decode's size that is neither two numbers nor null";
            size = true;
        } else {
            return "a " + kind + " event with a member it has no use for (" + fnd::oneLogLine(key, 64) + ")";
        }
    }
    if (kind == "log" && !line)
        return "a log event without its line";
    if (kind == "decoded" && !(page && url && size))
        return "the end of a decode without its page, address or size";
    return {};
}

// An event for the main thread, within the bounds on events; the fault when it is one.
std::string takeEvent(const std::shared_ptr<PageProcess::State>& state, fnd::Value event, std::size_t bytes)
{
    const auto* kind = fnd::member(event, "event");
    const std::string name = kind && kind->is_string() ? kind->get<std::string>() : std::string();
    if (name != "ready" && name != "log" && name != "decoded")
        return "sent an event of no kind the client knows";
    std::size_t longestAddress = 0;
    {
        std::lock_guard lock(state->mutex);
        // The ends of decodes are as many as the client asked for, however many it asks.
        if (name == "decoded" && state->decodesAsked == 0)
            return "sent the end of a decode not asked";
        longestAddress = state->longestDecodeAddress;
    }
    if (const std::string why = outOfForm(event, name, longestAddress); !why.empty())
        return "sent an event out of its form: " + why + ": misbehaving";
    if (name == "ready") {
        bool forked = false;
        {
            std::lock_guard lock(state->mutex);
            // Once: a process that says it again is not starting.
            if (std::exchange(state->ready, true))
                return "said it was ready twice";
            forked = state->forked;
        }
        if (forked)
            fnd::RunLoop::main().post([] { ZygoteClient::shared().copyStarted(); });
        return {};
    }
    // What the event holds of the client's memory while it waits for the main thread: its bytes
    // as read, and the value and task made of them.
    const std::size_t held = bytes + 256;
    {
        std::lock_guard lock(state->mutex);
        if (name == "decoded") {
            --state->decodesAsked;
        } else {
            if (++state->linesSinceReply > PageProcess::kLogLinesBetweenReplies)
                return "wrote more than " + std::to_string(PageProcess::kLogLinesBetweenReplies)
                    + " log lines between two replies: it floods the client";
            const auto now = std::chrono::steady_clock::now();
            if (now - state->logSecond >= std::chrono::seconds(1)) {
                state->logSecond = now;
                state->logLines = 0;
            }
            if (++state->logLines > PageProcess::kLogLinesPerSecond) {
                tellFloodOnce(*state, "wrote more than " + std::to_string(PageProcess::kLogLinesPerSecond) + " log lines a second");
                return {};
            }
            if (state->queuedEvents.load() >= PageProcess::kQueuedEventLimit) {
                tellFloodOnce(*state, "sent more than " + std::to_string(PageProcess::kQueuedEventLimit) + " log lines at once");
                return {};
            }
            if (state->queuedEventBytes.load() + held > PageProcess::kQueuedEventBytes) {
                tellFloodOnce(*state, "sent more than " + std::to_string(PageProcess::kQueuedEventBytes >> 10) + " KB of log lines at once");
                return {};
            }
        }
        ++state->queuedEvents;
        state->queuedEventBytes += held;
    }
    fnd::RunLoop::main().post([weak = state->owner, state, held, event = std::move(event)] {
        --state->queuedEvents;
        state->queuedEventBytes -= held;
        auto process = weak.lock();
        if (process && !process->ended() && process->onEvent)
            process->onEvent(event);
    });
    return {};
}

// A reply, taken only as the answer to the oldest request, which it names; false when it is a
// fault.
bool takeReply(const std::shared_ptr<PageProcess::State>& state, fnd::Value reply)
{
    std::unique_lock lock(state->mutex);
    const auto& id = reply["reply"];
    if (state->pending.empty() || !id.is_number_unsigned() || id.get<std::uint64_t>() != state->pending.front().id)
        return false;
    auto onReply = std::move(state->pending.front().onReply);
    state->pending.pop_front();
    state->answeredAny = true;
    state->linesSinceReply = 0;
    if (!onReply) {
        state->reply = std::move(reply);
        state->changed.notify_all();
        return true;
    }
    state->answered.emplace_back(std::move(onReply), std::move(reply));
    state->changed.notify_all();
    lock.unlock();
    fnd::RunLoop::main().post([weak = state->owner, state] {
        if (weak.lock())
            deliverReplies(*state);
    });
    return true;
}

} // namespace

void PageProcess::readReplies(const std::shared_ptr<State>& state)
{
    // What is read is counted as in hand from before it leaves the socket until it is posted,
    // so that a look at the socket, then at the readers, never misses it.
    auto& inHand = state->inHand;
    for (;;) {
        state->channel->waitReadable();
        ++inHand;
        auto message = state->channel->receive();
        if (!message) {
            // Refused unread: longer than anything but a reply needs.
            if (const std::size_t refused = state->channel->refusedLength(); refused > 0) {
                std::lock_guard lock(state->mutex);
                faultLocked(*state, "sent a message of " + std::to_string(refused) + " bytes that answers no request (an event is at most "
                        + std::to_string(PageProcess::kMaxEventBytes + state->longestDecodeAddress) + "): misbehaving");
            }
            break;
        }
        if (message->fd >= 0)
            ::close(message->fd);
        bool ending = false;
        {
            std::lock_guard lock(state->mutex);
            ending = !state->cause.empty();
        }
        // What a process being ended still sends is not taken.
        if (!ending) {
            auto& value = message->value;
            const bool isReply = value.is_object() && value.contains("reply");
            const bool isEvent = value.is_object() && value.contains("event");
            std::string fault;
            if (isReply && !isEvent) {
                if (!takeReply(state, std::move(value)))
                    fault = "answered a request it was not asked, or not the oldest";
            } else if (isEvent && !isReply) {
                fault = takeEvent(state, std::move(value), message->bytes);
            } else {
                fault = "sent a message that is neither a reply nor an event";
            }
            if (!fault.empty()) {
                std::lock_guard lock(state->mutex);
                faultLocked(*state, fault);
            }
        }
        --inHand;
    }
    // Its end of the channel closed (or the watchdog saw the process end while something else
    // held it, or it was killed): it is ending, or ended. Its end is read from its pidfd, and
    // waited for without reaping, so that its number is never some other process's while a read
    // of /proc may still aim at it.
    bool killed = false;
    {
        std::lock_guard lock(state->mutex);
        killed = state->killing;
    }
    if (!killed) {
        pollfd ending{state->pidfd, POLLIN, 0};
        int polled = 0;
        while ((polled = ::poll(&ending, 1, 500)) < 0 && errno == EINTR) {
        }
        if (polled != 1) {
            std::lock_guard lock(state->mutex);
            state->killLocked("it closed its channel");
            killed = true;
        }
    }
    // Killed, its memory comes back now, whatever of it is slow to end.
    if (killed)
        releaseHeldMemory(state->pidfd);
    siginfo_t info{};
    awaitHeld(state->pidfd, info, true);
    {
        std::unique_lock lock(state->mutex);
        // What it started (before its sandbox, or as a stand-in) goes with it, even when it ended
        // on its own: its number, and so its group's, is its own until it is reaped below.
        killHeldGroup(state->pid);
        state->reaping = true;
        state->changed.wait(lock, [&] { return state->pidUses == 0; });
    }
    awaitHeld(state->pidfd, info);
    {
        std::lock_guard lock(state->mutex);
        state->reaped = true;
        state->ended = true;
        if (state->cause.empty())
            state->cause = describeEnd(info);
        // Ended before it said it was ready or answered, and not by the client's letting it go:
        // at its start's bound, or as it started (its channel closed, a crash).
        if (!state->closing && !state->ready && !state->answeredAny) {
            state->neverStarted = true;
            if (!state->cause.starts_with("it never started"))
                state->cause = "it never started: " + state->cause;
        }
        state->changed.notify_all();
    }
    fnd::RunLoop::main().post([weak = state->owner, state] {
        // Whether the zygote's copies start is the zygote's, whoever let this one go; a spare that
        // never started has another asked in its place, after a pause.
        bool forkedNeverStarted = false;
        bool spareNeverStarted = false;
        {
            std::lock_guard lock(state->mutex);
            forkedNeverStarted = state->forked && state->neverStarted;
            spareNeverStarted = state->neverStarted && !state->taken;
            if (spareNeverStarted)
                std::cerr << "jobclient: the spare page process " << state->pid << " was stopped: " << state->cause << "\n";
        }
        if (forkedNeverStarted)
            ZygoteClient::shared().copyNeverStarted();
        if (spareNeverStarted)
            retrySpare();
        auto process = weak.lock();
        if (!process)
            return;
        deliverReplies(*state);
        std::deque<State::Pending> unanswered;
        bool closing = false;
        std::string cause;
        {
            std::lock_guard lock(state->mutex);
            unanswered = std::exchange(state->pending, {});
            closing = state->closing;
            cause = state->cause;
        }
        if (closing)
            return;
        for (auto& request : unanswered) {
            if (request.onReply)
                request.onReply(std::nullopt);
        }
        if (process->onEnded)
            process->onEnded(cause);
    });
    {
        std::lock_guard lock(state->mutex);
        state->killing = false;
        state->readerDone = true;
        state->changed.notify_all();
    }
    --inHand;
}

std::shared_ptr<PageProcess> PageProcess::start(const std::string& program)
{
    auto process = launch(program);
    if (process) {
        std::lock_guard lock(process->state_->mutex);
        process->state_->taken = true;
    }
    return process;
}

std::shared_ptr<PageProcess> PageProcess::launch(const std::string& program)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return nullptr;
    std::optional<Frame> frame = Frame::make(frameBytesNoted());
    const std::string frameArgument = "--frame=" + std::to_string(frame ? 4 : -1);
    const std::string addressSpace = "--address-space=" + std::to_string(kLimitsAddressSpace ? kAddressSpaceLimit : 0);
    std::vector<int> placed{ends[1]};
    if (frame)
        placed.push_back(frame->fd);
    pid_t pid = spawnPageProgram(program, {"--channel=3", parentArgument(), addressSpace, frameArgument}, placed);
    // The cause is kept from the call that failed, spawn or hold, until it is told: what is
    // abandoned and closed after it may set errno anew. A hold refused without a call failing
    // leaves none.
    int spawnError = pid < 0 ? errno : 0;
    errno = 0;
    const int pidfd = holdChild(pid);
    if (pid > 0 && pidfd < 0) {
        spawnError = errno;
        abandonSpawn(pid);
        pid = -1;
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        if (frame)
            frame->drop();
        char words[256];
        std::cerr << "jobclient: the page program " << fnd::oneLogLine(program, fnd::kAddressLogBytes)
                  << " could not be started: "
                  << (spawnError != 0 ? ::strerror_r(spawnError, words, sizeof words) : "the client could not hold it")
                  << "\n";
        return nullptr;
    }
    return adopt(pid, pidfd, ends[0], std::move(frame), false);
}

std::shared_ptr<PageProcess> PageProcess::adopt(pid_t pid, int pidfd, int channel, std::optional<Frame> frame, bool forked)
{
    std::shared_ptr<PageProcess> process(new PageProcess);
    process->pid_ = pid;
    process->forked_ = forked;
    process->frame_ = std::move(frame);
    process->state_ = std::make_shared<State>();
    State& state = *process->state_;
    state.pid = pid;
    state.pidfd = pidfd;
    state.forked = forked;
    state.channel = std::make_unique<PageChannel>(channel, PageChannel::Limits::fromPage());
    // What is not a reply is an event, read no further past an event's bound.
    state.channel->boundUnasked(kMaxEventBytes);
    state.owner = process;
    // Sent before the reader starts, and answered by nothing. A process forked from a zygote that
    // drew ahead at this scale has what it would draw.
    if (warmsUp() && !(forked && ZygoteClient::shared().drewAheadAt() == drawScaleNoted()))
        state.channel->send(warmRequest());
    state.reader = std::thread([state = process->state_] { readReplies(state); });
    PageWatchdog::shared().watch(process->state_);
    return process;
}

PageProcess::~PageProcess()
{
    if (!state_)
        return;
    // Callbacks that are never to be called go here, on the main thread, with what they hold.
    std::deque<State::Pending> unanswered;
    decltype(State::answered) unread;
    bool reading = false;
    {
        std::lock_guard lock(state_->mutex);
        // The watchdog joins a reader that is done, under this lock.
        reading = state_->reader.joinable();
        state_->closing = true;
        state_->killLocked("the client let it go");
        unanswered = std::exchange(state_->pending, {});
        unread = std::exchange(state_->answered, {});
    }
    state_->channel->shutDown();
    if (frame_)
        frame_->drop();
    if (reading)
        PageWatchdog::retire(std::move(state_));
}

std::optional<PageProcess::Frame> PageProcess::takeFrame()
{
    return std::exchange(frame_, std::nullopt);
}

void PageProcess::giveBackFrame(Frame frame)
{
    if (frame_)
        frame_->drop();
    frame_ = frame;
}

void PageProcess::emptyFrameLeft() const
{
    if (frame_)
        frame_->empty();
}

namespace {

// The screen's scale, which is the client's, not a page's.
std::atomic<double>& drawScale()
{
    static std::atomic<double> scale{2};
    return scale;
}

// The characters a spare draws ahead: the client's own words first, then the commonest
// characters of Chinese and Latin text, in the order they would most likely be wanted (the
// warm-up stops at a bound on its work).
constexpr std::string_view kClientWords = "加载中...网络不给力请稍后再试职位公司简历校园招聘搜索登录注册确定取消分享收藏返回";
constexpr std::string_view kCommonCharacters =
    "的一是不了人我在有他这为之大来以个中上们到说国和地也子时道出而要于就下得可你年生自会那后能对着事其里所去行过家十"
    "用发天如然作方成者多日都三小军二无同么经法当起与好看学进种将还分此心前面又定见只主没公从已现工动问高实长把机间"
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.,:;!?'\"()-/%&@#，。、：；！？“”（）《》";

} // namespace

void PageProcess::noteDrawScale(double scale)
{
    if (std::isfinite(scale))
        drawScale() = std::clamp(scale, 1.0, 4.0);
}

double PageProcess::drawScaleNoted()
{
    return drawScale();
}

fnd::Value PageProcess::warmRequest()
{
    const std::string characters = std::string(kClientWords) + std::string(kCommonCharacters);
    // A page's text at its default size first, then the smaller and the bold it most often has.
    fnd::Value fonts = fnd::Value::array();
    for (const auto& [font, size] : {std::pair{"Helvetica", 16}, {"Helvetica", 14}, {"Helvetica-Bold", 16}})
        fonts.push_back({{"font", font}, {"size", size}, {"characters", characters}});
    return fnd::Value{{"op", "warm"}, {"scale", drawScale().load()}, {"fonts", std::move(fonts)}};
}

void PageProcess::noteFrameBytes(std::size_t bytes)
{
    frameBytesNoted() = bytes;
}

std::uint64_t PageProcess::send(fnd::Value message, int fd, std::function<void(std::optional<fnd::Value>)> onReply)
{
    std::uint64_t id = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->ended || !state_->cause.empty())
            return 0;
        id = state_->nextId++;
    }
    const std::string op = messageText(message, "op");
    const std::size_t address = op == "decode" ? messageText(message, "url").size() : 0;
    message["id"] = id;
    message["now"] = fnd::Clock::current().now();
    message["monotonic"] = fnd::Clock::current().monotonic();
    // Made before it is listed: the page waits for nothing of it until it is handed over.
    auto frame = PageChannel::frame(message);
    {
        std::lock_guard lock(state_->mutex);
        if (state_->ended || !state_->cause.empty())
            return 0;
        if (!frame) {
            state_->killLocked("it was asked more than a message holds");
            return 0;
        }
        // Listed as it is handed over, under the lock the watchdog reads it by, so that its reply
        // finds it and the watchdog knows where it ends.
        std::uint64_t through = 0;
        if (!state_->channel->sendFrame(std::move(*frame), fd, &through)) {
            state_->killLocked("its channel broke, or it read too little of it");
            return 0;
        }
        state_->pending.push_back({id, std::move(onReply), op == "evaluate", through});
        if (op == "decode") {
            ++state_->decodesAsked;
            state_->longestDecodeAddress = std::max(state_->longestDecodeAddress, address);
            state_->channel->boundUnasked(kMaxEventBytes + state_->longestDecodeAddress);
        }
    }
    PageWatchdog::heed();
    return id;
}

void PageProcess::holdSending(bool held)
{
    state_->channel->holdSending(held);
}

void PageProcess::holdReading(bool held)
{
    state_->channel->holdReading(held);
}

void PageProcess::holdReplies(bool held)
{
    state_->channel->holdReplies(held);
}

void PageProcess::requestAsync(fnd::Value message, int fd, std::function<void(std::optional<fnd::Value>)> onReply)
{
    auto shared = std::make_shared<std::function<void(std::optional<fnd::Value>)>>(std::move(onReply));
    if (send(std::move(message), fd, [shared](std::optional<fnd::Value> reply) { (*shared)(std::move(reply)); }) != 0)
        return;
    // Never sent: told as an end is, after the caller has returned.
    fnd::RunLoop::main().post([shared] { (*shared)(std::nullopt); });
}

std::optional<fnd::Value> PageProcess::request(fnd::Value message, int fd)
{
    if (send(std::move(message), fd, nullptr) == 0)
        return std::nullopt;
    // By the clock, whatever the process works: a page that works a little and never answers
    // would hold the client to every bound on its work.
    const auto wait = syncWait();
    const auto until = std::chrono::steady_clock::now() + wait;
    std::optional<fnd::Value> reply;
    {
        std::unique_lock lock(state_->mutex);
        const bool answered = state_->changed.wait_until(lock, until, [&] { return state_->reply || !state_->cause.empty() || state_->ended; });
        if (!answered)
            state_->killLocked("it did not answer within " + boundText(wait) + " while the client waited: hung");
        reply = std::exchange(state_->reply, std::nullopt);
    }
    // Replies to the requests sent before this one come first.
    deliverReplies(*state_);
    return reply;
}

bool PageProcess::awaitReplies(std::chrono::milliseconds bound)
{
    {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, bound, [&] { return state_->pending.empty() || state_->ended || !state_->cause.empty(); });
    }
    deliverReplies(*state_);
    std::lock_guard lock(state_->mutex);
    return state_->pending.empty();
}

void PageProcess::kill(const std::string& cause)
{
    std::lock_guard lock(state_->mutex);
    state_->killLocked(cause);
}

bool PageProcess::ended() const
{
    std::lock_guard lock(state_->mutex);
    return state_->ended || !state_->cause.empty();
}

std::size_t PageProcess::residentBytes() const
{
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->holdPid())
            return 0;
    }
    const std::size_t resident = residentOf(pid_);
    std::lock_guard lock(state_->mutex);
    state_->releasePid();
    return resident;
}

} // namespace web

