#include "app/AppDelegate.h"
#include "platform/foundation/FileManager.h"
#include "platform/web/PageProcess.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_THREAD__)
constexpr bool kSlowEnd = true;
#else
constexpr bool kSlowEnd = false;
#endif

struct Facts {
    std::string name;
    char state = 0;
    int parent = 0;
    int session = 0;
};

std::optional<Facts> factsOf(int pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    Facts facts;
    int group = 0;
    if (open == std::string::npos || close == std::string::npos
        || std::sscanf(stat.c_str() + close + 1, " %c %d %d %d", &facts.state, &facts.parent, &group, &facts.session) != 4)
        return std::nullopt;
    facts.name = stat.substr(open + 1, close - open - 1);
    return facts;
}

// Every process whose parent is `parent`, sifted over /proc by the parent each one names.
std::vector<int> childrenOf(int parent)
{
    std::vector<int> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (const auto facts = factsOf(std::stoi(name)); facts && facts->parent == parent)
            children.push_back(std::stoi(name));
    }
    return children;
}

int pidfdOpen(int pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool sendThrough(int pidfd, int signal)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

bool heldEnded(int pidfd)
{
    pollfd ended { pidfd, POLLIN, 0 };
    return ::poll(&ended, 1, 0) == 1;
}

// A copy of the program whose page program is the stand-in zygote: the program takes the page
// program beside itself, and its package from the folder beside it.
std::filesystem::path programWithStandInZygote()
{
    const auto folder = testing_support::tempDir() / "bin";
    std::filesystem::create_directories(folder);
    const std::filesystem::path built = JOBCLIENT_PROGRAM;
    const auto program = folder / "jobclient";
    std::error_code error;
    std::filesystem::create_hard_link(built, program, error);
    if (error)
        std::filesystem::copy_file(built, program, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_symlink(built.parent_path() / "resources", folder / "resources");
    std::filesystem::create_symlink(JOBCLIENT_ZYGOTE_STAND_IN, folder / "jobclient-page");
    return program;
}

// The program run as the test's child, held by a pidfd taken while it is an unreaped child of
// the test's: it is signalled and waited for through that alone.
class ClientRun {
public:
    // `inherited`: a program the shell that becomes the client starts first, in a session of its
    // own, with the argument 600: a child the client inherits, older than anything it starts.
    ClientRun(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::filesystem::path& output, const std::optional<std::filesystem::path>& inherited = std::nullopt)
    {
        int input[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<std::string> words { program.string() };
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::string started = program.string();
        if (inherited) {
            started = "/bin/sh";
            words.insert(words.begin(), { started, "-c", "setsid \"$0\" 600 & exec \"$@\"", inherited->string() });
        }
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // A page program named in the environment would be started for each page, without the
        // zygote.
        std::vector<char*> environment;
        for (char** each = environ; *each; ++each) {
            if (!std::string_view(*each).starts_with("JOBCLIENT_PAGE_PROGRAM="))
                environment.push_back(*each);
        }
        environment.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, started.c_str(), &actions, nullptr, argv.data(), environment.data()) == 0) {
            pid_ = pid;
            pidfd_ = pidfdOpen(pid);
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        input_ = input[1];
    }

    ~ClientRun()
    {
        if (input_ >= 0)
            ::close(input_);
        if (pidfd_ >= 0 && !status_) {
            sendThrough(pidfd_, SIGKILL);
            siginfo_t info {};
            ::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED);
        }
        if (pidfd_ >= 0)
            ::close(pidfd_);
    }

    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;

    bool started() const { return pidfd_ >= 0; }
    int pid() const { return pid_; }

    void send(const std::string& lines)
    {
        const auto written = ::write(input_, lines.data(), lines.size());
        ASSERT_EQ(written, static_cast<ssize_t>(lines.size()));
    }
    bool signal(int number) { return sendThrough(pidfd_, number); }

    // The exit status once it ended within `seconds` (minus the signal that killed it, so that a
    // kill is not taken for an exit with 128 + the signal); nothing while it still runs.
    std::optional<int> waitForEnd(double seconds)
    {
        pollfd ended { pidfd_, POLLIN, 0 };
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (!status_ && Clock::now() < until) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            if (::poll(&ended, 1, static_cast<int>(std::max<long long>(left, 0))) != 1)
                continue;
            siginfo_t info {};
            if (::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED) == 0)
                status_ = info.si_code == CLD_EXITED ? info.si_status : -info.si_status;
        }
        return status_;
    }

private:
    int pid_ = -1;
    int pidfd_ = -1;
    int input_ = -1;
    std::optional<int> status_;
};

// What the client's end leaves comes to the test, not to the system's first process: whatever
// outlives the client unreaped is seen as the test's child. The test's own setting is put back.
class OrphansComeHere {
public:
    OrphansComeHere()
    {
        ::prctl(PR_GET_CHILD_SUBREAPER, &before_);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~OrphansComeHere() { ::prctl(PR_SET_CHILD_SUBREAPER, before_); }
    OrphansComeHere(const OrphansComeHere&) = delete;
    OrphansComeHere& operator=(const OrphansComeHere&) = delete;

private:
    int before_ = 0;
};

// Whether `pid` lives and no SIGKILL was sent to it before this: a kill sent first is still
// pending, or has begun its end (the kernel's PF_EXITING), or has ended it.
bool livesUnkilled(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    constexpr unsigned long long kKill = 1ULL << (SIGKILL - 1);
    bool read = false;
    for (std::string line; std::getline(status, line);) {
        for (const char* key : { "SigPnd:", "ShdPnd:" }) {
            if (line.starts_with(key) && (std::stoull(line.substr(std::strlen(key)), nullptr, 16) & kKill) != 0)
                return false;
        }
        if (line.starts_with("State:")) {
            read = true;
            if (line.find('Z') != std::string::npos || line.find('X') != std::string::npos)
                return false;
        }
    }
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    const auto close = stat.rfind(')');
    unsigned long flags = 0;
    constexpr unsigned long kExiting = 0x4;
    return read && close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %lu", &flags) == 1
        && (flags & kExiting) == 0;
}

// The client's children as the end comes, each held by a pidfd taken while it is the client's
// child: what the page layer made (the zygote, its page processes and what they left). Every one
// is killed through its pidfd at the row's end, once the client has ended, and reaped when it came
// to the test.
class ClientsChildren {
public:
    // `apart`: held and killed at the row's end, but no part of what the end must end.
    explicit ClientsChildren(int client, const std::set<int>& apart = {})
    {
        for (const int pid : childrenOf(client)) {
            const int pidfd = pidfdOpen(pid);
            // Its number may have been another's by the time it was opened: kept only while the
            // process it names is still the client's child.
            const auto facts = factsOf(pid);
            if (pidfd >= 0 && facts && facts->parent == client)
                held_.emplace(pid, Held { pidfd, facts->name, apart.count(pid) != 0 });
            else if (pidfd >= 0)
                ::close(pidfd);
        }
    }

    ~ClientsChildren()
    {
        for (const auto& [pid, held] : held_) {
            sendThrough(held.pidfd, SIGKILL);
            // Reaped once it came to the test; another's child is let be.
            siginfo_t info {};
            ::waitid(P_PIDFD, static_cast<id_t>(held.pidfd), &info, WEXITED);
            ::close(held.pidfd);
        }
    }

    ClientsChildren(const ClientsChildren&) = delete;
    ClientsChildren& operator=(const ClientsChildren&) = delete;

    std::size_t count() const
    {
        return static_cast<std::size_t>(std::count_if(held_.begin(), held_.end(), [](const auto& each) { return !each.second.apart; }));
    }

    // Those still alive and never killed once each has had `seconds` to end: what the client's
    // end left. One killed ends whenever its last thread next runs: a thread at the least
    // priority may not on a machine kept busy, and its memory went back as it was killed.
    std::string leftAfter(double seconds) const
    {
        const auto left = [](int pid, const Held& held) { return !held.apart && !heldEnded(held.pidfd) && livesUnkilled(pid); };
        testing_support::runUntil([&] {
            return std::none_of(held_.begin(), held_.end(), [&](const auto& each) { return left(each.first, each.second); });
        }, seconds);
        std::string told;
        for (const auto& [pid, held] : held_) {
            // One that ended only after the client did comes here unreaped, as it would to init,
            // which reaps it: what is left is what still runs.
            if (left(pid, held))
                told += std::to_string(pid) + " (" + held.name + ") alive; ";
        }
        return told;
    }

private:
    struct Held {
        int pidfd;
        std::string name;
        bool apart;
    };
    std::map<int, Held> held_;
};

// The client's children bearing the page program's name that lead a session of their own and
// live, but `apart`: what the stand-in zygote's page processes left.
std::size_t livingStrays(int client, int apart)
{
    std::size_t count = 0;
    for (const int pid : childrenOf(client)) {
        const auto facts = factsOf(pid);
        count += pid != apart && facts && facts->name == "jobclient-page" && facts->session == pid && facts->state != 'Z';
    }
    return count;
}

// The child of `client`'s whose program is `path`; 0 when it has none.
int childRunning(int client, const std::filesystem::path& path)
{
    for (const int pid : childrenOf(client)) {
        std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
        std::string first;
        std::getline(cmdline, first, '\0');
        if (first == path.string())
            return pid;
    }
    return 0;
}

// A line of /proc/<pid>/status (the part after its key), empty when it has none.
std::string statusLine(int pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key + ":", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

// Whether `signal` sent to the process `pid` waits still for a thread to take it.
bool signalPending(int pid, int signal)
{
    const auto pending = statusLine(pid, "ShdPnd");
    return !pending.empty() && ((std::stoull(pending, nullptr, 16) >> (signal - 1)) & 1) != 0;
}

// Whether the main thread of `pid` is asleep in a wait on a condition (a futex), as the start-up
// hold sleeps until its end or its cut.
bool mainThreadWaitsOnACondition(int pid)
{
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/syscall");
    std::string number;
    syscall >> number;
    return number == std::to_string(SYS_futex);
}

std::string outputOf(const std::filesystem::path& output)
{
    return fnd::FileManager::defaultManager().textContents(output).value_or("");
}

} // namespace

// SIGINT (a terminal's Ctrl-C), SIGTERM and SIGHUP (a closed terminal) end the client as `quit`
// does, in every mode and whatever it is doing: at rest with its input open, inside a command
// that waits, in a script. Its end ends what the page layer made, wherever it went: with a zygote
// whose page processes leave children of the client's in sessions of their own, living on, none
// of the client's children outlives it, alive or unreaped. The status tells the signal, as a
// shell tells it. SIGTERM again is taken and changes nothing; Ctrl-C again ends it at once. A
// main thread held by what the client does not control (its script read from a pipe that stays
// silent) holds the end no longer than the stop's bound, and a stop in the start-up hold ends the
// hold at once.
TEST(StopSignals, EndTheClientAsQuitDoesLeavingNothingThePageLayerMade)
{
    testing_support::useSystemClock();
    loopback::LoopbackService pages("");
    pages.onAnyOther([](const loopback::ReceivedRequest&) {
        return loopback::Reply::raw("<html><body><h1>Page</h1><p>opened</p></body></html>", "text/html");
    });
    ASSERT_TRUE(pages.start());
    const auto program = programWithStandInZygote();
    // Each page process the zygote forks leaves two (a zygote prepared ahead at the lowest
    // priority may serve only the first request on a busy machine).
    // Not const: a build that forks no zygote waits for none, and a constant 0 would make the
    // wait's comparison one the compiler rejects as always true.
    std::size_t strays = web::PageProcess::kForksFromZygote ? 2 : 0;
    const std::string opening = "open tovanapp://videospeech?param=" + pages.baseURL() + "/page.html\nwait idle\nexpect opened\necho ready\n";

    // A program named as the page program, of the client's inheriting (the shell that became the
    // client started it, in a session of its own): no page layer's, whatever its name.
    const auto inheritedFolder = testing_support::tempDir() / "inherited";
    std::filesystem::create_directories(inheritedFolder);
    const auto inheritedProgram = inheritedFolder / "jobclient-page";
    std::filesystem::create_symlink("/bin/sleep", inheritedProgram);

    enum class Input { AtRest, InsideAWait, ScriptInsideAWait, ScriptFromASilentPipe, InTheStartUpHold };
    const struct {
        const char* name;
        Input input;
        bool live;
        int signal; // 0: `quit`
        int times = 1;
        bool inherits = false;
    } cases[] = {
        { "quit at rest", Input::AtRest, false, 0 },
        { "quit at rest, beside a child it inherited named as its page program", Input::AtRest, false, 0, 1, true },
        { "SIGTERM at rest", Input::AtRest, false, SIGTERM },
        { "SIGINT at rest, live", Input::AtRest, true, SIGINT },
        { "SIGHUP at rest", Input::AtRest, false, SIGHUP },
        { "SIGHUP at rest, live", Input::AtRest, true, SIGHUP },
        { "SIGINT inside a wait", Input::InsideAWait, false, SIGINT },
        { "SIGTERM inside a script's wait-for, live", Input::ScriptInsideAWait, true, SIGTERM },
        { "SIGHUP inside a script's wait", Input::ScriptInsideAWait, false, SIGHUP },
        { "SIGTERM while its script is read from a pipe that stays silent", Input::ScriptFromASilentPipe, false, SIGTERM },
        // Held, it is surely still ending when the second comes.
        { "SIGTERM twice while its script is read from a silent pipe: the second changes nothing",
          Input::ScriptFromASilentPipe, false, SIGTERM, 2 },
        { "SIGINT twice while its script is read from a silent pipe: the second ends it at once",
          Input::ScriptFromASilentPipe, false, SIGINT, 2 },
        { "SIGINT in the start-up hold", Input::InTheStartUpHold, false, SIGINT },
        { "SIGTERM in the start-up hold, live", Input::InTheStartUpHold, true, SIGTERM },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = testing_support::tempDir() / "stop";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const auto output = dir / "output.txt";
        const bool held = c.input == Input::InTheStartUpHold;
        // Port 1 of the loopback address is never served here: the service is never reached.
        std::vector<std::string> arguments { "--fresh", "--home", (dir / "home").string(), "--service",
                                             "http://127.0.0.1:1", "--web", "http://127.0.0.1:1" };
        if (!held)
            arguments.insert(arguments.begin(), "--no-launch-hold");
        if (c.live)
            arguments.insert(arguments.end(), { "--live", "0" });
        if (c.input == Input::ScriptInsideAWait) {
            std::ofstream(dir / "script.jcs") << opening << "wait-for a text no screen shows\n";
            arguments.insert(arguments.end(), { "--script", (dir / "script.jcs").string() });
        }
        // A pipe the test keeps open and writes no more to: the client's main thread reads its
        // next line and waits on it.
        int silentPipe = -1;
        if (c.input == Input::ScriptFromASilentPipe) {
            const auto path = dir / "script.pipe";
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            silentPipe = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(silentPipe, 0);
            ASSERT_EQ(::write(silentPipe, opening.data(), opening.size()), static_cast<ssize_t>(opening.size()));
            arguments.insert(arguments.end(), { "--script", path.string() });
        }
        const OrphansComeHere orphans;
        // Let go after the client, so that what it left has come to the test.
        std::optional<ClientsChildren> made;
        ClientRun client(program, arguments, output, c.inherits ? std::optional(inheritedProgram) : std::nullopt);
        ASSERT_TRUE(client.started());
        // Made before the client's program started.
        int inherited = 0;
        if (c.inherits) {
            ASSERT_TRUE(testing_support::runUntil([&] { return (inherited = childRunning(client.pid(), inheritedProgram)) > 0; }, 60));
        }
        if (c.input == Input::AtRest)
            client.send(opening);
        else if (c.input == Input::InsideAWait)
            client.send(opening + "wait 600\n");
        if (held) {
            // Signalled once its main thread has slept on the hold for a tenth of a second: nothing
            // before the hold sleeps that long.
            std::optional<Clock::time_point> asleepSince;
            ASSERT_TRUE(testing_support::runUntil([&] {
                if (!mainThreadWaitsOnACondition(client.pid()))
                    asleepSince.reset();
                else if (!asleepSince)
                    asleepSince = Clock::now();
                return asleepSince && Clock::now() - *asleepSince >= std::chrono::milliseconds(100);
            }, 120)) << "the start-up hold never began: " << outputOf(output);
        } else {
            ASSERT_TRUE(testing_support::runUntil(
                [&] { return outputOf(output).find("ready\n") != std::string::npos && livingStrays(client.pid(), inherited) >= strays; }, 120))
                << livingStrays(client.pid(), inherited) << " strays; " << outputOf(output);
        }

        made.emplace(client.pid(), std::set<int> { inherited });
        if (c.inherits) {
            EXPECT_TRUE(livesUnkilled(inherited)) << "a child the client inherited was killed as its pages were shown";
        }
        if (!held) {
            ASSERT_GE(made->count(), strays + 1) << "no zygote or page process runs";
        }
        const auto signalledAt = Clock::now();
        if (c.signal == 0)
            client.send("quit\n");
        for (int time = 0; time < c.times && c.signal != 0; ++time) {
            // The next only once a thread took this one: two pending at once are one.
            ASSERT_TRUE(client.signal(c.signal));
            ASSERT_TRUE(testing_support::runUntil([&] { return !signalPending(client.pid(), c.signal); }, 60));
        }
        // The guard only bounds a failure: the end waits on nothing outside, and a held main
        // thread holds it no longer than the stop's bound.
        const auto status = client.waitForEnd(60);
        const double took = std::chrono::duration<double>(Clock::now() - signalledAt).count();
        if (silentPipe >= 0)
            ::close(silentPipe);
        ASSERT_TRUE(status) << "the client did not end: " << outputOf(output);
        const bool atOnce = c.signal == SIGINT && c.times > 1;
        EXPECT_EQ(*status, c.signal == 0 ? 0 : atOnce ? -SIGINT : 128 + c.signal) << outputOf(output);
        // Ctrl-C again leaves the end undone, what the page layer made included.
        if (!atOnce) {
            EXPECT_EQ(made->leftAfter(10), "") << "of the " << made->count() << " children of the client's at its end";
        }
        if (c.inherits) {
            EXPECT_TRUE(livesUnkilled(inherited)) << "a child the client inherited was killed at its end";
        }
        EXPECT_EQ(outputOf(output).find("background work did not finish"), std::string::npos) << outputOf(output);
        if (c.input == Input::ScriptFromASilentPipe && !atOnce) {
            EXPECT_NE(outputOf(output).find("ended without the rest of its end"), std::string::npos) << outputOf(output);
        }
        // The hold ended at once, and the end ran as quit's, well before the hold's own end. Its
        // end may run past the stop's bound (on a loaded machine; under ThreadSanitizer, whose end
        // waits for the start's background work, always), which then says the end was under way:
        // the main thread was never held in the hold.
        if (held) {
            EXPECT_EQ(outputOf(output).find("its main thread is held"), std::string::npos) << outputOf(output);
            EXPECT_LT(took, AppDelegate::kLaunchHoldSeconds - (kSlowEnd ? 0 : 1)) << "seconds from the signal to the end";
        }
    }
}
