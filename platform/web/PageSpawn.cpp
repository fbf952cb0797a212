#include "platform/web/PageSpawn.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

extern char** environ;

namespace web {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Which of the client's children are held, and which zygotes it runs or ran. A hold and a reap
// of a process nobody holds are made under its lock, so that no stray's reap takes a process
// just held, and no process is held as it is reaped.
struct Children {
    std::mutex mutex;
    // Held by a pidfd and not yet reaped.
    std::set<pid_t> held;
    // Started by the client itself and not yet held: no stray, whatever it is named.
    std::set<pid_t> spawning;
    // The zygotes running, each with when it started (in the clock ticks /proc counts since boot).
    std::map<pid_t, unsigned long long> zygotes;
    // The groups of the zygotes started (each its own zygote's pid), kept while a process of one
    // may be left.
    std::set<pid_t> groups;
    // The names the zygotes started had (the program's file name, cut as the kernel cuts it, and
    // the name each had at its end): what their copies are named unless they rename themselves.
    std::set<std::string> names;
    // The clock tick (as /proc counts a start) just before the first zygote was started: what
    // started before it (a child the client inherited from the shell that became it) was made by
    // none of the page layer's and is never a stray, whatever it is named. One started within that
    // tick may be either, and is judged by the other rules.
    std::optional<unsigned long long> firstZygoteTick;
};

Children& children()
{
    static auto* kept = new Children;
    return *kept;
}

// REQUIRES: children().mutex held.
bool takeableLocked(pid_t pid)
{
    return pid > 1 && pid != ::getpid() && children().zygotes.count(pid) == 0;
}

// The fields of /proc/<pid>/stat a stray is known by; false when it cannot be read (the process
// is gone).
struct ProcessStat {
    std::string name;
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
    unsigned long long started = 0;
};

// The text of a small file of /proc, read whole through one descriptor: a look reads one for each
// child, and a stream's buffers and locale cost more than the read. Empty when it cannot be read.
std::string procFile(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char chunk[1024];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        text.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return text;
}

bool readStat(pid_t pid, ProcessStat& stat)
{
    const std::string line = procFile("/proc/" + std::to_string(pid) + "/stat");
    // The name may hold anything, ')' too: it ends at the line's last ')'.
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    long parent = 0;
    long group = 0;
    long session = 0;
    if (open == std::string::npos || close == std::string::npos || close < open
        || std::sscanf(line.c_str() + close + 1, " %c %ld %ld %ld %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
               &stat.state, &parent, &group, &session, &stat.started) != 5)
        return false;
    stat.name = line.substr(open + 1, close - open - 1);
    stat.parent = static_cast<pid_t>(parent);
    stat.group = static_cast<pid_t>(group);
    stat.session = static_cast<pid_t>(session);
    return true;
}

// What the SIGCHLD handler reads, each set before it is installed: lock-free atomics, which a
// handler may read.
using ChainedHandler = void (*)(int);
using ChainedAction = void (*)(int, siginfo_t*, void*);
std::atomic<int> childEndsFd{-1};
std::atomic<pid_t> childEndsOwner{0};
std::atomic<ChainedHandler> chainedHandler{nullptr};
std::atomic<ChainedAction> chainedAction{nullptr};

void noteChildEnded(int signal, siginfo_t* info, void* context)
{
    const int saved = errno;
    // A fork of the client's keeps the handler and the descriptor; what ends of its children is
    // not the client's to reap.
    if (::getpid() == childEndsOwner.load(std::memory_order_relaxed)) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto wrote = ::write(childEndsFd.load(std::memory_order_relaxed), &one, sizeof one);
    }
    if (const ChainedAction action = chainedAction.load(std::memory_order_relaxed))
        action(signal, info, context);
    else if (const ChainedHandler handler = chainedHandler.load(std::memory_order_relaxed))
        handler(signal);
    errno = saved;
}

// The eventfd a child's end is written to, its handler installed at the first call; -1 when it
// could not be. A handler rather than a signalfd: a signalfd hears SIGCHLD only while every thread
// blocks it, and threads the client does not start (a library's, a test's) would take it
// unheard. SA_RESTART, so that a child's end interrupts no other thread's call that can go on.
int childEndsEvent()
{
    static const int event = [] {
        struct sigaction previous{};
        if (::sigaction(SIGCHLD, nullptr, &previous) != 0)
            return -1;
        // Children ignored, or not kept once ended: the system reaps each, and leaves no zombie.
        if (((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) || (previous.sa_flags & SA_NOCLDWAIT) != 0)
            return -1;
        const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0)
            return -1;
        if ((previous.sa_flags & SA_SIGINFO) != 0)
            chainedAction = previous.sa_sigaction;
        else if (previous.sa_handler != SIG_DFL)
            chainedHandler = previous.sa_handler;
        childEndsFd = fd;
        childEndsOwner = ::getpid();
        struct sigaction handler{};
        handler.sa_sigaction = noteChildEnded;
        handler.sa_mask = previous.sa_mask;
        handler.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
        if (::sigaction(SIGCHLD, &handler, nullptr) != 0) {
            childEndsFd = -1;
            ::close(fd);
            return -1;
        }
        return fd;
    }();
    return event;
}

// The clock tick now, as /proc/<pid>/stat counts a process's start: clock ticks since boot.
unsigned long long tickNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    static const long perSecond = std::max(1L, ::sysconf(_SC_CLK_TCK));
    return static_cast<unsigned long long>(now.tv_sec) * static_cast<unsigned long long>(perSecond)
        + static_cast<unsigned long long>(now.tv_nsec) / (1000000000ULL / static_cast<unsigned long long>(perSecond));
}

// The name the kernel gives a process that starts `program`: its file name, cut to 15 bytes.
std::string startedName(const std::string& program)
{
    return std::filesystem::path(program).filename().string().substr(0, 15);
}

} // namespace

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
pid_t spawnPageProgram(const std::string& program, const std::vector<std::string>& options, const std::vector<int>& placed,
    bool zygote)
{
    std::vector<char*> arguments{const_cast<char*>(program.c_str())};
    for (const auto& option : options)
        arguments.push_back(const_cast<char*>(option.c_str()));
    arguments.push_back(nullptr);
    auto environment = pageEnvironment();
    if (zygote)
        environment.emplace_back("LD_BIND_NOW=1");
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
    // A group of its own, ended whole with it, and apart from the client's; but the client's
    // session, a zygote's too: where the kernel groups sessions for scheduling, pages in a session
    // of their own would share one least share of a busy machine, and wait seconds for it.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    int failed = 0;
    {
        // Known as the client's own from its first instruction: no look for strays takes it.
        std::lock_guard lock(children().mutex);
        if (zygote && !children().firstZygoteTick)
            children().firstZygoteTick = tickNow();
        failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments.data(), variables.data());
        if (failed == 0)
            children().spawning.insert(pid);
        if (failed == 0 && zygote)
            children().names.insert(startedName(program));
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        errno = failed;
    return failed == 0 ? pid : -1;
}

void abandonSpawn(pid_t pid)
{
    if (pid <= 0)
        return;
    {
        std::lock_guard lock(children().mutex);
        if (children().spawning.count(pid) == 0)
            return;
        // Started and not reaped (nothing else takes it): its number is still its own.
        ::kill(pid, SIGKILL);
    }
    ::waitpid(pid, nullptr, 0);
    std::lock_guard lock(children().mutex);
    children().spawning.erase(pid);
}

// pidfd_open and pidfd_send_signal are called through syscall(): the C library's header
// declares them without C linkage.

bool pidTakeable(pid_t pid)
{
    std::lock_guard lock(children().mutex);
    return takeableLocked(pid);
}

int holdChild(pid_t pid)
{
    std::lock_guard lock(children().mutex);
    if (!takeableLocked(pid) || children().held.count(pid) != 0)
        return -1;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return -1;
    // A wait that reaps nothing answers only for the client's own children: the number named a
    // child of the client's that was not yet reaped, and so could be no other process's.
    siginfo_t info{};
    if (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        ::close(pidfd);
        return -1;
    }
    ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    children().held.insert(pid);
    children().spawning.erase(pid);
    return pidfd;
}

void noteZygote(pid_t pid)
{
    std::lock_guard lock(children().mutex);
    // Held and unreaped: its /proc is its own.
    ProcessStat stat;
    children().zygotes[pid] = readStat(pid, stat) ? stat.started : 0;
    children().groups.insert(pid);
}

bool killHeldGroup(pid_t leader)
{
    std::lock_guard lock(children().mutex);
    if (!takeableLocked(leader) || children().held.count(leader) == 0)
        return false;
    return ::kill(-leader, SIGKILL) == 0;
}

bool killZygoteGroup(pid_t zygote)
{
    std::lock_guard lock(children().mutex);
    if (zygote <= 1 || zygote == ::getpid() || children().held.count(zygote) == 0 || children().zygotes.count(zygote) == 0)
        return false;
    return ::kill(-zygote, SIGKILL) == 0;
}

namespace {

struct ListHook {
    std::mutex mutex;
    std::function<void(pid_t)> hook;
};

ListHook& listHook()
{
    static auto* kept = new ListHook;
    return *kept;
}

bool numeric(const char* name)
{
    return *name != 0 && std::all_of(name, name + std::strlen(name), [](char c) { return c >= '0' && c <= '9'; });
}

// The client's children as its threads list them, in order: cheap, but a list may skip a child
// when another leaves it during the read (reaped, or handed to another thread as its own ends).
std::vector<pid_t> childrenListed()
{
    std::function<void(pid_t)> hook;
    {
        std::lock_guard lock(listHook().mutex);
        hook = listHook().hook;
    }
    std::vector<pid_t> pids;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return pids;
    while (const dirent* task = ::readdir(tasks)) {
        if (!numeric(task->d_name))
            continue;
        const std::string listed = procFile(std::string("/proc/self/task/") + task->d_name + "/children");
        const char* at = listed.c_str();
        for (char* end = nullptr;; at = end) {
            const long pid = std::strtol(at, &end, 10);
            if (end == at)
                break;
            pids.push_back(static_cast<pid_t>(pid));
        }
        if (hook)
            hook(static_cast<pid_t>(std::strtol(task->d_name, nullptr, 10)));
    }
    ::closedir(tasks);
    std::sort(pids.begin(), pids.end());
    return pids;
}

// Every process, to be sifted by its parent: dear, but none present throughout is missed.
std::vector<pid_t> everyProcess()
{
    std::vector<pid_t> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent* entry = ::readdir(proc)) {
        if (numeric(entry->d_name))
            pids.push_back(static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10)));
    }
    ::closedir(proc);
    return pids;
}

// The client's children, every one present throughout: its threads' lists, read again from
// `read` until two reads in a row agree. A read skips a child only when another leaves a list as
// it reads (reaped, or handed to another thread as its own ends), and the next read then differs:
// it lacks the one reaped, or finds the one skipped. A stray is always a child of the client's (a
// zygote's copies are made with CLONE_PARENT), so no other process need be read, however many the
// machine runs. Lists that still change after a few rounds are sifted from every process instead.
std::vector<pid_t> childrenAgreed(std::vector<pid_t> read)
{
    constexpr int kRounds = 16;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<pid_t> again = childrenListed();
        if (again == read)
            return again;
        read = std::move(again);
    }
    return everyProcess();
}

struct Stray {
    pid_t pid;
    ProcessStat stat;
};

// Of `pids`, the client's children: every one, for the lock's holder to sift.
std::vector<Stray> childrenAmong(const std::vector<pid_t>& pids)
{
    std::vector<Stray> found;
    const pid_t self = ::getpid();
    for (const pid_t pid : pids) {
        ProcessStat stat;
        if (readStat(pid, stat) && stat.parent == self)
            found.push_back({pid, std::move(stat)});
    }
    return found;
}

// The group of a zygote's that `stray` is in; 0 when none is.
pid_t zygoteGroupOf(const Stray& stray, const std::set<pid_t>& groups)
{
    return groups.count(stray.stat.group) != 0 ? stray.stat.group : 0;
}

std::atomic<std::size_t> looksMade{0};

struct ReadHook {
    std::mutex mutex;
    std::function<void()> hook;
};

ReadHook& readHook()
{
    static auto* kept = new ReadHook;
    return *kept;
}

// Whether `stat`, the facts of `pid`, a child of the client's that it neither holds nor started,
// make it a stray: started since the client's first zygote (an older child came with the client,
// as one a shell started before it became the client), not bearing the client's own name, as the
// client's own children (a test program's forks) do; a zygote's, by the group it stayed in; or, gone to a group or a session of
// its own (as a copy goes), by a zygote's name. REQUIRES: children().mutex held.
bool strayLocked(pid_t pid, const ProcessStat& stat, const std::set<pid_t>& groups, const std::string& self)
{
    const auto& first = children().firstZygoteTick;
    if (stat.name == self || !first || stat.started < *first)
        return false;
    const bool leads = stat.group == pid || stat.session == pid;
    return groups.count(stat.group) != 0 || (leads && children().names.count(stat.name) != 0);
}

// A look for strays: what nobody holds and a zygote made is reaped once ended, and ended once no
// answer can name it, or whatever may (`ending`: the client ends, each one killed then left open
// in `killed` for its end to be waited for). Whether it killed one.
bool lookForStrays(bool ending, std::vector<int>* killed)
{
    auto& kept = children();
    // One look at a time; the lock a hold takes is taken only to act on what the look found, so
    // that a hold on the main thread never waits on a read of every child's /proc.
    static std::mutex looking;
    std::lock_guard look(looking);
    std::set<pid_t> groups;
    std::set<pid_t> running;
    {
        std::lock_guard lock(kept.mutex);
        if (kept.groups.empty() && kept.names.empty())
            return false;
        groups = kept.groups;
        for (const auto& [zygote, started] : kept.zygotes)
            running.insert(zygote);
    }
    ++looksMade;
    std::vector<pid_t> listed = ending ? childrenAgreed(childrenListed()) : childrenListed();
    std::vector<Stray> strays = childrenAmong(listed);
    const auto groupsOf = [&](const std::vector<Stray>& found) {
        std::set<pid_t> left;
        for (const Stray& stray : found)
            left.insert(zygoteGroupOf(stray, groups));
        return left;
    };
    std::set<pid_t> groupsLeft = groupsOf(strays);
    // A group is forgotten only once every child is looked at (the lists read until they agree),
    // its zygote ended before the look: a single read may have hidden its last stray, which would
    // then be nobody's to reap. Once for each zygote ended, and one look settles every group
    // ended before it.
    bool everyLooked = ending;
    if (!everyLooked && std::any_of(groups.begin(), groups.end(), [&](pid_t group) {
            return running.count(group) == 0 && groupsLeft.count(group) == 0;
        })) {
        strays = childrenAmong(childrenAgreed(std::move(listed)));
        groupsLeft = groupsOf(strays);
        everyLooked = true;
    }
    std::string self = procFile("/proc/self/comm");
    if (!self.empty() && self.back() == '\n')
        self.pop_back();
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(readHook().mutex);
            hook = readHook().hook;
        }
        if (hook)
            hook();
    }
    bool lookAgain = false;
    std::lock_guard lock(kept.mutex);
    for (const Stray& read : strays) {
        // Held meanwhile, started by the client and not yet held, or not to be taken: its holder
        // reaps it. Sifted first by what the read saw, so that no other child's /proc is read
        // under the lock.
        if (kept.held.count(read.pid) != 0 || kept.spawning.count(read.pid) != 0 || !takeableLocked(read.pid)
            || !strayLocked(read.pid, read.stat, groups, self))
            continue;
        // Reaped since the read (by its holder, or by whoever else waits for the client's
        // children), its number may be another process's by now. Taken only while it names an
        // unreaped child of the client's, which nothing reaps but under this lock or through a
        // pidfd, and judged on that process's own facts, read again.
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, read.pid, 0));
        if (pidfd < 0)
            continue;
        siginfo_t info{};
        ProcessStat stat;
        if (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || !readStat(read.pid, stat)
            || !strayLocked(read.pid, stat, groups, self)) {
            ::close(pidfd);
            continue;
        }
        if (info.si_pid != 0) {
            siginfo_t reaped{};
            ::waitid(P_PIDFD, static_cast<id_t>(pidfd), &reaped, WEXITED | WNOHANG);
            ::close(pidfd);
            continue;
        }
        // Ended, its exit held by a tracer: reaped once it lets go.
        if (stat.state == 'Z') {
            ::close(pidfd);
            continue;
        }
        // Ended once no answer can name it: its zygote ended; or, known by its name alone, every
        // zygote running started after it (a zygote's child starts after it), or none runs.
        const pid_t group = groups.count(stat.group) != 0 ? stat.group : 0;
        const bool unnameable = ending
            || (group != 0 ? kept.zygotes.count(group) == 0
                           : std::all_of(kept.zygotes.begin(), kept.zygotes.end(),
                                 [&](const auto& zygote) { return zygote.second > stat.started; }));
        if (unnameable && ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0) {
            lookAgain = true;
            if (killed) {
                killed->push_back(pidfd);
                continue;
            }
        }
        ::close(pidfd);
    }
    std::erase_if(kept.groups, [&](pid_t group) {
        return everyLooked && groups.count(group) != 0 && running.count(group) == 0 && groupsLeft.count(group) == 0;
    });
    return lookAgain;
}

} // namespace

int childEndsDescriptor()
{
    const int event = childEndsEvent();
    return event < 0 ? -1 : ::fcntl(event, F_DUPFD_CLOEXEC, 0);
}

void setChildrenListRead(std::function<void(pid_t thread)> hook)
{
    std::lock_guard lock(listHook().mutex);
    listHook().hook = std::move(hook);
}

std::size_t strayLooksMade()
{
    return looksMade.load();
}

bool reapStrays()
{
    return lookForStrays(false, nullptr);
}

void endStrays(std::chrono::milliseconds bound)
{
    std::vector<int> killed;
    lookForStrays(true, &killed);
    const auto until = std::chrono::steady_clock::now() + bound;
    for (const int pidfd : killed) {
        pollfd ended{pidfd, POLLIN, 0};
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (::poll(&ended, 1, static_cast<int>(std::max<long long>(left, 0))) >= 0 || errno != EINTR)
                break;
        }
        // Its pidfd names it whoever holds its number: reaped under the lock, unless held since.
        siginfo_t info{};
        std::lock_guard lock(children().mutex);
        if (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0
            && children().held.count(info.si_pid) == 0) {
            siginfo_t reaped{};
            ::waitid(P_PIDFD, static_cast<id_t>(pidfd), &reaped, WEXITED | WNOHANG);
        }
        ::close(pidfd);
    }
}

void setStrayLookRead(std::function<void()> hook)
{
    std::lock_guard lock(readHook().mutex);
    readHook().hook = std::move(hook);
}

bool heldAlive(int pidfd)
{
    pollfd ended{pidfd, POLLIN, 0};
    return pidfd >= 0 && ::poll(&ended, 1, 0) == 0;
}

bool signalHeld(int pidfd, int signal)
{
    return pidfd >= 0 && ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

bool releaseHeldMemory(int pidfd)
{
#ifdef SYS_process_mrelease
    return pidfd >= 0 && ::syscall(SYS_process_mrelease, pidfd, 0) == 0;
#else
    (void)pidfd;
    return false;
#endif
}

bool awaitHeld(int pidfd, siginfo_t& info, bool keep)
{
    // Waited for without reaping, then reaped under the lock a hold takes, so that its number is
    // held until it is no longer its own.
    for (;;) {
        info = {};
        if (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOWAIT) == 0)
            break;
        if (errno != EINTR)
            return false;
    }
    if (keep)
        return true;
    std::lock_guard lock(children().mutex);
    // A zygote may have renamed itself: its copies made since have its name too.
    if (children().zygotes.count(info.si_pid) != 0) {
        ProcessStat stat;
        if (readStat(info.si_pid, stat))
            children().names.insert(stat.name);
    }
    siginfo_t reaped{};
    if (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &reaped, WEXITED | WNOHANG) != 0)
        return false;
    children().held.erase(info.si_pid);
    children().zygotes.erase(info.si_pid);
    return true;
}

std::string describeEnd(const siginfo_t& info)
{
    if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
        return std::string("it crashed (") + ::strsignal(info.si_status) + ")";
    if (info.si_code == CLD_EXITED)
        return "it exited with status " + std::to_string(info.si_status);
    return "it ended";
}

} // namespace web
