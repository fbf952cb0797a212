#include "platform/web/PageProcess.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/PageChannel.h"
#include "platform/web/PageSnapshot.h"
#include "platform/web/ZygoteRequest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace web {

struct PageProcess::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::unique_ptr<PageChannel> channel;
    int pid = -1;
    bool ended = false;
    // Waited for: its pid may belong to another process now.
    bool reaped = false;
    // Known to have exited, and about to be reaped once no reader of /proc holds its pid.
    bool reaping = false;
    // Readers of /proc/<pid> at work, which a reap waits for.
    int pidUses = 0;
    // The client let it go: nobody hears of its end.
    bool closing = false;
    // A kill was asked and the end is not yet told.
    bool killing = false;
    std::string cause;
    std::thread reader;
    // The reader has done all it does: a join no longer waits on the process.
    bool readerDone = false;
    std::weak_ptr<PageProcess> owner;

    // Requests sent and not yet answered, oldest first; the synchronous one has no callback.
    struct Pending {
        std::uint64_t id = 0;
        std::function<void(std::optional<fnd::Value>)> onReply;
    };
    std::uint64_t nextId = 1;
    std::deque<Pending> pending;
    // The synchronous request's reply, once read.
    std::optional<fnd::Value> reply;
    // Replies read for callbacks not yet called.
    std::deque<std::pair<std::function<void(std::optional<fnd::Value>)>, fnd::Value>> answered;

    // The watchdog's view of the oldest request: since when, and the process's work then and
    // when it last grew. Its work is read from the second look on, so that a quick request costs
    // no read of /proc: what the process worked before then is at most a look's interval, which
    // the deadline gives it on top.
    std::uint64_t watchedId = 0;
    bool workRead = false;
    // It said it is ready: what it works from then on is its pages', not its start's.
    bool ready = false;
    // Given a page (or started for one): until then it is the spare, whose start and words are
    // no work a wait for the client to rest waits on.
    bool taken = false;
    std::chrono::steady_clock::time_point watchedSince;
    std::chrono::steady_clock::time_point progressedAt;
    std::chrono::milliseconds workThen{};
    std::chrono::milliseconds workLast{};

    // Decodes asked and not yet told of: a decode's end is told once, and only when asked.
    std::size_t decodesAsked = 0;
    // Its reader holds a message read from the socket and not yet posted or taken.
    std::atomic<int> inHand{0};
    // Events posted to the main thread and not yet handled; log lines of the current second.
    std::atomic<std::size_t> queuedEvents{0};
    std::chrono::steady_clock::time_point logSecond;
    int logLines = 0;
    bool floodTold = false;

    // REQUIRES: mutex held.
    void killLocked(const std::string& why)
    {
        if (reaped || reaping || ended)
            return;
        if (cause.empty())
            cause = why;
        killing = true;
        // The whole group: whatever it may have started before its sandbox goes with it.
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }

    // REQUIRES: mutex held. Whether its pid is still its own and a kill not yet decided; when so,
    // the pid stays so until releasePid().
    bool holdPid()
    {
        if (reaped || reaping || ended || !cause.empty())
            return false;
        ++pidUses;
        return true;
    }
    // REQUIRES: mutex held.
    void releasePid()
    {
        if (--pidUses == 0)
            changed.notify_all();
    }
};

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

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

std::size_t residentOf(int pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    if (!(statm >> size >> resident))
        return 0;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::string seconds(std::chrono::milliseconds time)
{
    const auto whole = time.count() / 1000;
    const auto tenths = time.count() % 1000 / 100;
    return std::to_string(whole) + (tenths ? "." + std::to_string(tenths) : std::string()) + " s";
}

// Reads what every live page process holds resident and kills one past the bound, or one whose
// oldest request has waited past the bounds; waits for the end of every process the client let
// go, and as the client exits, for the end of every one.
class Watchdog {
public:
    static Watchdog& shared()
    {
        static Watchdog watchdog;
        return watchdog;
    }

    // Takes a process the client let go and killed, whose end is waited for here rather than by
    // the client: a process ends as its memory is given back, which takes a while for a big page.
    // Objects destroyed after the watchdog at exit wait for theirs where they are.
    static void retire(std::shared_ptr<PageProcess::State> state)
    {
        if (!watchdogGone.load()) {
            Watchdog& watchdog = shared();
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

    // A request is on its way: a resting watchdog watches again at once.
    static void heed()
    {
        if (watchdogGone.load())
            return;
        Watchdog& watchdog = shared();
        if (!watchdog.resting_.load())
            return;
        std::lock_guard lock(watchdog.mutex_);
        watchdog.rouseLocked();
    }

    void watch(std::weak_ptr<PageProcess::State> state)
    {
        std::lock_guard lock(mutex_);
        watched_.push_back(std::move(state));
        rouseLocked();
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }

    bool workUnderWay()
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

    std::size_t liveCount()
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

    // No page process outlives the client: each is killed, and its end waited for.
    ~Watchdog()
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

private:
    // What the client's end waits for a killed process's end at most: a kill that does not land
    // holds no exit.
    static constexpr std::chrono::seconds kExitWait{10};

    static void joinBy(PageProcess::State& state, std::chrono::steady_clock::time_point until)
    {
        // Joined at the watchdog's end already.
        if (!state.reader.joinable())
            return;
        std::unique_lock lock(state.mutex);
        const bool done = state.changed.wait_until(lock, until, [&] { return state.readerDone; });
        lock.unlock();
        if (done)
            state.reader.join();
        else
            state.reader.detach();
    }

    // Watches at the short interval again, at once.
    void rouseLocked()
    {
        resting_ = false;
        wake_.notify_all();
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        bool rest = false;
        while (!stopping_) {
            if (rest) {
                resting_ = true;
                wake_.wait_for(lock, PageProcess::kRestInterval, [this] { return stopping_ || !resting_; });
                resting_ = false;
            } else {
                wake_.wait_for(lock, PageProcess::kWatchInterval);
            }
            std::erase_if(watched_, [](const auto& weak) { return weak.expired(); });
            std::erase_if(retired_, [](const std::shared_ptr<PageProcess::State>& state) {
                {
                    std::lock_guard stateLock(state->mutex);
                    if (!state->readerDone)
                        return false;
                }
                state->reader.join();
                return true;
            });
            std::vector<std::shared_ptr<PageProcess::State>> live;
            for (const auto& weak : watched_) {
                if (auto state = weak.lock())
                    live.push_back(std::move(state));
            }
            // /proc is read under no lock the client's threads take.
            lock.unlock();
            rest = true;
            for (const auto& state : live) {
                look(*state);
                std::lock_guard stateLock(state->mutex);
                rest = rest && state->ready && state->pending.empty() && state->decodesAsked == 0 && !state->killing;
            }
            live.clear();
            lock.lock();
            rest = rest && retired_.empty();
        }
    }

    // Reads the process's /proc outside its lock, while its pid is held.
    static void look(PageProcess::State& state)
    {
        bool seen = false;
        {
            std::lock_guard stateLock(state.mutex);
            if (!state.holdPid())
                return;
            seen = !state.pending.empty() && state.pending.front().id == state.watchedId;
        }
        const std::size_t resident = residentOf(state.pid);
        const auto work = seen ? workOf(state.pid) : std::chrono::milliseconds{};
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard stateLock(state.mutex);
        state.releasePid();
        if (resident > PageProcess::kResidentLimit) {
            state.killLocked("it held more than " + std::to_string(PageProcess::kResidentLimit >> 20) + " MB");
            return;
        }
        if (state.pending.empty())
            return;
        if (state.watchedId != state.pending.front().id || !seen) {
            state.watchedId = state.pending.front().id;
            state.watchedSince = state.progressedAt = now;
            state.workRead = false;
            return;
        }
        if (!state.workRead) {
            state.workRead = true;
            state.workThen = state.workLast = work;
            state.progressedAt = now;
            return;
        }
        if (work > state.workLast) {
            state.workLast = work;
            state.progressedAt = now;
        }
        // A request that came while the process still started counts from its start's end, or
        // from the most a start may take, whichever comes first.
        if (!state.ready && work < PageProcess::kStartWork)
            state.workThen = work;
        if (const auto deadline = PageProcess::requestDeadline(); work - state.workThen > deadline)
            state.killLocked("it worked on one request for more than " + seconds(deadline));
        else if (now - state.progressedAt > PageProcess::kHangTimeout)
            state.killLocked("it did not answer within " + seconds(PageProcess::kHangTimeout) + " and made no progress: hung");
        else if (now - state.watchedSince > PageProcess::kRequestGuard)
            state.killLocked("it did not answer within " + seconds(PageProcess::kRequestGuard) + ": hung");
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    // Waiting the longer interval, every process at rest.
    std::atomic<bool> resting_{false};
    std::vector<std::weak_ptr<PageProcess::State>> watched_;
    std::vector<std::shared_ptr<PageProcess::State>> retired_;
    std::thread thread_;
    bool stopping_ = false;
};

std::string describeEnd(int status)
{
    if (WIFSIGNALED(status))
        return std::string("it crashed (") + ::strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status))
        return "it exited with status " + std::to_string(WEXITSTATUS(status));
    return "it ended";
}

// What the page program's environment keeps of the client's: what fonts, text and the sanitizers
// read. The client's settings (its service, keys and secrets may come from the environment) stay.
std::vector<std::string> pageEnvironment()
{
    static constexpr std::string_view kept[] = {"HOME=", "LANG=", "LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=",
        "FONTCONFIG_FILE=", "FONTCONFIG_PATH=", "FONTCONFIG_SYSROOT=", "XDG_CACHE_HOME=", "XDG_CONFIG_HOME=",
        "XDG_CONFIG_DIRS=", "XDG_DATA_HOME=", "XDG_DATA_DIRS=", "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS=",
        "TSAN_OPTIONS=", "LLVM_PROFILE_FILE="};
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view variable(*entry);
        if (std::any_of(std::begin(kept), std::end(kept), [&](std::string_view name) { return variable.starts_with(name); }))
            environment.emplace_back(variable);
    }
#if defined(__SANITIZE_THREAD__)
    // A race in the page program ends it, so that its page fails where a test sees it, rather
    // than in a log nobody reads of a process that is killed anyway.
    auto options = std::find_if(environment.begin(), environment.end(), [](const std::string& variable) {
        return variable.starts_with("TSAN_OPTIONS=");
    });
    if (options == environment.end())
        environment.emplace_back("TSAN_OPTIONS=halt_on_error=1");
    else
        *options += " halt_on_error=1";
#endif
    return environment;
}

std::string parentArgument()
{
    return "--parent=" + std::to_string(::getpid());
}

// Starts `program` as every page program is started: with `options`, the environment without the
// client's settings, `placed` at descriptors 3 and up and nothing else of the client's, nothing
// typed to it, its signals as a new program has them, and a group of its own. -1 when it could
// not be.
pid_t spawnPageProgram(const std::string& program, const std::vector<std::string>& options, const std::vector<int>& placed)
{
    std::vector<char*> arguments{const_cast<char*>(program.c_str())};
    for (const auto& option : options)
        arguments.push_back(const_cast<char*>(option.c_str()));
    arguments.push_back(nullptr);
    auto environment = pageEnvironment();
    std::vector<char*> variables;
    for (auto& variable : environment)
        variables.push_back(variable.data());
    variables.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing typed to the client, nor its output: the page's log lines come over the channel.
    // Sanitizer builds keep the client's standard error for their reports.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!kSanitized)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (std::size_t index = 0; index < placed.size(); ++index)
        posix_spawn_file_actions_adddup2(&actions, placed[index], static_cast<int>(3 + index));
    // Nothing else of the client's: neither its database, nor its sockets, nor its files.
    posix_spawn_file_actions_addclosefrom_np(&actions, static_cast<int>(3 + placed.size()));
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A group of its own, ended whole with it, and apart from the client's.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? pid : -1;
}

// The page program prepared once (its shared libraries loaded and relocated, fontconfig read, its
// faces opened) and forked for each page process, which shares what was prepared and starts in a
// fraction of a start's work. The processes it forks are the client's own children (copyProcess),
// kept, limited, read and killed as a started one is. It reads nothing but the client's requests
// and never holds a page. Main thread.
class Zygote {
public:
    static Zygote& shared()
    {
        static Zygote zygote;
        return zygote;
    }

    // A page process of `program` forked with these descriptors: its pid. 0 when the zygote was
    // not asked, as it is still preparing or cannot serve: the caller starts the program itself.
    // -1 when it was asked and gave no page process; one it made may hold the descriptors. The
    // first call for a program starts its zygote.
    pid_t fork(const std::string& program, int channel, const std::optional<PageProcess::Frame>& frame)
    {
        if (!serves(program))
            return 0;
        if (program != program_)
            start(program);
        if (!readyWithin(std::chrono::milliseconds{0}))
            return 0;
        ZygoteRequest request;
        request.hasFrame = frame ? 1 : 0;
        iovec part{&request, sizeof request};
        const int fds[2] = {channel, frame ? frame->fd : -1};
        const std::size_t count = frame ? 2 : 1;
        alignas(cmsghdr) char space[CMSG_SPACE(2 * sizeof(int))]{};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = space;
        message.msg_controllen = CMSG_SPACE(count * sizeof(int));
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(count * sizeof(int));
        std::memcpy(CMSG_DATA(header), fds, count * sizeof(int));
        if (::sendmsg(control_, &message, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request)) {
            // Nothing reached it: it ended since it was prepared, and is started again.
            end();
            program_.clear();
            return 0;
        }
        std::int32_t answer = 0;
        if (!answerWithin(kAnswerWait, answer)) {
            giveUp("it did not answer a request");
            // It may have ended on its own: started again for the next.
            program_.clear();
            return -1;
        }
        // It made none (a zygote with a thread of its own cannot fork): started.
        if (answer < 0) {
            giveUp(std::string("it could not fork: ") + std::strerror(-answer));
            return 0;
        }
        // A pid of the client's own children, or the zygote is not what it was started as.
        siginfo_t info{};
        if (answer == 0 || ::waitid(P_PID, static_cast<id_t>(answer), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            giveUp("it answered no process of the client's");
            return -1;
        }
        return answer;
    }

    // Starts the zygote of `program` unless one serves it, and waits at most `bound` until it is
    // prepared. False when it is not by then, or cannot serve.
    bool prepare(const std::string& program, std::chrono::milliseconds bound)
    {
        if (!serves(program))
            return false;
        if (program != program_)
            start(program);
        return readyWithin(bound);
    }

    // Whether one was started for `program` and is still preparing.
    bool preparing(const std::string& program)
    {
        return serves(program) && program == program_ && pid_ > 0 && !readyWithin(std::chrono::milliseconds{0});
    }

    // Called on the main thread once the zygote started last is prepared.
    std::function<void()> onPrepared;

    ~Zygote() { end(); }

private:
    // What a fork may take before the zygote is taken for hung: a fork is the work of a
    // millisecond, but a loaded machine may leave the zygote waiting for a processor.
    static constexpr std::chrono::milliseconds kAnswerWait{5000};

    // Whether a zygote of `program` is asked at all: a program named by $JOBCLIENT_PAGE_PROGRAM
    // need not speak its word, and a build may fork none (kForksFromZygote).
    static bool serves(const std::string& program)
    {
        const char* named = std::getenv("JOBCLIENT_PAGE_PROGRAM");
        return PageProcess::kForksFromZygote && !(named && *named && program == named);
    }

    void start(const std::string& program)
    {
        end();
        program_ = program;
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        const std::string addressSpace = "--address-space=" + std::to_string(PageProcess::kLimitsAddressSpace ? PageProcess::kAddressSpaceLimit : 0);
        pid_ = spawnPageProgram(program, {"--zygote=3", parentArgument(), addressSpace}, {ends[1]});
        ::close(ends[1]);
        if (pid_ < 0) {
            ::close(ends[0]);
            return;
        }
        control_ = ends[0];
        // Its own copy of the socket, closed by nobody else: its peer's end closes as the
        // zygote ends, and with it the wait.
        const int watched = ::fcntl(control_, F_DUPFD_CLOEXEC, 0);
        if (watched < 0)
            return;
        waiter_ = std::thread([watched] {
            pollfd readable{watched, POLLIN, 0};
            while (::poll(&readable, 1, -1) < 0 && errno == EINTR) {
            }
            ::close(watched);
            // Not once it ended: the client may be ending too.
            if ((readable.revents & POLLIN) != 0 && (readable.revents & POLLHUP) == 0)
                fnd::RunLoop::main().post([] {
                    if (auto& prepared = shared().onPrepared)
                        prepared();
                });
        });
    }

    bool answerWithin(std::chrono::milliseconds bound, std::int32_t& answer)
    {
        pollfd readable{control_, POLLIN, 0};
        int polled = 0;
        while ((polled = ::poll(&readable, 1, static_cast<int>(bound.count()))) < 0 && errno == EINTR) {
        }
        return polled == 1 && ::recv(control_, &answer, sizeof answer, MSG_DONTWAIT) == static_cast<ssize_t>(sizeof answer);
    }

    bool readyWithin(std::chrono::milliseconds bound)
    {
        if (ready_ || control_ < 0)
            return ready_;
        std::int32_t answer = -1;
        if (answerWithin(bound, answer)) {
            ready_ = answer == kZygoteReady;
            if (!ready_)
                giveUp("it said something other than that it is prepared");
            return ready_;
        }
        // Ended as it prepared (it could not find how to fork, or it died): not asked again.
        pollfd closed{control_, 0, 0};
        if (::poll(&closed, 1, 0) == 1 && (closed.revents & (POLLHUP | POLLERR)) != 0)
            giveUp("it ended as it prepared");
        return false;
    }

    // Page processes of its program are started from now on: a zygote that could not prepare, or
    // could not fork, would do no better started again.
    void giveUp(const std::string& why)
    {
        std::cerr << "jobclient: the page program's zygote is given up: " << why << "\n";
        end();
    }

    void end()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        if (control_ >= 0)
            ::close(control_);
        if (waiter_.joinable())
            waiter_.join();
        pid_ = -1;
        control_ = -1;
        ready_ = false;
    }

    std::string program_;
    pid_t pid_ = -1;
    int control_ = -1;
    bool ready_ = false;
    std::thread waiter_;
};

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
    return Watchdog::shared().workUnderWay();
}

std::size_t PageProcess::liveCount()
{
    return Watchdog::shared().liveCount();
}

std::shared_ptr<PageProcess> PageProcess::take()
{
    auto taken = std::exchange(spare(), nullptr);
    if (!taken || taken->ended())
        taken = start(programPath());
    else {
        std::lock_guard lock(taken->state_->mutex);
        taken->state_->taken = true;
    }
    // The next spare starts at once, as soon as the caller has sent its page's first request:
    // its start is the work of a few milliseconds on another processor, and what it draws
    // ahead waits for a processor with nothing else to do (see GlyphWarmUp).
    spareWanted() = true;
    // While the page program's zygote prepares, the spare is forked once it is prepared rather
    // than started beside it.
    auto startSpare = [] {
        if (spareWanted() && (!spare() || spare()->ended()) && !Zygote::shared().preparing(programPath()))
            spare() = launch(programPath());
    };
    Zygote::shared().onPrepared = startSpare;
    fnd::RunLoop::main().post(startSpare);
    return taken;
}

void PageProcess::letSpareGo()
{
    spareWanted() = false;
    spare() = nullptr;
}

bool PageProcess::warmSpare()
{
    if (!spare() || spare()->ended())
        spare() = launch(programPath());
    return spare() && spare()->request({{"op", "ping"}}).has_value();
}

bool PageProcess::prepareZygote()
{
    return Zygote::shared().prepare(programPath(), kStartWork * 4);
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

} // namespace

std::chrono::milliseconds PageProcess::requestDeadline()
{
    return std::chrono::milliseconds(deadlineHeld().load());
}

void PageProcess::setRequestDeadline(std::chrono::milliseconds deadline)
{
    deadlineHeld() = deadline.count();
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

// An event for the main thread, within the bounds on events; false when it is a fault.
bool takeEvent(const std::shared_ptr<PageProcess::State>& state, fnd::Value event)
{
    const auto* kind = fnd::member(event, "event");
    const std::string name = kind && kind->is_string() ? kind->get<std::string>() : std::string();
    if (name == "ready") {
        std::lock_guard lock(state->mutex);
        // Once: a process that says it again is not starting.
        return !std::exchange(state->ready, true);
    }
    if (name != "log" && name != "decoded")
        return false;
    {
        std::lock_guard lock(state->mutex);
        // The ends of decodes are as many as the client asked for, however many it asks.
        if (name == "decoded" && state->decodesAsked == 0)
            return false;
        if (name == "decoded") {
            --state->decodesAsked;
        } else {
            const auto now = std::chrono::steady_clock::now();
            if (now - state->logSecond >= std::chrono::seconds(1)) {
                state->logSecond = now;
                state->logLines = 0;
            }
            if (++state->logLines > PageProcess::kLogLinesPerSecond) {
                tellFloodOnce(*state, "wrote more than " + std::to_string(PageProcess::kLogLinesPerSecond) + " log lines a second");
                return true;
            }
            if (state->queuedEvents.load() >= PageProcess::kQueuedEventLimit) {
                tellFloodOnce(*state, "sent more than " + std::to_string(PageProcess::kQueuedEventLimit) + " log lines at once");
                return true;
            }
        }
        ++state->queuedEvents;
    }
    fnd::RunLoop::main().post([weak = state->owner, state, event = std::move(event)] {
        --state->queuedEvents;
        auto process = weak.lock();
        if (process && !process->ended() && process->onEvent)
            process->onEvent(event);
    });
    return true;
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
        if (!message)
            break;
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
                if (!takeEvent(state, std::move(value)))
                    fault = "sent an event of no kind the client knows, or the end of a decode not asked";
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
    // Its end of the channel closed: it is ending, or ended. Waited for without reaping, so that
    // its pid is never some other process's while a kill or a read of /proc may still aim at it.
    siginfo_t info{};
    for (int tries = 0; tries < 100; ++tries) {
        info = {};
        if (::waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (info.si_pid == 0) {
        {
            std::lock_guard lock(state->mutex);
            state->killLocked("it closed its channel");
        }
        info = {};
        while (::waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
    }
    {
        std::unique_lock lock(state->mutex);
        state->reaping = true;
        state->changed.wait(lock, [&] { return state->pidUses == 0; });
    }
    int status = 0;
    while (::waitpid(state->pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(state->mutex);
        state->reaped = true;
        state->ended = true;
        if (state->cause.empty())
            state->cause = describeEnd(status);
        state->changed.notify_all();
    }
    fnd::RunLoop::main().post([weak = state->owner, state] {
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
    std::optional<Frame> frame;
    // The new process's channel and frame.
    const auto equip = [&] {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        frame = Frame::make(frameBytesNoted());
        return true;
    };
    if (!equip())
        return nullptr;
    pid_t pid = Zygote::shared().fork(program, ends[1], frame);
    const bool forked = pid > 0;
    if (pid < 0) {
        // Asked and not answered: a process it forked may hold both, so neither goes to another,
        // and the program is started with its own.
        ::close(ends[0]);
        ::close(ends[1]);
        if (frame)
            frame->drop();
        if (!equip())
            return nullptr;
    }
    if (!forked) {
        const std::string frameArgument = "--frame=" + std::to_string(frame ? 4 : -1);
        const std::string addressSpace = "--address-space=" + std::to_string(kLimitsAddressSpace ? kAddressSpaceLimit : 0);
        std::vector<int> placed{ends[1]};
        if (frame)
            placed.push_back(frame->fd);
        pid = spawnPageProgram(program, {"--channel=3", parentArgument(), addressSpace, frameArgument}, placed);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        if (frame)
            frame->drop();
        std::cerr << "jobclient: the page program " << program << " could not be started\n";
        return nullptr;
    }

    std::shared_ptr<PageProcess> process(new PageProcess);
    process->pid_ = pid;
    process->forked_ = forked;
    process->frame_ = std::move(frame);
    process->state_ = std::make_shared<State>();
    State& state = *process->state_;
    state.pid = pid;
    state.channel = std::make_unique<PageChannel>(ends[0], PageChannel::Limits::fromPage());
    state.owner = process;
    // Sent before the reader starts, and answered by nothing.
    if (auto warm = warmRequest(); warm && warmsUp())
        state.channel->send(*warm);
    state.reader = std::thread([state = process->state_] { readReplies(state); });
    Watchdog::shared().watch(process->state_);
    return process;
}

PageProcess::~PageProcess()
{
    if (!state_)
        return;
    // Callbacks that are never to be called go here, on the main thread, with what they hold.
    std::deque<State::Pending> unanswered;
    decltype(State::answered) unread;
    {
        std::lock_guard lock(state_->mutex);
        state_->closing = true;
        state_->killLocked("the client let it go");
        unanswered = std::exchange(state_->pending, {});
        unread = std::exchange(state_->answered, {});
    }
    state_->channel->shutDown();
    if (frame_)
        frame_->drop();
    if (state_->reader.joinable())
        Watchdog::retire(std::move(state_));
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

struct DrawnFonts {
    std::string site;
    // Oldest first.
    fnd::Value fonts = fnd::Value::array();
    double scale = 1;
};

DrawnFonts& drawnFonts()
{
    static auto* drawn = new DrawnFonts;
    return *drawn;
}

} // namespace

void PageProcess::noteDrawn(const std::string& site, const fnd::Value& fonts, double scale)
{
    if (!fonts.is_array() || !std::isfinite(scale))
        return;
    auto& drawn = drawnFonts();
    // One site's characters at a time: what one site's page showed goes to no process that a
    // page of another site is likelier to get than a page of that one.
    if (drawn.site != site)
        drawn.fonts.clear();
    drawn.site = site;
    drawn.scale = std::clamp(scale, 1.0, 4.0);
    // A page process's word: the name of a font the web view makes, a size text is read at, and
    // a page's characters in it, each once.
    constexpr std::size_t kNameBytes = 64;
    constexpr std::size_t kCharacterBytes = 4 * kWarmCharacters;
    for (const auto& font : fonts) {
        const auto* name = fnd::member(font, "font");
        const auto* size = fnd::member(font, "size");
        const auto* characters = fnd::member(font, "characters");
        if (!name || !name->is_string() || name->get_ref<const std::string&>().size() > kNameBytes || !size
            || !size->is_number() || !(size->get<double>() >= 6 && size->get<double>() <= 32) || !characters
            || !characters->is_string() || characters->get_ref<const std::string&>().size() > kCharacterBytes)
            continue;
        auto& kept = drawn.fonts.get_ref<fnd::Value::array_t&>();
        std::erase_if(kept, [&](const fnd::Value& old) { return old["font"] == *name && old["size"] == *size; });
        drawn.fonts.push_back({{"font", *name}, {"size", *size}, {"characters", *characters}});
        if (drawn.fonts.size() > kWarmFonts)
            drawn.fonts.erase(drawn.fonts.begin());
    }
}

std::optional<fnd::Value> PageProcess::warmRequest()
{
    const auto& drawn = drawnFonts();
    if (drawn.fonts.empty())
        return std::nullopt;
    return fnd::Value{{"op", "warm"}, {"scale", drawn.scale}, {"fonts", drawn.fonts}};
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
        if (messageText(message, "op") == "decode")
            ++state_->decodesAsked;
        // Listed before it is sent, so that its reply finds it.
        state_->pending.push_back({id, std::move(onReply)});
    }
    Watchdog::heed();
    message["id"] = id;
    message["now"] = fnd::Clock::current().now();
    message["monotonic"] = fnd::Clock::current().monotonic();
    if (!state_->channel->send(message, fd)) {
        std::lock_guard lock(state_->mutex);
        std::erase_if(state_->pending, [id](const State::Pending& pending) { return pending.id == id; });
        state_->killLocked("its channel broke, or it read too little of it");
        return 0;
    }
    return id;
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
    // The watchdog ends a process past the bounds; this bound only holds where it cannot.
    const auto guard = std::chrono::steady_clock::now() + kRequestGuard + kHangTimeout;
    std::optional<fnd::Value> reply;
    {
        std::unique_lock lock(state_->mutex);
        while (!state_->reply && state_->cause.empty() && !state_->ended) {
            if (std::chrono::steady_clock::now() > guard)
                state_->killLocked("it did not answer within " + seconds(kRequestGuard) + ": hung");
            else
                state_->changed.wait_for(lock, kWatchInterval);
        }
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
