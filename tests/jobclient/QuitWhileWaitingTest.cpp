#include "account/UserLoginViewController.h"
#include "home/MainViewController.h"
#include "platform/foundation/FileManager.h"
#include "service/ProtocolBase.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The built program, fed its commands through standard input as a person at a terminal would.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& arguments, const std::filesystem::path& output)
    {
        int input[2];
        if (::pipe(input) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv;
        std::string program = JOBCLIENT_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (auto& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        input_ = input[1];
    }

    ~RunningProgram()
    {
        if (input_ >= 0)
            ::close(input_);
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }

    // The end of the program's input, as at the end of a file or a closed pipe.
    void closeInput()
    {
        if (input_ >= 0)
            ::close(input_);
        input_ = -1;
    }

    void signal(int number) { ::kill(pid_, number); }

    pid_t pid() const { return pid_; }

    void send(const std::string& lines)
    {
        auto written = ::write(input_, lines.data(), lines.size());
        ASSERT_EQ(written, static_cast<ssize_t>(lines.size()));
    }

    // The exit status once the program ended within `seconds` (minus the signal that killed it,
    // so that a kill is not taken for an exit with 128 + the signal); nothing while it still runs.
    // `atEnd`: its main thread's counts as it ended, read before it is reaped.
    std::optional<int> waitForExit(double seconds, testing_support::ThreadTimes* atEnd = nullptr)
    {
        auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (!status_ && Clock::now() < deadline) {
            siginfo_t ended {};
            if (::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid_) {
                if (atEnd)
                    *atEnd = testing_support::threadTimes(pid_);
                int status = 0;
                ::waitpid(pid_, &status, 0);
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::optional<int> status_;
};

TEST(QuitWhileWaiting, TheProgramEndsAtOnceWhileTheSignInWaitsForAReplyThatNeverComes)
{
    testing_support::useSystemClock();
    std::mutex mutex;
    std::condition_variable arrived;
    bool asked = false;
    loopback::LoopbackService service{testing_support::kTestCipherKey};
    // Held until the service stops, long after the program should have gone.
    service.on("/user/login", [&](const loopback::ReceivedRequest&) {
        {
            std::lock_guard lock(mutex);
            asked = true;
        }
        arrived.notify_all();
        return loopback::Reply::success({{"userId", "1"}}).after(3600);
    });
    ASSERT_TRUE(service.start());
    ::setenv("JOBCLIENT_CIPHER_KEY", testing_support::kTestCipherKey, 1);

    const auto dir = testing_support::tempDir();
    RunningProgram program({"--no-launch-hold", "--fresh", "--home", (dir / "home").string(), "--service",
                               service.baseURL(), "--web", service.baseURL()},
        dir / "output.txt");
    ASSERT_TRUE(program.started());
    const auto field = [](int tag) { return "tap #" + std::to_string(tag) + "\n"; };
    program.send("swipe left\nswipe left\ntap 160,300\ntab 3\n" + field(UserLoginViewController::kAccountFieldTag)
                 + "type 13800138000\n" + field(UserLoginViewController::kPasswordFieldTag) + "type demo2015\ntap 登录\n");
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(60), [&] { return asked; }))
            << "the sign-in never reached the service";
    }

    program.send("quit\n");
    const auto quitAt = Clock::now();
    // Anything up to the sign-in's own time-out could be the program waiting for the reply;
    // ending well inside it shows that it did not.
    auto status = program.waitForExit(60);
    const double took = std::chrono::duration<double>(Clock::now() - quitAt).count();
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_EQ(*status, 0) << fnd::FileManager::defaultManager().textContents(dir / "output.txt").value_or("");
    EXPECT_LT(took, ProtocolBase::kPostTimeOutSeconds / 2) << "the exit waited for the service";
    service.stop();
    ::unsetenv("JOBCLIENT_CIPHER_KEY");
}

// Where the program has printed `text`, waited for through `seconds` of real time.
bool printed(const std::filesystem::path& output, const std::string& text, double seconds)
{
    return testing_support::runUntil(
        [&] { return fnd::FileManager::defaultManager().textContents(output).value_or("").find(text) != std::string::npos; },
        seconds);
}

// What process `pid` has spent of the processor, every thread of it (a thread that spins at rest,
// whichever it is, is no rest), and how often its main thread has given the processor up of its
// own accord (each sleep that ended, each wake of a poll), so far.
struct ThreadUse {
    double processorSeconds = 0;
    long sleeps = -1;
};

ThreadUse programUse(pid_t pid)
{
    ThreadUse use;
    // Its process's status tells the thread that leads it, which is the main thread.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0)
            use.sleeps = std::stol(line.substr(key.size()));
    }
    // The process's own stat counts all its threads, those ended too.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // After the name in parentheses: the state, ten fields, then the user and system ticks.
    const auto nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return use;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string skipped;
    for (int field = 0; field < 11; ++field)
        fields >> skipped;
    long user = 0;
    long system = 0;
    fields >> user >> system;
    use.processorSeconds = static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return use;
}

// The input is read as it comes, on a thread of its own, while the program rests between
// commands: every line is taken in order, whatever the writes that carry it, a last line
// without its newline included, and the end of the input (or a stop signal, live or not)
// ends the program. At rest with its input open, the main thread sleeps: over two seconds it
// wakes a few times at most and spends little of the processor, where a poll of its
// input would wake it a hundred times and a spin until its next timer would keep it on the
// processor; and a stop signal wakes it at once, not at its next timer.
TEST(ProgramInput, EveryLineIsTakenInOrderAndTheProgramEndsWhereItsInputEnds)
{
    testing_support::useSystemClock();
    std::string many;
    std::string manyPrinted;
    for (int index = 0; index < 600; ++index) {
        many += "echo line " + std::to_string(index) + "\n";
        manyPrinted += "line " + std::to_string(index) + "\n";
    }
    // Each write waits until the program has printed the text that goes with it, so that the
    // program has read what came before and rests waiting for more.
    struct Write {
        std::string text;
        std::string thenPrinted;
    };
    const struct {
        const char* name;
        bool live;
        std::vector<Write> writes;
        std::string output;
        int stopSignal = 0;
        bool rests = false;
    } cases[] = {
        { "a live run: a command, then the end", true, { { "echo hi\n", "" } }, "\nhi\n" },
        { "a live run: nothing at all", true, {}, "" },
        { "lines cut across writes, the last without its newline", false,
          { { "echo o", "" }, { "ne\necho two\nech", "one\ntwo\n" }, { "o three", "" } }, "one\ntwo\nthree\n" },
        { "a live run: lines cut across writes", true, { { "echo o", "" }, { "ne\necho t", "one\n" }, { "wo\n", "" } },
          "one\ntwo\n" },
        { "more lines than one read takes", false, { { many, "" } }, manyPrinted },
        { "a live run stopped by a signal while it rests", true, { { "wait idle\necho ready\n", "ready\n" } }, "ready\n", SIGTERM,
          true },
        { "a run stopped by a closed terminal while it rests", false, { { "wait idle\necho ready\n", "ready\n" } }, "ready\n",
          SIGHUP, true },
        { "a run resting with its input open", false, { { "wait idle\necho ready\n", "ready\n" } }, "ready\n", 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = testing_support::tempDir() / "input";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const auto output = dir / "output.txt";
        // Port 1 of the loopback address is never served here: nothing goes out.
        std::vector<std::string> arguments { "--no-launch-hold", "--fresh", "--home", (dir / "home").string(), "--service",
                                             "http://127.0.0.1:1", "--web", "http://127.0.0.1:1" };
        if (c.live)
            arguments.insert(arguments.end(), { "--live", "0" });
        RunningProgram program(arguments, output);
        ASSERT_TRUE(program.started());
        for (const auto& write : c.writes) {
            program.send(write.text);
            if (!write.thenPrinted.empty()) {
                ASSERT_TRUE(printed(output, write.thenPrinted, 120))
                    << fnd::FileManager::defaultManager().textContents(output).value_or("");
            }
        }
        if (c.rests) {
            const ThreadUse before = programUse(program.pid());
            const auto from = Clock::now();
            // Waited for: more wakes than a rest has, over a rest of two seconds.
            const bool woken = testing_support::runUntil([&] { return programUse(program.pid()).sleeps - before.sleeps > 10; }, 2);
            const ThreadUse after = programUse(program.pid());
            const double rested = std::chrono::duration<double>(Clock::now() - from).count();
            ASSERT_GE(before.sleeps, 0) << "the program's main thread was not read";
            EXPECT_FALSE(woken) << after.sleeps - before.sleeps << " times the main thread woke in " << rested << " s at rest";
            EXPECT_LE(after.sleeps - before.sleeps, 10) << "times the main thread woke in " << rested << " s at rest";
            // A timer's turn may draw the screen for the live page, slow under a sanitizer on a
            // busy core; a spin holds the processor for most of the rest.
            EXPECT_LT(after.processorSeconds - before.processorSeconds, rested / 4)
                << "of " << rested << " s at rest, on the processor";
        }
        if (c.stopSignal) {
            // Signalled just after the main thread woke for a timer and went back to sleep, once
            // its wakes come a carousel's turn apart (the home screen's turns every few seconds,
            // the start-up's looks are over), so that its next timer is far off: the signal must
            // wake it by itself.
            constexpr double kTurn = MainViewController::kCarouselInterval;
            const auto nextWake = [&]() -> std::optional<Clock::time_point> {
                const long sleeps = programUse(program.pid()).sleeps;
                if (!testing_support::runUntil([&] { return programUse(program.pid()).sleeps != sleeps; }, 2 * kTurn))
                    return std::nullopt;
                const auto at = Clock::now();
                // Its wake may come in a few steps; a thread that never rests is failed above.
                // Waited for: a tenth of a second with no further step.
                long last = programUse(program.pid()).sleeps;
                auto still = Clock::now();
                testing_support::runUntil([&] {
                    const long now = programUse(program.pid()).sleeps;
                    if (now != last) {
                        last = now;
                        still = Clock::now();
                    }
                    return Clock::now() - still >= std::chrono::milliseconds(100);
                }, 5);
                return at;
            };
            auto woke = nextWake();
            for (int wakes = 0; woke && wakes < 4; ++wakes) {
                const auto next = nextWake();
                const bool apart = next && std::chrono::duration<double>(*next - *woke).count() >= kTurn / 2;
                woke = next;
                if (apart)
                    break;
            }
        }
        const auto endedFrom = Clock::now();
        const auto inLineBefore = testing_support::threadTimes(program.pid()).inLine;
        if (c.stopSignal)
            program.signal(c.stopSignal);
        else
            program.closeInput();
        // The guard only bounds a failure; the program ends as soon as its input has.
        testing_support::ThreadTimes atEnd;
        auto status = program.waitForExit(120, &atEnd);
        const double took = std::chrono::duration<double>(Clock::now() - endedFrom).count();
        // What a loaded machine kept its main thread waiting for a processor is not its own delay;
        // a thread asleep until its next timer waits in no line.
        const double inLine = std::chrono::duration<double>(atEnd.inLine - inLineBefore).count();
        const auto said = fnd::FileManager::defaultManager().textContents(output).value_or("");
        ASSERT_TRUE(status) << "the program still runs after its input ended:\n" << said;
        EXPECT_EQ(*status, c.stopSignal ? 128 + c.stopSignal : 0) << said;
        if (c.live) {
            EXPECT_NE(said.find("live: http://127.0.0.1:"), std::string::npos) << said;
        }
        EXPECT_NE(said.find(c.output), std::string::npos) << said;
        if (c.stopSignal) {
            // The signal woke the main thread by itself: the stop's bound did not end a client
            // whose main thread slept on until its next timer.
            EXPECT_EQ(said.find("its main thread is held"), std::string::npos) << said;
            EXPECT_LT(took - inLine, MainViewController::kCarouselInterval / 2)
                << "from the stop signal to the end, in seconds: " << took << ", of which " << inLine << " in line";
        }
    }
}

} // namespace
