#include "platform/web/PageProcess.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/PageChannel.h"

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
    std::optional<fnd::Value> reply;
    bool ended = false;
    // Waited for: its pid may belong to another process now.
    bool reaped = false;
    // The client let it go: nobody hears of its end.
    bool closing = false;
    // A kill was asked and the end is not yet told.
    bool killing = false;
    std::string cause;
    std::thread reader;
    // The reader has done all it does: a join no longer waits on the process.
    bool readerDone = false;
    std::weak_ptr<PageProcess> owner;
    // The frame the client let go with the process, kept for another once this one is reaped.
    std::optional<PageProcess::Frame> frame;

    // REQUIRES: mutex held.
    void killLocked(const std::string& why)
    {
        if (reaped || ended)
            return;
        if (cause.empty())
            cause = why;
        killing = true;
        ::kill(pid, SIGKILL);
    }
};

namespace {

// Set as the watchdog is destroyed at exit; plain storage, so that it may be read after that.
std::atomic<bool> watchdogGone{false};

// Reads what every live page process holds resident and kills one past the bound; waits for the
// end of every process the client let go.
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
                if (!watchdog.thread_.joinable())
                    watchdog.thread_ = std::thread([&watchdog] { watchdog.run(); });
                return;
            }
        }
        state->reader.join();
    }

    void watch(std::weak_ptr<PageProcess::State> state)
    {
        std::lock_guard lock(mutex_);
        watched_.push_back(std::move(state));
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
            if (!state->reaped && (state->killing || state->channel->readable()))
                return true;
        }
        return readersInHand() > 0;
    }

    static std::atomic<int>& readersInHand()
    {
        static std::atomic<int> count{0};
        return count;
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

    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        for (auto& state : retired_)
            state->reader.join();
        watchdogGone = true;
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            wake_.wait_for(lock, PageProcess::kWatchInterval);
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
            for (const auto& weak : watched_) {
                auto state = weak.lock();
                if (!state)
                    continue;
                std::lock_guard stateLock(state->mutex);
                if (state->ended || state->reaped)
                    continue;
                if (residentOf(state->pid) > PageProcess::kResidentLimit)
                    state->killLocked("it held more than " + std::to_string(PageProcess::kResidentLimit >> 20) + " MB");
            }
        }
    }

public:
    static std::size_t residentOf(int pid)
    {
        std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
        std::size_t size = 0;
        std::size_t resident = 0;
        if (!(statm >> size >> resident))
            return 0;
        return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::weak_ptr<PageProcess::State>> watched_;
    std::vector<std::shared_ptr<PageProcess::State>> retired_;
    std::thread thread_;
    bool stopping_ = false;
};

// The processor time the process's main thread (the one that answers requests) has taken.
std::chrono::milliseconds workOf(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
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

std::shared_ptr<PageProcess>& spare()
{
    // Lives as long as the process: at exit the spare is killed by its own end of the channel.
    static auto* kept = new std::shared_ptr<PageProcess>;
    return *kept;
}

std::atomic<std::size_t>& frameBytesNoted()
{
    static std::atomic<std::size_t> bytes{0};
    return bytes;
}

// The frame of a page process that has ended, kept for the next: its memory is mapped in the
// client already, which a new frame's is not until the page's first screen is put on it.
class FramePool {
public:
    static FramePool& shared()
    {
        // Lives as long as the process: readers of ending processes hand frames in until the end.
        static auto* pool = new FramePool;
        return *pool;
    }

    // REQUIRES: no process has the frame mapped any more.
    void put(PageProcess::Frame frame)
    {
        std::lock_guard lock(mutex_);
        if (kept_)
            kept_->drop();
        kept_ = frame;
    }

    std::optional<PageProcess::Frame> take(std::size_t bytes)
    {
        std::lock_guard lock(mutex_);
        if (!kept_ || kept_->bytes < bytes || kept_->bytes > 2 * bytes)
            return std::nullopt;
        return std::exchange(kept_, std::nullopt);
    }

private:
    std::mutex mutex_;
    std::optional<PageProcess::Frame> kept_;
};

// Shared memory of `bytes` for a page to draw into: the last ended page's, cleared of what it
// drew, else new.
std::optional<PageProcess::Frame> makeFrame(std::size_t bytes)
{
    if (bytes == 0)
        return std::nullopt;
    if (auto kept = FramePool::shared().take(bytes)) {
        std::memset(kept->memory, 0, kept->bytes);
        return kept;
    }
    return PageProcess::Frame::make(bytes);
}

} // namespace

std::optional<PageProcess::Frame> PageProcess::Frame::make(std::size_t bytes)
{
    Frame frame;
    frame.fd = ::memfd_create("page-frame", MFD_CLOEXEC);
    if (frame.fd < 0)
        return std::nullopt;
    if (::ftruncate(frame.fd, static_cast<off_t>(bytes)) != 0) {
        ::close(frame.fd);
        return std::nullopt;
    }
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, frame.fd, 0);
    if (mapped == MAP_FAILED) {
        ::close(frame.fd);
        return std::nullopt;
    }
    frame.memory = mapped;
    frame.bytes = bytes;
    return frame;
}

void PageProcess::Frame::drop() const
{
    ::munmap(memory, bytes);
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
    auto taken = std::move(spare());
    spare() = nullptr;
    if (!taken || taken->ended())
        taken = start();
    // The next spare starts once the page just opened has had its time, so that the two do not
    // share the processor while the page is built and drawn.
    static auto* token = new std::shared_ptr<int>;
    *token = std::make_shared<int>(0);
    fnd::RunLoop::main().performAfter(kSpareDelaySeconds, *token, [] {
        if (!spare() || spare()->ended())
            spare() = start();
    });
    return taken;
}

bool PageProcess::warmSpare()
{
    if (!spare() || spare()->ended())
        spare() = start();
    return spare() && spare()->request({{"op", "ping"}}).has_value();
}

std::shared_ptr<PageProcess> PageProcess::start()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return nullptr;
    const std::string program = programPath();
    auto frame = makeFrame(frameBytesNoted());
    const std::string frameArgument = "--frame=" + std::to_string(frame ? 4 : -1);
    const std::string parent = "--parent=" + std::to_string(::getpid());
    const std::string addressSpace = "--address-space=" + std::to_string(kLimitsAddressSpace ? kAddressSpaceLimit : 0);
    std::vector<char*> arguments{const_cast<char*>(program.c_str()), const_cast<char*>("--channel=3"),
        const_cast<char*>(parent.c_str()), const_cast<char*>(addressSpace.c_str()), const_cast<char*>(frameArgument.c_str()), nullptr};
    auto environment = pageEnvironment();
    std::vector<char*> variables;
    for (auto& variable : environment)
        variables.push_back(variable.data());
    variables.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    if (frame)
        posix_spawn_file_actions_adddup2(&actions, frame->fd, 4);
    // Nothing else of the client's: neither its database, nor its sockets, nor its files.
    posix_spawn_file_actions_addclosefrom_np(&actions, frame ? 5 : 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        if (frame)
            FramePool::shared().put(*frame);
        std::cerr << "jobclient: the page program " << program << " could not be started\n";
        return nullptr;
    }

    std::shared_ptr<PageProcess> process(new PageProcess);
    process->pid_ = pid;
    process->frame_ = std::move(frame);
    process->state_ = std::make_shared<State>();
    State& state = *process->state_;
    state.pid = pid;
    state.channel = std::make_unique<PageChannel>(ends[0], PageChannel::Limits::fromPage());
    state.owner = process;
    // Sent before the reader starts, and answered by nothing.
    if (auto warm = warmRequest())
        state.channel->send(*warm);
    state.reader = std::thread([state = process->state_] {
        // What is read is counted as in hand from before it leaves the socket until it is posted,
        // so that a look at the socket, then at the readers, never misses it.
        auto& inHand = Watchdog::readersInHand();
        for (;;) {
            state->channel->waitReadable();
            ++inHand;
            auto message = state->channel->receive();
            if (!message)
                break;
            if (message->fd >= 0)
                ::close(message->fd);
            if (message->value.is_object() && message->value.contains("reply")) {
                std::lock_guard lock(state->mutex);
                state->reply = std::move(message->value);
                state->changed.notify_all();
            } else {
                fnd::RunLoop::main().post([weak = state->owner, event = std::move(message->value)] {
                    auto process = weak.lock();
                    if (process && !process->ended() && process->onEvent)
                        process->onEvent(event);
                });
            }
            --inHand;
        }
        // Its end of the channel closed: it is ending, or ended. Waited for without reaping, so
        // that its pid is never some other process's while a kill may still aim at it.
        siginfo_t info{};
        for (int tries = 0; tries < 100; ++tries) {
            info = {};
            if (::waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        int status = 0;
        std::optional<Frame> frame;
        {
            std::lock_guard lock(state->mutex);
            if (info.si_pid == 0)
                state->killLocked("it closed its channel");
            ::waitpid(state->pid, &status, 0);
            state->reaped = true;
            frame = std::exchange(state->frame, std::nullopt);
            state->ended = true;
            if (state->cause.empty())
                state->cause = describeEnd(status);
            state->changed.notify_all();
        }
        if (frame)
            FramePool::shared().put(*frame);
        fnd::RunLoop::main().post([weak = state->owner, state] {
            auto process = weak.lock();
            bool closing = false;
            std::string cause;
            {
                std::lock_guard lock(state->mutex);
                closing = state->closing;
                cause = state->cause;
            }
            if (process && !closing && process->onEnded)
                process->onEnded(cause);
        });
        {
            std::lock_guard lock(state->mutex);
            state->killing = false;
            state->readerDone = true;
        }
        --inHand;
    });
    Watchdog::shared().watch(process->state_);
    return process;
}

PageProcess::~PageProcess()
{
    if (!state_)
        return;
    {
        std::lock_guard lock(state_->mutex);
        state_->closing = true;
        state_->killLocked("the client let it go");
        // The frame is kept once no process maps it: now if the process is reaped, else by the
        // reader as it reaps it.
        if (frame_ && !state_->reaped)
            state_->frame = std::exchange(frame_, std::nullopt);
    }
    state_->channel->shutDown();
    if (frame_)
        FramePool::shared().put(*frame_);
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

std::optional<fnd::Value> PageProcess::request(fnd::Value message, int fd)
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->ended)
            return std::nullopt;
        state_->reply.reset();
    }
    message["now"] = fnd::Clock::current().now();
    message["monotonic"] = fnd::Clock::current().monotonic();
    if (!state_->channel->send(message, fd)) {
        kill("its channel broke");
        return std::nullopt;
    }
    const auto guard = std::chrono::steady_clock::now() + kRequestGuard;
    // Read only once a request has taken a while, so that the quick ones cost no read of /proc:
    // what the process worked before then is at most that while, which the deadline then gives
    // it on top.
    std::optional<std::chrono::milliseconds> worked;
    std::unique_lock lock(state_->mutex);
    for (;;) {
        const bool answered = state_->changed.wait_for(lock, kWatchInterval, [&] { return state_->reply || state_->ended; });
        if (state_->reply) {
            auto reply = std::move(*state_->reply);
            state_->reply.reset();
            return reply;
        }
        if (answered)
            return std::nullopt;
        if (!worked) {
            worked = workOf(pid_);
            continue;
        }
        if (workOf(pid_) - *worked > kRequestDeadline) {
            state_->killLocked("it worked on one request for more than " + std::to_string(kRequestDeadline.count() / 1000) + " s");
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() > guard) {
            state_->killLocked("it did not answer within " + std::to_string(kRequestGuard.count() / 1000) + " s");
            return std::nullopt;
        }
    }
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
    if (ended())
        return 0;
    return Watchdog::residentOf(pid_);
}

} // namespace web
