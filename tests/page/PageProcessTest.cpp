#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/LogText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/web/PageProcess.h"
#include "platform/web/PageSpawn.h"
#include "platform/web/PageWatchdog.h"
#include "platform/web/PixelMemory.h"
#include "platform/web/RemotePage.h"
#include "platform/web/WebViewPage.h"
#include "platform/web/ZygoteClient.h"
#include "platform/web/engine/GlyphWarmUp.h"
#include "platform/web/engine/PageSandbox.h"
#include "platform/web/engine/PageZygote.h"
#include "tests/page/PageLoads.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <poll.h>
#include <sched.h>
#include <sys/resource.h>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

using testing_support::runUntil;

namespace {

// The test program's children now, its threads' together: to tell the processes that come to it
// as a subreaper, when a client that is its child dies, from its own page processes.
std::set<int> childrenOfTheTest()
{
    const auto children = testing_support::childProcesses();
    return {children.begin(), children.end()};
}

// A client played by a child of the test (a death test's), which tells the pid of its page
// process through a file. The test is subreaper meanwhile: what the client leaves as it dies comes
// to the test, which ends and reaps it (the dead client's spare and zygote) as this goes, those not
// reaped before, so that their numbers are still theirs.
class ClientAsChild {
public:
    explicit ClientAsChild(const char* pidFileName)
        : before_(childrenOfTheTest())
    {
        // The child runs the test again up to its statement: the parent's file is the one kept.
        ::setenv(kPidFile, (testing_support::tempDir() / pidFileName).c_str(), 0);
        pidFile_ = std::getenv(kPidFile);
        subreaper_ = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    }

    ~ClientAsChild()
    {
        for (const int pid : childrenOfTheTest()) {
            if (before_.count(pid) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    ClientAsChild(const ClientAsChild&) = delete;
    ClientAsChild& operator=(const ClientAsChild&) = delete;

    bool subreaper() const { return subreaper_; }
    // In the child.
    static void tell(const web::PageProcess& process) { std::ofstream(std::getenv(kPidFile)) << process.pid(); }
    // In the test, once the child has ended; 0 when it told none.
    int pagePid() const
    {
        ::unsetenv(kPidFile);
        int pid = 0;
        std::ifstream(pidFile_) >> pid;
        return pid;
    }

private:
    static constexpr const char* kPidFile = "JOBCLIENT_TEST_PAGE_PID_FILE";
    std::set<int> before_;
    std::string pidFile_;
    bool subreaper_ = false;
};

using LoadDelegate = page_test::PageLoads;

// A stand-in page program: this test program, started under a name that says how it speaks the
// protocol badly (page-stand-in-<mode>). It answers a request as told, or not.
constexpr std::string_view kStandInPrefix = "page-stand-in-";

// The first processor the calling thread may run on.
int firstProcessor()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            return cpu;
    return 0;
}

// Keeps the calling thread to one processor.
void keepToProcessor(int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ::sched_setaffinity(0, sizeof one, &one);
}

// The first processor the test may run on, kept busy at the usual priority until stop(), by as
// many threads as leave a thread of the lowest priority there a few milliseconds in tens of
// seconds.
class BusyProcessor {
public:
    BusyProcessor()
    {
        const int cpu = firstProcessor();
        for (int i = 0; i < 8; ++i)
            hogs_.emplace_back([this, cpu] {
                keepToProcessor(cpu);
                while (busy_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyProcessor() { stop(); }

    void stop()
    {
        busy_ = false;
        for (auto& hog : hogs_) {
            if (hog.joinable())
                hog.join();
        }
    }

private:
    std::atomic<bool> busy_{true};
    std::vector<std::thread> hogs_;
};

// What the lowered-work stand-in's serving thread waits in line for a processor, counted from
// its last ping, before it answers other work: three hang bounds. A test that reads the same
// count after the ping has seen no more of it than the stand-in has.
constexpr std::chrono::nanoseconds kLoweredWorkInLine = 3 * web::PageProcess::kHangTimeout;

// Memory of the lowered holder stand-in: well past what the process needs to run, well within
// its bound.
constexpr std::size_t kLoweredHolding = std::size_t{384} << 20;

// A copy made as a zygote makes one, a child of the client's holding the page's channel at 3: it
// says it is ready and answers every request; when `held`, only once the test lets it go (opens
// the stand-in's "<name>.go" for writing; it tells its pid in "<name>.copy" first). Its pid in the
// zygote.
pid_t servingCopy(int channel, bool held)
{
    const pid_t copy = web::copyProcess(true);
    if (copy != 0)
        return copy;
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::dup2(channel, 3) != 3)
        std::_Exit(1);
    ::closefrom(4);
    ::alarm(120);
    if (held) {
        std::ifstream cmdline("/proc/self/cmdline");
        std::string self;
        std::getline(cmdline, self, '\0');
        ::mkfifo((self + ".go").c_str(), 0600);
        std::ofstream(self + ".copy") << ::getpid();
        if (::open((self + ".go").c_str(), O_RDONLY | O_CLOEXEC) < 0)
            std::_Exit(1);
    }
    web::PageChannel page(3);
    page.send({{"event", "ready"}});
    for (;;) {
        auto message = page.receive();
        if (!message)
            std::_Exit(0);
        if (const auto* id = fnd::member(message->value, "id"))
            page.send({{"reply", *id}});
    }
}

// A stand-in zygote (zygote-<way>): says it is prepared, then answers the client's first request
// for a page process in its way, badly.
[[noreturn]] void runStandInZygote(const std::string& way)
{
    constexpr int control = 3;
    // Prepares for as long as the client lets it.
    if (way == "unprepared") {
        for (;;)
            ::pause();
    }
    if (way == "named-as-client") {
        // Named as the client is (its parent's name), as a zygote may rename itself: what bears
        // that name is a zygote's name too from its end on.
        std::ifstream comm("/proc/" + std::to_string(::getppid()) + "/comm");
        std::string name;
        std::getline(comm, name);
        ::prctl(PR_SET_NAME, name.c_str());
    }
    const std::int32_t ready = web::kZygoteReady;
    if (::send(control, &ready, sizeof ready, MSG_NOSIGNAL) != sizeof ready)
        std::_Exit(1);
    if (way == "keeps-child") {
        // A child of its own, forked as any program forks and left in its group: no child of the
        // client's, and no copy. It tells its pid in "<name>.child".
        if (::fork() == 0) {
            ::close(control);
            std::ifstream cmdline("/proc/self/cmdline");
            std::string self;
            std::getline(cmdline, self, '\0');
            std::ofstream(self + ".child") << ::getpid();
            ::alarm(120);
            for (;;)
                ::pause();
        }
    }
    char request[64];
    alignas(cmsghdr) char space[CMSG_SPACE(2 * sizeof(int))];
    iovec part{request, sizeof request};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    std::size_t asked = 0;
    for (;;) {
    message.msg_controllen = sizeof space;
    if (::recvmsg(control, &message, 0) <= 0)
        std::_Exit(0);
    int channel = -1;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header && channel < 0; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
            std::memcpy(&channel, CMSG_DATA(header), sizeof channel);
    }
    std::int32_t answer = -EINVAL;
    // copies-<n|s...>: the copy of each request in turn never starts (n) or starts (s); past the
    // list, each starts.
    const std::size_t request = asked++;
    if (way.starts_with("copies-")) {
        const std::string_view copies = std::string_view(way).substr(7);
        answer = servingCopy(channel, request < copies.size() && copies[request] == 'n');
    } else if (way == "serves-then-dies") {
        // Each zygote started serves its first request with a copy that starts, and dies before
        // it answers its second: it fails every other request.
        if (request > 0)
            ::raise(SIGKILL);
        answer = servingCopy(channel, false);
    } else if (way == "fifth-dies" || way == "fifth-never-starts") {
        // Of the requests all its starts were asked (each a line of "<name>.asked"), every fifth
        // fails: it dies before it answers, or the copy it makes never starts. The others are
        // served with a copy that starts.
        std::ifstream cmdline("/proc/self/cmdline");
        std::string self;
        std::getline(cmdline, self, '\0');
        std::ofstream(self + ".asked", std::ios::app) << ::getpid() << std::endl;
        std::ifstream asked(self + ".asked");
        std::size_t count = 0;
        for (std::string line; std::getline(asked, line);)
            ++count;
        const bool fails = count % 5 == 0;
        if (fails && way == "fifth-dies")
            ::raise(SIGKILL);
        answer = servingCopy(channel, fails);
    } else if (way == "refuses") {
        // A refusal, at once, with a number of its choosing.
        answer = -ENOMEM;
    } else if (way == "silent" || way == "late") {
        // Late: past the client's wait for an answer, as a loaded machine could make it.
        ::sleep(way == "silent" ? 600 : 5);
        answer = -EAGAIN;
    } else if (way == "stopped") {
        ::raise(SIGSTOP);
    } else if (way == "self") {
        answer = ::getpid();
    } else if (way == "stranger") {
        answer = 1;
    } else if (way == "grandchild") {
        // A child of its own, no child of the client's.
        const pid_t zygote = ::getpid();
        answer = ::fork();
        if (answer == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Its zygote may have ended before the line above: it then ends now, as it would have.
            if (::getppid() != zygote)
                std::_Exit(0);
            ::alarm(120);
            for (;;)
                ::pause();
        }
    } else if (way == "other-page") {
        // Another child of the client's: a page process it holds.
        std::ifstream children("/proc/" + std::to_string(::getppid()) + "/task/" + std::to_string(::getppid()) + "/children");
        for (int child = 0; children >> child;) {
            if (child != ::getpid()) {
                answer = child;
                break;
            }
        }
    } else if (way == "no-channel") {
        // A child of the client's that holds no channel and never says it is ready.
        const auto copy = static_cast<pid_t>(::syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, 0));
        if (copy == 0) {
            ::closefrom(0);
            ::alarm(60);
            for (;;)
                ::pause();
        }
        answer = copy;
    } else if (way == "late-copy") {
        // A copy that starts legitimately, but late: once the test lets it go.
        answer = servingCopy(channel, true);
    } else if (way == "stuck-copy") {
        // A copy that holds its channel and never says it is ready: never let go.
        answer = servingCopy(channel, true);
    } else if (way == "answers-late") {
        // A copy made at once and named past the client's wait for an answer (2 s): not by the
        // zygote, which the client gives up at that wait, but by the copy, on the zygote's socket,
        // once the zygote has ended.
        const int zygoteEnd = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
        if (web::copyProcess(true) == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(channel);
            ::alarm(120);
            pollfd ended{zygoteEnd, POLLIN, 0};
            while (::poll(&ended, 1, -1) < 0 && errno == EINTR) {
            }
            const std::int32_t self = ::getpid();
            [[maybe_unused]] const auto named = ::send(control, &self, sizeof self, MSG_NOSIGNAL);
            ::close(control);
            for (;;)
                ::pause();
        }
        for (;;)
            ::pause();
    } else if (way == "extra-children" || way == "setsid-children") {
        // Children of the client's it never names (or each gone to a session of its own): some end
        // at once, one lives on.
        for (int extra = 0; extra < 4; ++extra) {
            if (web::copyProcess(true) == 0) {
                if (way == "setsid-children")
                    ::setsid();
                if (extra == 3) {
                    ::alarm(120);
                    for (;;)
                        ::pause();
                }
                std::_Exit(0);
            }
        }
        answer = servingCopy(channel, {});
    } else if (way == "answers-late-outside" || way == "abandoned-outside") {
        // A copy that leaves the zygote's group and name, so that only what it names ends it,
        // and names itself on the zygote's socket: past the client's wait, once the zygote has
        // ended (answers-late-outside); or within it, the zygote dying at once, once the client
        // has reaped the zygote and so abandoned the request (abandoned-outside).
        const bool abandoned = way == "abandoned-outside";
        const pid_t zygote = ::getpid();
        const int zygoteEnd = static_cast<int>(::syscall(SYS_pidfd_open, zygote, 0));
        const pid_t copy = web::copyProcess(true);
        if (copy == 0) {
            ::prctl(PR_SET_NAME, "elsewhere");
            ::setsid();
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(channel);
            ::alarm(120);
            pollfd ended{zygoteEnd, POLLIN, 0};
            while (::poll(&ended, 1, -1) < 0 && errno == EINTR) {
            }
            while (abandoned && !(::kill(zygote, 0) != 0 && errno == ESRCH)) {
                timespec rest{0, 1000000};
                ::nanosleep(&rest, nullptr);
            }
            const std::int32_t self = ::getpid();
            [[maybe_unused]] const auto named = ::send(control, &self, sizeof self, MSG_NOSIGNAL);
            ::close(control);
            for (;;)
                ::pause();
        }
        // Gone from its group before the zygote's end takes the group.
        while (copy > 0 && ::getpgid(copy) != copy) {
            timespec rest{0, 1000000};
            ::nanosleep(&rest, nullptr);
        }
        if (abandoned)
            ::raise(SIGKILL);
        for (;;)
            ::pause();
    } else if (way == "late-child-session" || way == "late-child-group") {
        // At its first request, beside the copy it names, a child of the client's it never names,
        // gone to a session of its own or left in the zygote's group, that ends only once the test
        // lets it go (opens "<name>.ends" for writing; it tells its pid in "<name>.late" first):
        // long after the answer, the client at rest.
        if (request == 0 && web::copyProcess(true) == 0) {
            if (way == "late-child-session")
                ::setsid();
            ::closefrom(3);
            ::alarm(120);
            std::ifstream cmdline("/proc/self/cmdline");
            std::string self;
            std::getline(cmdline, self, '\0');
            ::mkfifo((self + ".ends").c_str(), 0600);
            std::ofstream(self + ".late") << ::getpid();
            [[maybe_unused]] const int let = ::open((self + ".ends").c_str(), O_RDONLY | O_CLOEXEC);
            std::_Exit(0);
        }
        answer = servingCopy(channel, {});
    } else if (way == "keeps-child") {
        answer = servingCopy(channel, {});
    } else if (way == "dies-before-answer") {
        // Its copy made, it dies before it names it.
        servingCopy(channel, {});
        ::raise(SIGKILL);
    } else if (way == "closes-then-exits") {
        // Its copy made, it closes its socket, and exits a moment later: the client sees the
        // socket close before the end.
        servingCopy(channel, {});
        ::close(control);
        timespec moment{0, 200'000'000};
        while (::nanosleep(&moment, &moment) != 0) {
        }
        std::_Exit(3);
    } else if (way == "garbage") {
        constexpr std::string_view garbage = "garbage";
        [[maybe_unused]] const auto sent = ::send(control, garbage.data(), garbage.size(), MSG_NOSIGNAL);
        for (;;)
            ::pause();
    }
    [[maybe_unused]] const auto sent = ::send(control, &answer, sizeof answer, MSG_NOSIGNAL);
    if (channel >= 0)
        ::close(channel);
    }
}

[[noreturn]] void runStandIn(const std::string& mode)
{
    // zygote-counted-<way>: each start told in "<name>.starts", for a test to count them.
    if (mode.starts_with("zygote-counted-")) {
        std::ifstream cmdline("/proc/self/cmdline");
        std::string self;
        std::getline(cmdline, self, '\0');
        std::ofstream(self + ".starts", std::ios::app) << ::getpid() << "\n";
        runStandInZygote(mode.substr(15));
    }
    if (mode.starts_with("zygote-"))
        runStandInZygote(mode.substr(7));
    if (mode == "held-start") {
        // Seen to start (its pid beside its name), then held there in the middle of its first
        // words (a message's length, and none of the message), which the client is left reading:
        // it never says it is ready.
        std::ifstream cmdline("/proc/self/cmdline");
        std::string self;
        std::getline(cmdline, self, '\0');
        const std::uint8_t length[4] = {64, 0, 0, 0};
        [[maybe_unused]] const auto wrote = ::write(3, length, sizeof length);
        std::ofstream(self + ".pid") << ::getpid();
        ::raise(SIGSTOP);
    }
    // A page program that cannot start: it ends before it says a word.
    if (mode == "exits")
        std::_Exit(1);
    web::PageChannel channel(3);
    if (mode == "unasked")
        channel.send({{"reply", 99}});
    // Started, so that their rows are told by a request's bounds and never by the start's,
    // which a loaded machine reaches first by the clock.
    if (mode == "trickle" || mode == "spin-threads" || mode == "stop" || mode == "lowered-work" || mode == "ticking-thread"
        || mode == "flood-held" || mode == "lines-held" || mode == "reply-cut" || mode.starts_with("log-") || mode == "slow-reader")
        channel.send({{"event", "ready"}});
    if (mode == "slow-reader") {
        // Reads each request on another thread, a little at a time (8 MB over three hang bounds),
        // and answers it once it has the whole; its first thread, the one that serves, sleeps
        // meanwhile: only the client's bytes taken tell its progress.
        constexpr std::size_t kStep = std::size_t{64} << 10;
        const auto pause = 3 * web::PageProcess::kHangTimeout / ((std::size_t{8} << 20) / kStep);
        for (;;) {
            std::optional<web::PageChannel::Message> message;
            std::thread([&] {
                std::uint8_t head[4];
                if (::recv(3, head, sizeof head, MSG_WAITALL) != static_cast<ssize_t>(sizeof head))
                    std::_Exit(0);
                web::PageChannel::Frame frame;
                frame.length = head[0] | head[1] << 8 | head[2] << 16 | std::size_t{head[3]} << 24;
                frame.bytes = std::make_unique<std::uint8_t[]>(frame.length);
                for (std::size_t done = 0; done < frame.length;) {
                    const ssize_t read = ::recv(3, frame.bytes.get() + done, std::min(kStep, frame.length - done), MSG_WAITALL);
                    if (read <= 0)
                        std::_Exit(0);
                    done += static_cast<std::size_t>(read);
                    // The page's own pace, what the row is about: no wait of the test's.
                    std::this_thread::sleep_for(pause);
                }
                message = channel.parse(std::move(frame));
            }).join();
            if (!message)
                std::_Exit(0);
            if (const auto* id = fnd::member(message->value, "id"))
                channel.send({{"reply", *id}});
        }
    }
    std::vector<std::thread> spinners;
    std::vector<char*> held;
    if (mode == "ticking-thread") {
        // Answers nothing, its main thread (the one that serves) asleep on the channel, while
        // another wakes every 50 ms and sleeps again: no answer coming.
        spinners.emplace_back([] {
            ::prctl(PR_SET_NAME, "ticker");
            for (;;)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        });
    }
    for (;;) {
        auto message = channel.receive();
        if (!message)
            std::_Exit(0);
        const auto* id = fnd::member(message->value, "id");
        if (!id)
            continue;
        const bool pinged = web::messageText(message->value, "op") == "ping";
        if (mode == "answer" || (pinged && (mode == "flood-held" || mode == "lines-held")))
            channel.send({{"reply", *id}});
        else if (mode == "flood-held") {
            // Its answer held, lines it was not asked for as fast as the client reads them.
            for (;;)
                channel.send({{"event", "log"}, {"line", "x"}});
        } else if (mode == "lines-held") {
            // A few lines, then nothing: its answer never comes.
            for (int i = 0; i < 10; ++i)
                channel.send({{"event", "log"}, {"line", "line " + std::to_string(i)}});
            for (;;)
                ::pause();
        } else if (mode == "reply-cut") {
            // A reply's length and its first member, and none of the rest.
            const std::uint8_t begun[] = {100, 0, 0, 0, 0xa2, 0x65, 'r', 'e', 'p', 'l', 'y', 0x1b, 0, 0, 0, 0, 0, 0, 0, 1};
            [[maybe_unused]] const auto wrote = ::write(3, begun, sizeof begun);
            for (;;)
                ::pause();
        } else if (mode == "log-padded" || mode == "log-long" || mode == "log-huge" || mode == "log-unlined") {
            // Within the channel's bounds, not within a log line's: a member no line has (a few
            // thousand items, or 1.9 million), a line longer than the page program writes, none.
            fnd::Value event{{"event", "log"}, {"line", "x"}};
            if (mode == "log-long")
                event["line"] = std::string(web::PageProcess::kMaxLogLineBytes + 1, 'x');
            else if (mode == "log-unlined")
                event.erase("line");
            else
                event["pad"] = fnd::Value::array();
            for (std::size_t i = 0; i < (mode == "log-huge" ? 1'900'000u : mode == "log-padded" ? 4000u : 0u); ++i)
                event["pad"].push_back(0);
            channel.send(event);
            for (;;)
                ::pause();
        } else if (mode == "log-stream") {
            // Answered, then lines of the most a line holds, without stop.
            channel.send({{"reply", *id}});
            const fnd::Value line{{"event", "log"}, {"line", std::string(web::PageProcess::kMaxLogLineBytes, 'x')}};
            for (;;)
                channel.send(line);
        }
        else if (mode == "other-id")
            channel.send({{"reply", id->get<std::uint64_t>() + 1}});
        else if (mode == "unknown-event")
            channel.send({{"event", "shout"}});
        else if (mode == "decoded-unasked")
            channel.send({{"event", "decoded"}, {"url", "http://pages.test/a.png"}});
        else if (mode == "neither")
            channel.send({{"page", 1}});
        else if (mode == "stop")
            ::raise(SIGSTOP);
        else if (mode == "lowered-work") {
            // A ping answered at once; other work is done lowered to the least share on the first
            // processor it may run on, until it has waited in line for that processor past three
            // hang bounds since the ping (kLoweredWorkInLine): then its next turn answers.
            static std::chrono::nanoseconds inLineAtPing{};
            if (web::messageText(message->value, "op") == "ping") {
                inLineAtPing = testing_support::threadTimes().inLine;
            } else {
                keepToProcessor(firstProcessor());
                const sched_param none{};
                ::sched_setscheduler(0, SCHED_IDLE, &none);
                while (testing_support::threadTimes().inLine - inLineAtPing <= kLoweredWorkInLine) {
                }
            }
            channel.send({{"reply", *id}});
        }
        else if (mode == "trickle") {
            // A little work every half second, never the answer: progress enough for no hang,
            // work too little for a request's deadline; only the clock's guard ends it.
            for (;;) {
                timespec began{};
                timespec now{};
                ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &began);
                do
                    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
                while ((now.tv_sec - began.tv_sec) * 1000000000L + (now.tv_nsec - began.tv_nsec) < 20000000L);
                std::this_thread::sleep_for(std::chrono::milliseconds(480));
            }
        }
        else if (mode == "hold") {
            // Answered first, so that no request's deadline can end it: past the bound, touched,
            // and kept.
            channel.send({{"reply", *id}});
            for (std::size_t made = 0; made < web::PageProcess::kResidentLimit + (std::size_t{64} << 20); made += 16 << 20) {
                auto* block = static_cast<char*>(std::malloc(16 << 20));
                std::memset(block, 1, 16 << 20);
                held.push_back(block);
            }
        } else if (mode == "spin-threads") {
            // The work is its threads', not the main thread's, which only wakes now and then, so
            // that no hang is seen before the work's deadline. Four of them, as a page's decoders
            // may be: on two cores shared with other work they still reach a sanitizer build's
            // deadline in a minute or two.
            for (int i = 0; i < 4; ++i)
                spinners.emplace_back([] {
                    std::atomic<unsigned long> spun{0};
                    for (;;)
                        spun.fetch_add(1, std::memory_order_relaxed);
                });
            for (;;)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } else if (mode == "log-held" || mode == "log-held-long") {
            // A second's lines (a hundred, the client's rate), three seconds running, before the
            // reply the client waits on; each of 4,000 bytes (log-held-long).
            for (int second = 0; second < 3; ++second) {
                for (int i = 0; i < 100; ++i)
                    channel.send({{"event", "log"},
                        {"line", mode == "log-held" ? "line " + std::to_string(i) : std::string(4000, 'x')}});
                // Some work the watchdog sees (its clock counts in ticks), so that the rest
                // after it is no hang. The rest is the page's own pacing, what the client is
                // fed; the test waits for the reply, not for a time.
                timespec began{};
                timespec now{};
                ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &began);
                do
                    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
                while ((now.tv_sec - began.tv_sec) * 1000000000L + (now.tv_nsec - began.tv_nsec) < 30000000L);
                std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            }
            channel.send({{"reply", *id}});
        } else if (mode == "lowered-holder") {
            // A thread at the lowest priority on the first processor it may run on, then, once
            // answered (no request's bound counts the work), memory of its own: killed, that
            // thread ends last, and it is the one to give the memory back.
            static std::atomic<bool> kept{false};
            spinners.emplace_back([] {
                keepToProcessor(firstProcessor());
                kept = true;
                kept.notify_one();
                const sched_param none{};
                ::sched_setscheduler(0, SCHED_IDLE, &none);
                for (;;)
                    ::pause();
            });
            kept.wait(false);
            channel.send({{"reply", *id}});
            auto* block = static_cast<char*>(std::malloc(kLoweredHolding));
            std::memset(block, 1, kLoweredHolding);
            held.push_back(block);
        } else if (mode == "log-flood") {
            // As many lines as a page may write between two replies, far past the rate.
            for (std::size_t i = 0; i < web::PageProcess::kLogLinesBetweenReplies; ++i)
                channel.send({{"event", "log"}, {"line", "line " + std::to_string(i)}});
            channel.send({{"reply", *id}});
        }
    }
}

// Runs the stand-in before the test program's own start, when started as one.
[[maybe_unused]] const bool standInChecked = [] {
    std::ifstream file("/proc/self/cmdline");
    std::string first;
    std::getline(file, first, '\0');
    const std::string name = std::filesystem::path(first).filename().string();
    if (name.starts_with(kStandInPrefix))
        runStandIn(name.substr(kStandInPrefix.size()));
    return true;
}();

std::string standIn(const std::string& mode)
{
    const auto path = testing_support::tempDir() / (std::string(kStandInPrefix) + mode);
    std::error_code error;
    std::filesystem::remove(path, error);
    std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), path);
    return path.string();
}

// Ends a call that would otherwise hold the test: the page process is killed once `seconds` pass
// without the guard being let go, so that a wait that no longer holds fails instead.
class KillAfter {
public:
    KillAfter(int pid, double seconds)
        : thread_([this, pid, seconds] {
            std::unique_lock lock(mutex_);
            if (!released_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return done_; })) {
                fired_ = true;
                ::kill(pid, SIGKILL);
            }
        })
    {
    }
    // Whether the test, not the client, ended the process.
    bool fired() const { return fired_; }
    ~KillAfter()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        released_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// The id of the process's thread of that name, if it has one.
std::optional<int> threadNamed(int pid, const std::string& name)
{
    std::error_code error;
    for (std::filesystem::directory_iterator task("/proc/" + std::to_string(pid) + "/task", error), end; !error && task != end;
         task.increment(error)) {
        std::string comm;
        std::getline(std::ifstream(task->path() / "comm"), comm);
        if (comm == name)
            return std::stoi(task->path().filename().string());
    }
    return std::nullopt;
}

// A file of the process's /proc, runs of spaces made one.
std::string procText(int pid, const char* file)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }), text.end());
    return text;
}


// What the frames mapped in a process hold resident, in kB.
std::size_t frameResident(int pid)
{
    std::istringstream smaps(procText(pid, "smaps"));
    std::string line;
    bool inFrame = false;
    std::size_t resident = 0;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos)
            inFrame = line.find("page-frame") != std::string::npos;
        else if (inFrame && line.rfind("Rss:", 0) == 0)
            resident += std::stoul(line.substr(4));
    }
    return resident;
}

// How many of the shot's pixels show the page's green.
std::size_t greenIn(const gfx::Image& shot)
{
    std::size_t count = 0;
    for (int y = 0; y < shot.pixelHeight(); y += 4) {
        for (int x = 0; x < shot.pixelWidth(); x += 4) {
            const gfx::Color seen = shot.colorAt(x, y);
            count += seen.green > 0.5 && seen.red < 0.3 && seen.blue < 0.5;
        }
    }
    return count;
}

// A ping's reply, waited for by running the main loop rather than by the bound of a call that
// holds it: a process just started may take longer than that to start on a loaded machine.
// A reply that comes once the wait has run out is heard by nobody: the callback holds what it
// writes.
std::optional<fnd::Value> pinged(web::PageProcess& process)
{
    struct Heard {
        std::optional<fnd::Value> reply;
        bool told = false;
    };
    const auto heard = std::make_shared<Heard>();
    process.requestAsync({{"op", "ping"}}, -1, [heard](std::optional<fnd::Value> answer) {
        heard->reply = std::move(answer);
        heard->told = true;
    });
    fnd::RunLoop::main().runUntil([&] { return heard->told; }, 60);
    return heard->reply;
}

// A page process forked from the zygote: the spare a take() asks of it, once it came.
std::shared_ptr<web::PageProcess> forkedProcess()
{
    web::PageProcess::letSpareGo();
    (void)web::PageProcess::take();
    if (!fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 60))
        return nullptr;
    auto forked = web::PageProcess::take();
    web::PageProcess::letSpareGo();
    return forked;
}

class PageProcessTest : public UiTest {
public:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(site.start());
        site.onPath("/page.html", loopback::Reply::raw("<html><head><title>页</title></head><body style=\"margin:0;"
                                                       "background:#1c3\"><p>一页</p><img src=\"/slow.png\"></body></html>",
                                      "text/html"));
        site.onAnyOther([this](const loopback::ReceivedRequest&) {
            slowAsked = true;
            release.wait(false);
            return loopback::Reply::raw(std::string(), "image/png", 404);
        });
        web = ui::WebView::create({0, 20, 320, 548});
        web->setDelegate(delegate);
        window->addSubview(web);
    }

    void TearDown() override
    {
        release = true;
        release.notify_all();
        web.reset();
        UiTest::TearDown();
    }

    // The green the page's shot shows once its picture is drawn: a shot shows the page's last
    // picture when the next is late, which a busy machine makes it.
    std::size_t greenShown()
    {
        std::size_t green = 0;
        fnd::RunLoop::main().runUntil([&] { return (green = greenIn(web->snapshot(2))) > 100; }, 30);
        return green;
    }

    // The page loaded and finished, its slow picture let through.
    void loadWhole()
    {
        release = true;
        release.notify_all();
        const int before = delegate->finishes;
        web->loadRequest(ui::URLRequest::withURL(site.url("/page.html")));
        ASSERT_TRUE(runUntil([&] { return delegate->finishes > before; }, 60));
    }

    loopback::LoopbackService site{"page-test-key"};
    std::shared_ptr<LoadDelegate> delegate = std::make_shared<LoadDelegate>();
    std::shared_ptr<ui::WebView> web;
    std::atomic<bool> release{false};
    std::atomic<bool> slowAsked{false};
};

} // namespace

// Killed while it loads, while a script runs or while it draws, the page's process takes only the
// page with it: the delegate hears a failed load of its own kind, the client goes on, and a
// reload draws the page in a fresh process.
TEST_F(PageProcessTest, APageWhoseProcessIsKilledFailsAsALoadFailsAndAReloadDrawsIt)
{
    struct Phase {
        const char* name;
        // Kills the page's process at that moment of the page's life.
        std::function<void(PageProcessTest&, int pid)> kill;
    };
    const Phase phases[] = {
        {"while its picture is on its way",
            [](PageProcessTest& test, int) {
                test.release = false;
                test.slowAsked = false;
                // Reloaded in its own process, as a page of the site.
                test.web->reload();
                ASSERT_TRUE(runUntil([&] { return test.slowAsked.load() && test.web->pageProcessId().has_value(); }, 30));
                const int loading = *test.web->pageProcessId();
                ::kill(loading, SIGKILL);
                ASSERT_TRUE(page_test::exited(loading));
            }},
        {"while a script runs",
            [](PageProcessTest& test, int pid) {
                std::thread killer([pid] { ::kill(pid, SIGKILL); });
                // Killed before or during the script, it answers nothing.
                EXPECT_FALSE(test.web->evaluateScript("for (;;) {}").has_value());
                killer.join();
                ASSERT_TRUE(page_test::exited(pid));
            }},
        {"while it draws",
            [](PageProcessTest& test, int pid) {
                std::thread killer([pid] { ::kill(pid, SIGKILL); });
                test.web->snapshot(2);
                killer.join();
                ASSERT_TRUE(page_test::exited(pid));
            }},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        loadWhole();
        const auto pid = web->pageProcessId();
        ASSERT_TRUE(pid.has_value());
        delegate->failures.clear();
        phase.kill(*this, *pid);
        ASSERT_TRUE(runUntil([&] { return !delegate->failures.empty(); }, 30));
        EXPECT_EQ(delegate->failures.back().code, ui::WebViewErrorCode::PageProcessGone);
        EXPECT_EQ(delegate->failures.back().url, site.url("/page.html"));
        EXPECT_FALSE(web->pageProcessId().has_value());
        EXPECT_TRUE(web->pageText().empty()) << "the page went with its process";
        EXPECT_EQ(greenIn(web->snapshot(1)), 0u);

        // The client goes on; a reload draws the page again.
        release = true;
        release.notify_all();
        const int before = delegate->finishes;
        web->reload();
        ASSERT_TRUE(runUntil([&] { return delegate->finishes > before; }, 60));
        EXPECT_EQ(web->pageText(), "一页");
        EXPECT_GT(greenShown(), 100u);
        EXPECT_NE(web->pageProcessId(), pid);
        EXPECT_TRUE(runUntil([&] { return page_test::gone(*pid); }, 30));
    }
}

// A process that stops answering is killed once a request has waited past the hang bound with
// no work done, and the page fails. The request here is one the client does not wait on (the
// site's next page, built in the same process): a call it waits on ends sooner (its own test).
TEST_F(PageProcessTest, AProcessThatStopsAnsweringIsKilledAtTheDeadline)
{
    loadWhole();
    const auto pid = web->pageProcessId();
    ASSERT_TRUE(pid.has_value());
    ::kill(*pid, SIGSTOP);
    // Past the hang bound (5 s, longer under a sanitizer) and before the guard by the clock.
    const KillAfter guard(*pid, 5.0 * web::PageProcess::kSanitizerMemory + 10);
    web->loadRequest(ui::URLRequest::withURL(site.url("/page.html")));
    ASSERT_TRUE(runUntil([&] { return !delegate->failures.empty(); }, 30));
    EXPECT_FALSE(guard.fired()) << "ended by the test, not by the client";
    EXPECT_EQ(delegate->failures.back().code, ui::WebViewErrorCode::PageProcessGone);
    EXPECT_NE(delegate->failures.back().message.find("made no progress"), std::string::npos) << delegate->failures.back().message;
    EXPECT_TRUE(runUntil([&] { return page_test::gone(*pid); }, 30));
}

// A site's next page is built in the process of the page before it; a page of no site (a string
// loaded without a base) in a fresh one, taken from a spare kept started; none outlives its web
// view.
TEST_F(PageProcessTest, PagesOfNoSiteHaveFreshProcessesAndNoneOutlivesItsView)
{
    loadWhole();
    const auto first = web->pageProcessId();
    loadWhole();
    const auto second = web->pageProcessId();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first, second);

    std::vector<std::shared_ptr<ui::WebView>> stacked;
    std::vector<int> pids;
    for (int i = 0; i < 3; ++i) {
        auto view = ui::WebView::create({0, 20, 320, 548});
        view->loadHTMLString("<p>第" + std::to_string(i) + "页</p>");
        ASSERT_TRUE(runUntil([&] { return view->pageProcessId().has_value(); }, 30));
        pids.push_back(*view->pageProcessId());
        stacked.push_back(view);
    }
    EXPECT_GE(web::PageProcess::liveCount(), 4u) << "four pages";
    EXPECT_LE(web::PageProcess::liveCount(), 5u) << "four pages and, once started, the spare";
    for (const int pid : pids)
        EXPECT_NE(pid, *first);
    stacked.clear();
    for (const int pid : pids)
        EXPECT_TRUE(runUntil([&] { return page_test::gone(pid); }, 30));
    web->removeFromSuperview();
    web.reset();
    // Its site's, kept for the site's next page until memory is short.
    web::RemotePage::letKeptGo();
    EXPECT_TRUE(runUntil([] { return web::PageProcess::liveCount() <= 1; }, 30)) << "at most the spare";
}

// Off the screen, a page's picture is kept neither in the client nor in the frame the process
// drew it in; the page is drawn again as it shows.
TEST_F(PageProcessTest, APagesPictureIsKeptOnlyWhileItShows)
{
    loadWhole();
    ASSERT_GT(greenShown(), 100u);
    const auto pid = web->pageProcessId();
    ASSERT_TRUE(pid.has_value());
    const std::size_t screen = 640 * 1000 * 4;
    EXPECT_GE(web::PixelMemory::heldBytes(), screen);
    EXPECT_GE(frameResident(*pid) * 1024, screen);

    web->removeFromSuperview();
    EXPECT_EQ(web::PixelMemory::heldBytes(), 0u);
    EXPECT_EQ(frameResident(*pid), 0u);
    EXPECT_EQ(frameResident(::getpid()), 0u);

    window->addSubview(web);
    EXPECT_GT(greenShown(), 100u);
    EXPECT_GE(web::PixelMemory::heldBytes(), screen);
}

// A page's frame, given back as the page goes, is kept for a page of the site that follows at
// once, and gives its memory back when none does.
TEST_F(PageProcessTest, AFrameNoPageTakesGivesItsMemoryBack)
{
    loadWhole();
    ASSERT_GT(greenShown(), 100u);
    const auto pid = web->pageProcessId();
    ASSERT_TRUE(pid.has_value());
    const int process = *pid;
    const std::size_t shown = frameResident(process);
    ASSERT_GT(shown, 0u);

    // A second view's page of the site, in the same process, with a frame of its own.
    auto other = ui::WebView::create({0, 20, 320, 548});
    auto otherDelegate = std::make_shared<LoadDelegate>();
    other->setDelegate(otherDelegate);
    window->addSubview(other);
    other->loadRequest(ui::URLRequest::withURL(site.url("/page.html")));
    ASSERT_TRUE(runUntil([&] { return otherDelegate->finishes > 0; }, 60));
    ASSERT_EQ(other->pageProcessId(), pid);
    ASSERT_TRUE(runUntil([&] { return frameResident(process) >= 2 * shown - 64; }, 30)) << frameResident(process);

    // Its page goes, for one of no site, which no process shares.
    other->loadHTMLString("<p>另一页</p>");
    ASSERT_TRUE(runUntil([&] { return otherDelegate->finishes > 1; }, 60));
    ASSERT_NE(other->pageProcessId(), pid);
    EXPECT_TRUE(runUntil([&] { return frameResident(process) <= shown; }, 30)) << frameResident(process);
    EXPECT_GT(greenShown(), 100u) << "the page that stays keeps its picture";
}

// What the next processes draw ahead is the client's own set, whatever a page drew, at the
// screen's scale and within the bound on a font's characters; a page drawn after draws as it did.
TEST_F(PageProcessTest, TheNextProcessesDrawAheadTheClientsOwnSetAtTheScreensScale)
{
    loadWhole();
    ASSERT_GT(greenShown(), 100u);
    const auto warm = web::PageProcess::warmRequest();
    EXPECT_EQ(warm["scale"], 2);
    ASSERT_FALSE(warm["fonts"].empty());
    for (const auto& font : warm["fonts"]) {
        const auto characters = fnd::wholeCharacters(font["characters"].get<std::string>());
        EXPECT_LE(characters.size(), web::PageProcess::kWarmCharacters);
        EXPECT_EQ(std::count(characters.begin(), characters.end(), "页"), 0) << "the page's own character";
    }
    loadWhole();
    EXPECT_GT(greenShown(), 100u);
    EXPECT_EQ(web->pageText(), "一页");
}

// A page process past a limit, or one that speaks out of turn, is ended with its cause in a few
// words; the request waiting on it is told it got nothing, and the client goes on.
TEST(PageProcessLimitsTest, AProcessPastALimitOrOutOfTurnIsEndedWithItsCause)
{
    enum class Asked { Ping, Load, Script };
    struct Row {
        const char* mode;
        const char* cause;
        bool answered = false;
        // Ended by the clock's guard on a request, not by its work or a hang.
        bool guarded = false;
        // Ended within the hang bound (a script's bound, for a script) and its margin, from its
        // start's end on.
        bool timed = false;
        // A ping, a load with a page's 8 MB of sheets, or a script.
        Asked asked = Asked::Ping;
        // The client leaves what the page sends unread, as a client kept from a processor.
        bool unread = false;
        // Ended before the client spent a noticeable share of a core, or more than a few MB of
        // its memory, on what the page sent.
        bool frugal = false;
    };
    const Row rows[] = {
        {"hold", "held more than", true},
        {"spin-threads", "worked on one request for more than"},
        {"stop", "made no progress"},
        // Its serving thread asleep while another wakes every 50 ms: that thread's turns are no
        // progress on the request.
        {"ticking-thread", "made no progress", false, false, true},
        // Reads its requests and never says it is ready: held to its start's bound, not a hang's.
        {"never-ready", "it never started: it did not say it was ready within"},
        {"trickle", "s: hung", false, true},
        {"other-id", "answered a request it was not asked"},
        {"unasked", "answered a request it was not asked"},
        {"unknown-event", "sent an event of no kind the client knows"},
        {"decoded-unasked", "the end of a decode not asked"},
        {"neither", "neither a reply nor an event"},
        // Lines it was not asked for, without stop, its answer held: to a page's load, 8 MB sent,
        // or to a script. No clock stops for them; past what a page writes they end it.
        {"flood-held", "log lines between two replies", false, false, false, Asked::Load, false, true},
        {"flood-held", "log lines between two replies", false, false, true, Asked::Script, false, true},
        // A few lines left unread, then nothing: the script's bound holds by the clock, whatever
        // waits unread that is no answer.
        {"lines-held", "did not answer a script within", false, false, true, Asked::Script, true},
        // Its answer's length and first member written, then nothing: a hang, not the client's
        // reading.
        {"reply-cut", "made no progress", false, false, true},
        // Within the channel's bounds, out of a log line's: a member no line has (4,000 items,
        // then the 1.9 million of a message refused unread), a line past the longest, none.
        {"log-padded", "a member it has no use for (pad)", false, false, false, Asked::Ping, false, true},
        {"log-huge", "answers no request", false, false, false, Asked::Ping, false, true},
        {"log-long", "a log line of 4097 bytes", false, false, false, Asked::Ping, false, true},
        {"log-unlined", "a log event without its line"},
        // Lines of the most a line holds, without stop, once answered.
        {"log-stream", "log lines between two replies", true, false, false, Asked::Ping, false, true},
    };
    // Ten seconds at most for a start unless a test says otherwise (as many times more in a
    // sanitizer build as its work is slower).
    EXPECT_LE(web::PageProcess::startBound(), std::chrono::seconds(10 * web::PageProcess::kSanitizerTime));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        const page_test::PageSettingsKept kept;
        // The guard held to a few hang bounds for the row only it ends: the row shows what ends
        // it, not how long the client bears it. The others keep the full guard, which a
        // starved row's own limit must come well within.
        // Past the hang bound (2 s) and within the guard, for the row whose process never starts.
        const bool neverStarts = std::string_view(row.mode) == "never-ready";
        web::PageProcess::setRequestGuard(
            row.guarded || neverStarts ? 3 * web::PageProcess::kHangTimeout : web::PageProcess::kRequestGuard);
        web::PageProcess::setStartBound(neverStarts ? std::chrono::milliseconds(3000 * web::PageProcess::kSanitizerMemory) : web::PageProcess::kStartBound);
        auto process = web::PageProcess::start(standIn(row.mode));
        ASSERT_TRUE(process);
        const int pid = process->pid();
        std::optional<std::string> cause;
        int replies = 0;
        std::optional<fnd::Value> reply;
        process->onEnded = [&](const std::string& why) { cause = why; };
        // Its ticker starts once it has said it is ready: what a loaded machine takes to start
        // it is no part of the time told.
        const bool ticks = std::string_view(row.mode) == "ticking-thread";
        if (row.timed
            && !fnd::RunLoop::main().runUntil([&] { return process->ready() && (!ticks || threadNamed(pid, "ticker").has_value()); }, 60)) {
            ADD_FAILURE() << "never started: " << procText(pid, "stat");
            continue;
        }
        if (row.unread)
            process->holdReading(true);
        fnd::Value request{{"op", "ping"}};
        if (row.asked == Asked::Load)
            request = {{"op", "load"}, {"html", "<p>page</p>"}, {"sheets", fnd::makeData(fnd::Bytes(std::size_t{8} << 20, 'x'))}};
        else if (row.asked == Asked::Script)
            request = {{"op", "evaluate"}, {"script", "1"}};
        const auto asked = std::chrono::steady_clock::now();
        process->requestAsync(std::move(request), -1, [&](std::optional<fnd::Value> answer) {
            ++replies;
            reply = std::move(answer);
        });
        // What the client's threads work from here on, and the most it holds, against where it
        // was once the request was made and handed over.
        const auto worked = [] {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                + std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
        };
        const auto workedBefore = worked();
        page_test::resetResidentPeak();
        const std::size_t residentBefore = page_test::residentBytes();
        EXPECT_TRUE(web::PageProcess::workUnderWay());
        // In real time: a page growing with no request waiting is no work the client sees under
        // way, which a test's wait would pass over. Each row ends within the clock's bound on a
        // request, whatever its cause, and a row whose limit fired later than another would be
        // ended with the other's cause.
        // The row that answered first has no request for the clock to end: only its memory ends
        // it, as fast as a lowered process on a loaded machine can fill it.
        const auto ended = std::string_view(row.mode) == "hold"
            ? std::chrono::seconds(120)
            : web::PageProcess::requestGuard() + web::PageProcess::kHangTimeout + std::chrono::seconds(10);
        const bool endedInTime = fnd::RunLoop::main().runUntil([&] { return cause && replies > 0; },
            std::chrono::duration<double>(ended).count());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - asked;
        const std::chrono::duration<double> clientWorked = worked() - workedBefore;
        const std::size_t residentMost = page_test::residentPeakBytes();
        process->holdReading(false);
        if (!endedInTime) {
            ADD_FAILURE() << "not ended: " << procText(pid, "stat");
            continue;
        }
        if (row.timed) {
            // The watchdog's first looks, the kill and the reaping, on a loaded machine.
            const auto margin = std::chrono::milliseconds(1000 * web::PageProcess::kSanitizerMemory);
            const auto bound = row.asked == Asked::Script ? web::PageProcess::syncWait() : web::PageProcess::kHangTimeout;
            EXPECT_LE(took, bound + margin) << "ended after " << took.count() << " s: " << *cause;
        }
        if (row.frugal) {
            // A quarter of a second of the client's processor time in all, its 8 MB sent included
            // (as many more in a sanitizer build as its work is slower), and a twentieth of the
            // time a loaded machine stretches the row to (the watchdog's looks go on meanwhile);
            // and 8 MB (as many more as it takes memory).
            EXPECT_LE(clientWorked, std::chrono::milliseconds(250 * web::PageProcess::kSanitizerTime) + took / 20)
                << "the client worked " << clientWorked.count() << " s in " << took.count() << " s";
            EXPECT_LE(residentMost, residentBefore + (std::size_t{8} << 20) * web::PageProcess::kSanitizerMemory)
                << "the client grew from " << (residentBefore >> 20) << " MB to " << (residentMost >> 20) << " MB";
            std::cerr << "[ figures ] " << row.mode << ": ended after " << took.count() << " s, the client worked "
                      << clientWorked.count() << " s, held " << ((std::max(residentMost, residentBefore) - residentBefore) >> 10) << " KB more\n";
        }
        EXPECT_EQ(replies, 1);
        EXPECT_EQ(reply.has_value(), row.answered);
        EXPECT_NE(cause->find(row.cause), std::string::npos) << *cause;
        if (row.guarded) {
            EXPECT_EQ(cause->find("progress"), std::string::npos) << *cause;
        }
        EXPECT_TRUE(process->ended());
        EXPECT_FALSE(process->request({{"op", "ping"}}).has_value()) << "nothing more is asked of it";
        EXPECT_TRUE(page_test::gone(pid)) << "reaped before its end was told";
    }
}

// Requests sent without waiting are answered in order, each callback once; one that waits has
// those sent before it answered first, and log lines past their bound are dropped, not taken
// as a fault.
TEST(PageProcessLimitsTest, RepliesComeInTheOrderAskedAndALogFloodIsNoFault)
{
    for (const bool standInFlood : {false, true}) {
        SCOPED_TRACE(standInFlood ? "a log flood" : "the page program");
        auto process = standInFlood ? web::PageProcess::start(standIn("log-flood")) : web::PageProcess::take();
        ASSERT_TRUE(process);
        int events = 0;
        std::string cause;
        process->onEvent = [&](const fnd::Value&) { ++events; };
        process->onEnded = [&](const std::string& why) { cause = why; };
        std::vector<int> order;
        const auto began = std::chrono::steady_clock::now();
        // Enough that some arrive while the page still works on one before.
        constexpr int kAsked = 20;
        for (int i = 0; i < kAsked; ++i)
            process->requestAsync({{"op", "ping"}}, -1, [&order, i](std::optional<fnd::Value> reply) {
                EXPECT_TRUE(reply.has_value());
                order.push_back(i);
            });
        EXPECT_TRUE(web::PageProcess::workUnderWay());
        const bool answered = pinged(*process).has_value();
        testing_support::runUntilIdle();
        ASSERT_TRUE(answered) << cause;
        std::vector<int> asked(kAsked);
        std::iota(asked.begin(), asked.end(), 0);
        EXPECT_EQ(order, asked);
        EXPECT_FALSE(process->ended());
        if (standInFlood) {
            testing_support::runUntilIdle();
            const auto windows = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count() + 1;
            EXPECT_GT(events, 0);
            // A hundred a second, as the client's log is told: the bound, not whatever it is set to.
            EXPECT_LE(events, 100 * windows) << "of 5,000 lines, a second's each second";
        }
    }
}

// Lines that come while the main thread waits on the page wait for it up to their bound, in count
// and in bytes; the rest are dropped, no fault.
TEST(PageProcessLimitsTest, LinesWaitingForTheMainThreadAreBounded)
{
    struct Row {
        const char* mode;
        std::size_t most;
    };
    // 256 short lines at once, as the client's log is told, or 512 KB of lines of 4,000 bytes:
    // the bounds, not whatever they are set to.
    const Row rows[] = {{"log-held", 256}, {"log-held-long", (std::size_t{512} << 10) / 4000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        auto process = web::PageProcess::start(standIn(row.mode));
        ASSERT_TRUE(process);
        std::size_t events = 0;
        process->onEvent = [&](const fnd::Value&) { ++events; };
        bool answered = false;
        process->requestAsync({{"op", "ping"}}, -1, [&](std::optional<fnd::Value> reply) { answered = reply.has_value(); });
        // The main thread held meanwhile, as by a screenshot's wait.
        ASSERT_TRUE(process->awaitReplies(std::chrono::seconds(60)));
        EXPECT_TRUE(answered);
        testing_support::runUntilIdle();
        EXPECT_GT(events, 0u);
        EXPECT_LE(events, row.most) << "of 300 lines within the rate, while the main thread waited";
        EXPECT_FALSE(process->ended());
    }
}

// A process the client lets go is killed with all its group, however it stands (stopped here),
// and reaped apart from the main thread.
TEST(PageProcessLimitsTest, AProcessLetGoIsKilledWhateverItDoes)
{
    auto process = web::PageProcess::start(standIn("answer"));
    ASSERT_TRUE(process);
    ASSERT_TRUE(pinged(*process).has_value());
    const int pid = process->pid();
    EXPECT_EQ(::getpgid(pid), pid) << "a process group of its own";
    ::kill(pid, SIGSTOP);
    process.reset();
    // In real time: the end is waited for on the watchdog's thread.
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return page_test::gone(pid); }, 30));
}

// A process killed gives its memory back at once, while a thread of it at the lowest priority,
// on a processor kept busy, has yet to run again and end: a spare killed as it drew ahead, on a
// busy machine, held hundreds of megabytes for a minute.
TEST(PageProcessLimitsTest, AKilledProcessGivesItsMemoryBackBeforeItsLastThreadEnds)
{
    // Let go by the client, or killed by it while it still holds the process (past a limit).
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "let go" : "killed");
        auto process = web::PageProcess::start(standIn("lowered-holder"));
        ASSERT_TRUE(process);
        ASSERT_TRUE(pinged(*process).has_value());
        const int pid = process->pid();
        // As any of its threads reads it: its first thread's shows nothing once that one has ended.
        const auto resident = [pid] {
            std::size_t most = 0;
            std::error_code error;
            for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
                std::ifstream statm(task.path() / "statm");
                std::size_t size = 0;
                std::size_t pages = 0;
                statm >> size >> pages;
                most = std::max(most, pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
            }
            return most;
        };
        // In real time: what the process holds is read from the system.
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return resident() >= kLoweredHolding; }, 60));
        // The lowered thread's processor, kept busy until the memory is back.
        BusyProcessor busy;
        if (letGo)
            process.reset();
        else
            process->kill("the test ended it");
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return resident() < kLoweredHolding / 4; }, 5))
            << (resident() >> 20) << " MB still held";
        busy.stop();
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return page_test::gone(pid); }, 60));
    }
}

// A process that only waits, with a request unanswered, for a processor (on a machine too busy to
// give it a tick's time in seconds) or for the client (to send the rest of a large request, or to
// read its answer: a client kept from a processor) is no hang: it is left to answer once it is
// given its turn. A process that sleeps on nothing still is (the "stop" and "ticking-thread" rows
// of AProcessPastALimitOrOutOfTurnIsEndedWithItsCause).
TEST(PageProcessLimitsTest, AProcessThatWaitsIsNoHang)
{
    enum class Waits { ForAProcessor, ForTheRestOfItsRequest, ToReadTheRestOfItsRequest, ForItsAnswerToBeRead, ForTheRestOfItsAnswerToBeRead };
    struct Row {
        const char* what;
        Waits waits;
    };
    const Row rows[] = {
        {"for a processor", Waits::ForAProcessor},
        // 8 MB, as a page's sheets are sent with its load: what the socket takes at once goes.
        {"for the rest of a large request", Waits::ForTheRestOfItsRequest},
        // Read a little at a time on a thread other than the one that serves, as the page
        // program reads: what the socket takes of the client's is its progress.
        {"as it reads the rest of a large request", Waits::ToReadTheRestOfItsRequest},
        {"for its answer to be read", Waits::ForItsAnswerToBeRead},
        // Its first member read, the rest held, as by a client kept from a processor as it reads.
        {"for the rest of its answer to be read", Waits::ForTheRestOfItsAnswerToBeRead},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The hang rule alone is in question: the clock's guard, which a lowered thread on a
        // loaded machine may outwait before its one turn comes, is set past the test's own waits.
        const page_test::PageSettingsKept kept;
        web::PageProcess::setRequestGuard(std::chrono::seconds(240));
        auto process = web::PageProcess::start(standIn(row.waits == Waits::ForAProcessor ? "lowered-work"
                : row.waits == Waits::ToReadTheRestOfItsRequest                            ? "slow-reader"
                                                                                           : "answer"));
        ASSERT_TRUE(process);
        ASSERT_TRUE(pinged(*process).has_value());
        const int pid = process->pid();
        std::optional<std::string> cause;
        process->onEnded = [&](const std::string& why) { cause = why; };
        std::optional<BusyProcessor> busy;
        fnd::Value request{{"op", "work"}};
        if (row.waits == Waits::ForAProcessor)
            busy.emplace();
        else if (row.waits == Waits::ForTheRestOfItsRequest || row.waits == Waits::ToReadTheRestOfItsRequest) {
            process->holdSending(row.waits == Waits::ForTheRestOfItsRequest);
            request["sheets"] = fnd::makeData(fnd::Bytes(std::size_t{8} << 20, 'x'));
        } else if (row.waits == Waits::ForItsAnswerToBeRead) {
            process->holdReading(true);
        } else {
            process->holdReplies(true);
        }
        const auto waitedBefore = testing_support::threadTimes(pid).inLine;
        const auto asked = std::chrono::steady_clock::now();
        bool answered = false;
        process->requestAsync(std::move(request), -1, [&](std::optional<fnd::Value> reply) { answered = reply.has_value(); });
        // Three hang bounds waited in line, or waited on the client with the watchdog looking past
        // twice the bound a few times.
        auto& watchdog = web::PageWatchdog::shared();
        std::optional<std::size_t> turnsPastTheBound;
        // In line, its processor is kept busy until it has waited as long as it waits before it
        // answers: let go earlier, it would work on alone with nothing to wait for; held on, its
        // least share may not come on a loaded machine. Its next turn answers.
        const auto waitedLongEnough = [&] {
            if (row.waits == Waits::ForAProcessor)
                return testing_support::threadTimes(pid).inLine - waitedBefore > kLoweredWorkInLine;
            if (std::chrono::steady_clock::now() - asked < 2 * web::PageProcess::kHangTimeout)
                return false;
            if (!turnsPastTheBound)
                turnsPastTheBound = watchdog.turns();
            return watchdog.turns() >= *turnsPastTheBound + 3;
        };
        const bool waited = fnd::RunLoop::main().runUntil([&] { return cause || answered || waitedLongEnough(); }, 120);
        if (row.waits != Waits::ForAProcessor && row.waits != Waits::ToReadTheRestOfItsRequest) {
            EXPECT_FALSE(answered) << "answered while the client held it back";
        }
        busy.reset();
        process->holdSending(false);
        process->holdReading(false);
        process->holdReplies(false);
        EXPECT_TRUE(waited) << "not kept waiting";
        EXPECT_FALSE(cause.has_value()) << cause.value_or("");
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return answered || cause; }, 60));
        EXPECT_TRUE(answered) << cause.value_or("");
        if (row.waits == Waits::ForAProcessor) {
            EXPECT_GT(testing_support::threadTimes(pid).inLine - waitedBefore, kLoweredWorkInLine) << "it answered before it waited in line";
        }
    }
}

// The frame is sealed at its size: a page process that cuts it short or grows it cannot, and the
// client's mapping reads whole.
TEST(PageProcessLimitsTest, AFrameCannotBeCutShortByThePage)
{
    const auto frame = web::PageProcess::Frame::make(std::size_t{1} << 20);
    ASSERT_TRUE(frame.has_value());
    const std::vector<unsigned char> sevens(frame->bytes, 7);
    ASSERT_EQ(::pwrite(frame->fd, sevens.data(), sevens.size(), 0), static_cast<ssize_t>(sevens.size()));
    const pid_t child = ::fork();
    if (child == 0) {
        const bool cut = ::ftruncate(frame->fd, 0) == 0 || ::ftruncate(frame->fd, 2 << 20) == 0;
        ::_exit(cut ? 1 : 0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child changed the frame's size";
    struct stat file {};
    ASSERT_EQ(::fstat(frame->fd, &file), 0);
    ASSERT_EQ(static_cast<std::size_t>(file.st_size), frame->bytes) << "read past its end, the mapping would fault";
    std::vector<unsigned char> read(frame->bytes);
    ASSERT_TRUE(frame->read(read.data(), read.size()));
    EXPECT_EQ(read, sevens);
    EXPECT_FALSE(frame->read(read.data(), read.size() + 1)) << "past its end";
    frame->drop();
}

// The page program holds nothing of the client's: no secret of its environment, none of its
// descriptors, standard input and output on /dev/null; it runs confined, its address space
// bounded, in a group of its own.
TEST(PageProcessLimitsTest, ThePageProgramHoldsNothingOfTheClients)
{
    // Started for the process, and forked from the zygote, which was started before the secret.
    ASSERT_EQ(web::PageProcess::prepareZygote(), web::PageProcess::kForksFromZygote);
    for (const bool forked : {false, web::PageProcess::kForksFromZygote}) {
        SCOPED_TRACE(forked ? "forked" : "started");
        const page_test::PageSettingsKept kept;
        if (!forked)
            ::setenv("JOBCLIENT_PAGE_PROGRAM", web::PageProcess::programPath().c_str(), 1);
        ::setenv("JOBCLIENT_SERVICE_KEY", "service-key-never-in-a-page", 1);
        const auto file = testing_support::tempDir() / "session";
        std::ofstream(file) << "the user's session";
        const int held = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(held, 0) << "a descriptor without close-on-exec, as a library may leave one";
        // The client's standard descriptors are the file too while the process starts, whatever
        // the test was started with; but standard error in sanitizer builds, whose page processes
        // keep it for their reports.
        const int quiet = web::PageProcess::kSanitizerTime == 1 ? 3 : 2;
        int saved[3];
        for (int fd = 0; fd < quiet; ++fd) {
            saved[fd] = ::dup(fd);
            ::dup2(held, fd);
        }
        auto process = forked ? forkedProcess() : web::PageProcess::start(web::PageProcess::programPath());
        for (int fd = 0; fd < quiet; ++fd) {
            ::dup2(saved[fd], fd);
            ::close(saved[fd]);
        }
        ::close(held);
        ::unsetenv("JOBCLIENT_SERVICE_KEY");
        ::unsetenv("JOBCLIENT_PAGE_PROGRAM");
        ASSERT_TRUE(process);
        EXPECT_EQ(process->forked(), forked);
        // Answered: it reads requests only once confined.
        ASSERT_TRUE(pinged(*process).has_value());
        const int pid = process->pid();

        struct Row {
            const char* what;
            const char* file;
            std::string text;
            bool present;
        };
        const Row rows[] = {
            {"the client's secret", "environ", "service-key-never-in-a-page", false},
            {"seccomp", "status", "Seccomp:\t2", true},
            {"no new privileges", "status", "NoNewPrivs:\t1", true},
            {"its address space bounded", "limits", "Max address space " + std::to_string(web::PageProcess::kAddressSpaceLimit),
                web::PageProcess::kLimitsAddressSpace},
            {"the client's child", "status", "PPid:\t" + std::to_string(::getpid()) + "\n", true},
        };
        for (const Row& row : rows)
            EXPECT_EQ(procText(pid, row.file).find(row.text) != std::string::npos, row.present) << row.what;
        EXPECT_EQ(::getpgid(pid), pid) << "a group of its own";

        // Of the client's, only its end of the channel and the frame: the test's file nowhere,
        // nor its standard input and output.
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        std::vector<int> open;
        for (const auto& entry : std::filesystem::directory_iterator(fds)) {
            EXPECT_NE(std::filesystem::read_symlink(entry.path()), file) << entry.path();
            open.push_back(std::stoi(entry.path().filename().string()));
        }
        // The standard three, the channel, and the frame when the client had one to lend.
        std::sort(open.begin(), open.end());
        EXPECT_EQ(std::vector<int>(open.begin(), open.begin() + std::min<std::size_t>(open.size(), 4)), std::vector<int>({0, 1, 2, 3}));
        EXPECT_LE(open.size(), 5u);
        for (int fd = 0; fd < quiet; ++fd)
            EXPECT_EQ(std::filesystem::read_symlink(fds + "/" + std::to_string(fd)), "/dev/null") << fd;
    }
}

// No page process outlives the client: as it exits, it kills each and waits for its end. The
// client here is a child of the test, which takes in what the child leaves behind.
TEST(PageProcessLimitsTest, NoPageProcessOutlivesTheClient)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ClientAsChild client("page-pid");
    ASSERT_TRUE(client.subreaper());
    EXPECT_EXIT(
        {
            auto process = web::PageProcess::take();
            if (!process || !pinged(*process))
                std::_Exit(3);
            ClientAsChild::tell(*process);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    const int pid = client.pagePid();
    ASSERT_GT(pid, 0);
    // Reaped by the client, it is no child of the test's: left behind, it came to the test.
    siginfo_t info{};
    const int waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG);
    const int error = errno;
    EXPECT_TRUE(waited != 0 && error == ECHILD) << "the page process outlived the client";
}

// A page process dies with the client, even one stopped, which no channel's close can end: the
// client here is a child of the test, killed outright while its page process is stopped, and
// the page process, which comes to the test, must be gone within a second.
TEST(PageProcessLimitsTest, APageProcessDiesWithAClientKilledOutright)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ClientAsChild client("stopped-page-pid");
    ASSERT_TRUE(client.subreaper());
    EXPECT_EXIT(
        {
            auto process = web::PageProcess::take();
            if (!process || !pinged(*process))
                std::_Exit(3);
            ClientAsChild::tell(*process);
            ::kill(process->pid(), SIGSTOP);
            ::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    const int pid = client.pagePid();
    ASSERT_GT(pid, 0);
    // It came to the test as the client died, unreaped: its pidfd tells its end, within a second.
    // Gone already, it ended and was reaped here: it bears a page program's name, and this test
    // program, a client too, reaps such a child of its own as it ends.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0 && errno == ESRCH)
        return;
    ASSERT_GE(pidfd, 0) << std::strerror(errno);
    pollfd ending{pidfd, POLLIN, 0};
    int polled = 0;
    while ((polled = ::poll(&ending, 1, 1000)) < 0 && errno == EINTR) {
    }
    ::close(pidfd);
    EXPECT_TRUE(polled == 1) << "the stopped page process outlived the client by a second";
}

// The next spare starts as a page takes the last, with no time passing on the client's clock,
// and is ready, unasked, for the page after: that one waits for no start.
TEST(PageProcessSpareTest, TheNextSpareStartsAtATakeAndIsReadyForTheNext)
{
    ASSERT_TRUE(web::PageProcess::warmSpare());
    auto first = web::PageProcess::take();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->ready()) << "the spare had finished its start";
    // In real time, the test's clock standing still: a spare started after a delay never comes.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 60));
    auto second = web::PageProcess::take();
    ASSERT_TRUE(second);
    EXPECT_NE(second->pid(), first->pid());
    EXPECT_TRUE(second->ready());
    EXPECT_TRUE(pinged(*second).has_value());
}

namespace {

// The lines of the log that begin with `start`, whatever follows: a line is waited for so, and
// checked whole once it is there, so that a line that says the wrong thing fails at once.
std::vector<std::string> linesFrom(const page_test::LogCapture& log, const std::string& start)
{
    std::vector<std::string> lines;
    std::istringstream text(log.text());
    for (std::string line; std::getline(text, line);) {
        if (line.starts_with(start))
            lines.push_back(line);
    }
    return lines;
}

// `line` with each run of digits one '#': a pid, a status.
std::string numbersBlanked(const std::string& line)
{
    std::string blanked;
    for (const char c : line) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            blanked += c;
        else if (blanked.empty() || blanked.back() != '#')
            blanked += '#';
    }
    return blanked;
}

// A program that cannot be started, told by the system's words, its path escaped as any line
// from outside: `who` is "page program" or "page program's zygote".
std::string notStartedLine(const std::string& who, const std::string& program, int error)
{
    return "jobclient: the " + who + " " + fnd::oneLogLine(program, fnd::kAddressLogBytes) + " could not be started: "
        + std::strerror(error);
}

// A file that is there and may not be run.
std::string notExecutableFile(const std::string& name)
{
    const std::string path = (testing_support::tempDir() / name).string();
    std::ofstream(path) << "#!/bin/sh\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return path;
}

} // namespace

// A spare that cannot be had (its program ends at once, or cannot be started at all) is asked
// again after a pause by the run loop's clock, doubling with each failure in a row, a bounded
// number of times; then the client rests, and only a page that takes a process asks once more.
// Each failure is one line of the log, a start's with the program's path escaped and the cause.
TEST(PageProcessSpareTest, ASpareThatCannotBeHadIsAskedAgainAfterAGrowingPauseThenNoMore)
{
    ASSERT_TRUE(fnd::Clock::current().isVirtual());
    auto& loop = fnd::RunLoop::main();
    struct Case {
        std::string program;
        // How each failure's line begins, and the whole line, its numbers blanked.
        std::string starts;
        std::string line;
    };
    const std::string missing = (testing_support::tempDir() / "no-such\nprogram").string();
    const std::string notExecutable = notExecutableFile("not\texecutable");
    const std::string notStarted = "jobclient: the page program ";
    const Case cases[] = {
        {standIn("exits"), "jobclient: the spare page process ",
         "jobclient: the spare page process # was stopped: it never started: it exited with status #"},
        {missing, notStarted, notStartedLine("page program", missing, ENOENT)},
        {notExecutable, notStarted, notStartedLine("page program", notExecutable, EACCES)},
    };
    EXPECT_NE(cases[1].line.find("no-such\\nprogram could not be started: "), std::string::npos);
    EXPECT_NE(cases[2].line.find("not\\texecutable could not be started: "), std::string::npos);
    for (const Case& row : cases) {
        SCOPED_TRACE(fnd::oneLogLine(row.program, fnd::kAddressLogBytes));
        // A row's ASSERT ends that row alone.
        [&] {
            page_test::LogCapture log;
            const auto failures = [&] { return linesFrom(log, row.starts).size(); };
            // Every failure's line come since the last look is the row's.
            std::size_t looked = 0;
            const auto allSaid = [&] {
                const auto lines = linesFrom(log, row.starts);
                for (; looked < lines.size(); ++looked)
                    EXPECT_EQ(numbersBlanked(lines[looked]), numbersBlanked(row.line)) << "line " << looked;
            };
            web::PageProcess::letSpareGo();
            ::setenv("JOBCLIENT_PAGE_PROGRAM", row.program.c_str(), 1);
            // Whatever fails below, the rows and tests after it start the page program.
            const std::shared_ptr<void> named(nullptr, [](void*) {
                ::unsetenv("JOBCLIENT_PAGE_PROGRAM");
                web::PageProcess::letSpareGo();
            });
            // The page's own start, which fails as it will.
            auto page = web::PageProcess::take();
            std::size_t expected = failures();
            for (int retry = 0; retry <= web::PageProcess::kSpareRetries; ++retry) {
                // Each fails in real time, the clock standing still.
                ++expected;
                ASSERT_TRUE(loop.runUntil([&] { return failures() >= expected; }, 30)) << "attempt " << retry << ": " << log.text();
                EXPECT_EQ(failures(), expected) << "attempt " << retry;
                allSaid();
                if (retry == web::PageProcess::kSpareRetries)
                    break;
                const double pause = std::chrono::duration<double>(web::PageProcess::kSpareRetryPause).count() * (1 << retry);
                EXPECT_NEAR(loop.nextFireTime() - fnd::Clock::current().monotonic(), pause, 1e-6) << "retry " << retry;
                loop.advance(pause);
            }
            EXPECT_EQ(loop.nextFireTime(), std::numeric_limits<double>::infinity()) << "asked again past its retries";
            loop.advance(600);
            testing_support::runUntilQuiet(1);
            EXPECT_EQ(failures(), expected) << log.text();
            // A page asks once more: its own start, and the spare after it, without a pause to come.
            auto next = web::PageProcess::take();
            expected += row.program.ends_with("exits") ? 1 : 2;
            ASSERT_TRUE(loop.runUntil([&] { return failures() >= expected; }, 30)) << log.text();
            EXPECT_EQ(failures(), expected);
            allSaid();
            EXPECT_EQ(loop.nextFireTime(), std::numeric_limits<double>::infinity());
        }();
    }
}

// A wait for the client to rest waits for every page's request, and not for the spare's start:
// the spare here is held in its start for good, and the wait ends once the page has answered.
TEST(PageProcessSpareTest, AWaitForRestWaitsForThePagesRequestsButNotForTheSparesStart)
{
    const page_test::PageSettingsKept kept;
    ASSERT_TRUE(web::PageProcess::warmSpare());
    const std::string held = standIn("held-start");
    ::setenv("JOBCLIENT_PAGE_PROGRAM", held.c_str(), 1);
    auto page = web::PageProcess::take();
    ASSERT_TRUE(page);
    bool answered = false;
    page->requestAsync({{"op", "ping"}}, -1, [&](std::optional<fnd::Value> reply) { answered = reply.has_value(); });
    EXPECT_TRUE(web::RemotePage::workUnderWay()) << "the page's request is unanswered";
    // The spare started: it wrote its pid as it started.
    int sparePid = 0;
    const bool started = fnd::RunLoop::main().runUntil([&] { return bool(std::ifstream(held + ".pid") >> sparePid); }, 60);
    ::unsetenv("JOBCLIENT_PAGE_PROGRAM");
    ASSERT_TRUE(started);
    testing_support::runUntilIdle();
    EXPECT_TRUE(answered) << "the wait came to rest before the page answered";
    EXPECT_FALSE(web::RemotePage::workUnderWay());
    EXPECT_FALSE(fnd::RunLoop::main().hasPostedTasks());
    EXPECT_FALSE(web::PageProcess::spareReady()) << "still in its start";
    // Its start's bound (10 s) not reached: the wait did not wait until the spare was ended.
    EXPECT_FALSE(page_test::gone(sparePid)) << "the wait for rest lasted until the held spare was ended";
    // A page goes to no process that has not started: the held spare is passed over, and goes
    // once let go.
    auto next = web::PageProcess::take();
    ASSERT_TRUE(next);
    EXPECT_NE(next->pid(), sparePid);
    EXPECT_TRUE(pinged(*next).has_value());
    web::PageProcess::letSpareGo();
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return page_test::gone(sparePid); }, 30));
}

// What a spare draws ahead (the client's own set) is paced by a thread of the
// lowest priority, while the thread that answers the page keeps its own; a ping waits for all of
// it.
TEST(PageProcessSpareTest, WhatASpareDrawsAheadIsPacedAtTheLowestPriority)
{
    web::PageProcess::setWarmsUp(true);
    auto process = web::PageProcess::start(web::PageProcess::programPath());
    web::PageProcess::setWarmsUp(false);
    ASSERT_TRUE(process);
    const int pid = process->pid();
    std::optional<int> pacer;
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return (pacer = threadNamed(pid, "page-warm")).has_value(); }, 60))
        << "no pacing thread";
    EXPECT_EQ(::sched_getscheduler(*pacer), SCHED_IDLE);
    EXPECT_EQ(::sched_getscheduler(pid), SCHED_OTHER) << "the page's own thread keeps its priority";
    errno = 0;
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(pid)), 0);
    EXPECT_EQ(errno, 0);
    const auto reply = pinged(*process);
    ASSERT_TRUE(reply.has_value());
    // Each character once in each font, unless the warm-up's bound on its work cut it short (its
    // first line pays for finding and loading the face, dearer on a loaded machine).
    ASSERT_TRUE((*reply)["warmed"].is_number_unsigned() && (*reply)["warmWorkMs"].is_number());
    EXPECT_GE((*reply)["warmed"].get<std::size_t>(), 10u) << "the first line at least";
    std::size_t asked = 0;
    const fnd::Value warm = web::PageProcess::warmRequest();
    for (const auto& font : warm["fonts"])
        asked += fnd::wholeCharacters(font["characters"].get<std::string>()).size();
    if ((*reply)["warmed"].get<std::size_t>() != asked) {
        EXPECT_GE((*reply)["warmWorkMs"].get<double>(), static_cast<double>(web::GlyphWarmUp::kWorkBudget.count()))
            << (*reply)["warmed"] << " characters drawn, and the bound on the work not reached";
    }
}

namespace {

// The client's zygote: its child of the zygote's name; 0 when it has none.
int zygotePid()
{
    for (const int pid : testing_support::childProcesses()) {
        if (procText(pid, "comm") == web::kZygoteName + std::string("\n"))
            return pid;
    }
    return 0;
}

// A process of the test's tracing another: a traced process that ends is a zombie its parent
// cannot reap until its tracer lets go of it (ends).
class HeldExit {
public:
    static std::optional<HeldExit> of(pid_t traced)
    {
        int told[2];
        int hold[2];
        if (::pipe2(told, O_CLOEXEC) != 0)
            return std::nullopt;
        if (::pipe2(hold, O_CLOEXEC) != 0) {
            ::close(told[0]);
            ::close(told[1]);
            return std::nullopt;
        }
        const pid_t tracer = ::fork();
        if (tracer == 0) {
            const char seized = ::ptrace(PTRACE_SEIZE, traced, nullptr, nullptr) == 0 ? 1 : 0;
            (void)!::write(told[1], &seized, 1);
            // Until the test lets go, or ends.
            char nothing = 0;
            ::close(hold[1]);
            (void)!::read(hold[0], &nothing, 1);
            ::_exit(0);
        }
        ::close(told[1]);
        ::close(hold[0]);
        char seized = 0;
        const bool heard = tracer > 0 && ::read(told[0], &seized, 1) == 1;
        ::close(told[0]);
        HeldExit held(tracer, hold[1]);
        if (!heard || seized != 1)
            return std::nullopt;
        return held;
    }

    HeldExit(HeldExit&& other) noexcept
        : tracer_(std::exchange(other.tracer_, -1)), hold_(std::exchange(other.hold_, -1)) { }
    HeldExit& operator=(HeldExit&&) = delete;
    ~HeldExit() { letGo(); }

    void letGo()
    {
        if (hold_ >= 0)
            ::close(std::exchange(hold_, -1));
        if (tracer_ > 0)
            ::waitpid(std::exchange(tracer_, -1), nullptr, 0);
    }

private:
    HeldExit(pid_t tracer, int hold) : tracer_(tracer), hold_(hold) { }

    pid_t tracer_;
    int hold_;
};

} // namespace

// A copy made as the zygote makes a page process is its own thread to the C library, as after
// fork(): the thread's processor clock, which the library makes from its record of the thread,
// is the copy's, where a record left naming the parent's thread would name no thread of the copy.
// And no copy is made of a process with a second thread. Run apart, in a process of one thread.
TEST(PageZygoteTest, ACopyIsItsOwnThreadAndNoneIsMadeBesideAnotherThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const pid_t copy = web::copyProcess(false);
            if (copy == 0) {
                clockid_t clock{};
                timespec worked{};
                std::_Exit(::pthread_getcpuclockid(::pthread_self(), &clock) == 0 && ::clock_gettime(clock, &worked) == 0 ? 0 : 3);
            }
            int status = 0;
            if (copy < 0 || ::waitpid(copy, &status, 0) != copy)
                std::_Exit(4);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::_Exit(5);
            std::mutex mutex;
            std::condition_variable done;
            bool copied = false;
            std::thread other([&] {
                std::unique_lock lock(mutex);
                done.wait(lock, [&] { return copied; });
            });
            const pid_t refused = web::copyProcess(false);
            const int error = errno;
            {
                std::lock_guard lock(mutex);
                copied = true;
            }
            done.notify_all();
            other.join();
            std::_Exit(refused == -1 && error == EAGAIN ? 0 : 6);
        },
        testing::ExitedWithCode(0), "");
}

namespace {

// Whether `pid` was copied from another process and started no program since (the kernel's
// PF_FORKNOEXEC): a zygote's copy, which keeps its zygote's arguments, rather than the zygote.
bool copiedWithoutAStart(int pid)
{
    const std::string stat = procText(pid, "stat");
    const auto end = stat.rfind(')');
    unsigned long flags = 0;
    constexpr unsigned long kForkedNoExec = 0x40;
    return end != std::string::npos && std::sscanf(stat.c_str() + end + 1, " %*c %*d %*d %*d %*d %*d %lu", &flags) == 1
        && (flags & kForkedNoExec) != 0;
}

// The client's zygote, found by the word it is started with, and the arguments it was started
// with, NUL-separated; 0 and nothing when it has none. Its copies have its arguments too, and
// may have lower numbers once numbers wrap.
std::pair<int, std::string> zygoteStarted()
{
    for (const int pid : childrenOfTheTest()) {
        // Read through a stream, which takes a process that ended meanwhile as an empty read.
        std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
        std::ostringstream arguments;
        arguments << cmdline.rdbuf();
        if (arguments.str().find(std::string("--zygote=3") + '\0') != std::string::npos && !copiedWithoutAStart(pid))
            return {pid, arguments.str()};
    }
    return {0, {}};
}

bool startedAhead(const std::string& arguments)
{
    return arguments.find(std::string("--ahead") + '\0') != std::string::npos;
}

} // namespace

// A client that will show pages has the zygote prepared and the spare forked behind its first
// screen, with the zygote's preparation at the lowest priority; what it forks runs at the usual
// one, as the zygote itself does. A page asked for while the zygote still prepares is started,
// and the zygote is started again at the usual priority, for it may wait for a processor for as
// long as others keep the machine busy.
TEST(PageZygoteTest, PreparedAheadItForksPageProcessesAtTheUsualPriority)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    // The zygotes ended are reaped on a thread of their own: none is taken for the one asked.
    const auto noZygoteLeft = [] { return fnd::RunLoop::main().runUntil([] { return zygoteStarted().first == 0; }, 30); };
    const page_test::PageSettingsKept kept(page_test::PageSettingsKept::Zygote::Reset);
    web::PageProcess::letSpareGo();
    web::PageProcess::setZygoteProgram("");
    ASSERT_TRUE(noZygoteLeft());
    // With what it makes ahead for its copies: it is left one thread, or it could fork none.
    web::PageProcess::setWarmsUp(true);
    web::PageProcess::prepareAhead();
    web::PageProcess::setWarmsUp(false);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 60)) << "no spare was forked ahead";
    const auto [zygote, arguments] = zygoteStarted();
    ASSERT_GT(zygote, 0);
    EXPECT_TRUE(startedAhead(arguments));
    EXPECT_NE(arguments.find("--draw-ahead="), std::string::npos);
    auto page = web::PageProcess::take();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->forked());
    EXPECT_TRUE(pinged(*page).has_value());
    EXPECT_EQ(::sched_getscheduler(page->pid()), SCHED_OTHER) << "the page process was forked at the zygote's preparing priority";
    EXPECT_EQ(::sched_getscheduler(zygote), SCHED_OTHER);
    for (const int pid : {page->pid(), zygote}) {
        errno = 0;
        EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(pid)), 0) << "process " << pid << " started lowered";
        EXPECT_EQ(errno, 0);
        // A session is a scheduling group of its own where the kernel groups them: one of the
        // page processes' own would share a single least share of a busy machine.
        EXPECT_EQ(::getsid(pid), ::getsid(0)) << "process " << pid << " in a session apart from the client's";
        EXPECT_EQ(::getpgid(pid), pid) << "process " << pid << " leads no group of its own";
    }
    page.reset();

    web::PageProcess::letSpareGo();
    web::PageProcess::setZygoteProgram(standIn("zygote-unprepared"));
    ASSERT_TRUE(noZygoteLeft());
    web::PageProcess::prepareAhead();
    // A program just started shows its arguments a moment after it is told started.
    int preparing = 0;
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return (preparing = zygoteStarted().first) > 0; }, 30));
    EXPECT_TRUE(startedAhead(zygoteStarted().second));
    // What is prepared ahead is no work under way: a wait for rest comes back as it prepares (it
    // never does).
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([] {
        return !web::RemotePage::workUnderWay() && fnd::DispatchQueue::workerItemCount() == 0 && !fnd::RunLoop::main().hasPostedTasks();
    }, 30)) << "the zygote's preparation counted as work under way";
    EXPECT_EQ(zygoteStarted().first, preparing) << "the zygote preparing ahead was not left to prepare";
    auto meanwhile = web::PageProcess::take();
    ASSERT_TRUE(meanwhile);
    EXPECT_FALSE(meanwhile->forked());
    EXPECT_TRUE(pinged(*meanwhile).has_value());
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return zygoteStarted().first != preparing && zygoteStarted().first > 0; }, 30))
        << "the zygote preparing ahead was kept while a page waited";
    EXPECT_FALSE(startedAhead(zygoteStarted().second));
    meanwhile.reset();
    web::PageProcess::letSpareGo();
    web::PageProcess::setZygoteProgram("");
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([] { return web::PageProcess::liveCount() == 0 && zygoteStarted().first == 0; }, 30));
}

namespace {

// ThreadSanitizer's runtime starts a thread of its own with a process's first other thread and
// keeps it for the process's life: no process comes back to one thread. Told that the process
// enters a sandbox (as a browser's zygote tells it before it forks), the runtime ends that thread
// for good; one is started first so that the runtime's is there to end. Other builds run none.
void endTheSanitizersThread()
{
#if defined(__SANITIZE_THREAD__)
    std::thread([] {}).join();
    __sanitizer_sandbox_on_notify(nullptr);
#endif
}

} // namespace

// A zygote prepared ahead draws what its copies would each draw as spares, once, on its own
// thread, which stays at its priority, lines paced by a thread of the lowest priority that has
// ended by the time the zygote copies itself. Run apart, in a process of one thread.
TEST(PageZygoteTest, WhatItDrawsAheadLeavesItOneThreadAtItsPriority)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            endTheSanitizersThread();
            // Prepared as the zygote is: Pango reads fontconfig on a thread that ends on its own,
            // as many times later in a sanitizer build as its work is slower.
            web::loadFontConfiguration();
            gfx::TextMeasurer::current()->sizeOfLine("页 Page", gfx::Font{"Helvetica", 14});
            const auto becomesSingle = [] {
                return web::becomesSingleThreaded(std::chrono::seconds(5) * web::PageProcess::kSanitizerTime);
            };
            if (!becomesSingle())
                std::_Exit(2);
            const std::size_t drawn = web::GlyphWarmUp::drawAhead(web::PageProcess::warmRequest(), std::chrono::seconds(60));
            if (drawn < 100)
                std::_Exit(3);
            errno = 0;
            const bool atItsPriority = ::sched_getscheduler(0) == SCHED_OTHER && ::getpriority(PRIO_PROCESS, 0) == 0 && errno == 0;
            std::_Exit(becomesSingle() && atItsPriority ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}

// Page processes are forked from the zygote once it is prepared, each the client's own and apart
// from the others: one that ends leaves the zygote serving. A zygote that ends is started again,
// and the page process asked for meanwhile is started as the zygote was.
TEST(PageZygoteTest, PageProcessesAreForkedAndAZygoteThatEndsIsStartedAgain)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    ASSERT_TRUE(web::PageProcess::prepareZygote());
    auto first = forkedProcess();
    auto second = forkedProcess();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->forked() && second->forked());
    EXPECT_NE(first->pid(), second->pid());
    ASSERT_TRUE(pinged(*first).has_value());
    first->kill("the test ended it");
    ASSERT_TRUE(runUntil([&] { return first->ended(); }, 30));
    EXPECT_TRUE(pinged(*second).has_value()) << "its sibling's end is not its own";
    auto third = forkedProcess();
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->forked()) << "the zygote serves after a page process it forked ended";

    // Named so but while it forks.
    int zygote = 0;
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return (zygote = zygotePid()) > 0; }, 30));
    ASSERT_EQ(::kill(zygote, SIGKILL), 0);
    // Reaped off the main thread, as it ends.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return procText(zygote, "stat").empty(); }, 30)) << "the ended zygote was not reaped";
    auto meanwhile = web::PageProcess::start(web::PageProcess::programPath());
    ASSERT_TRUE(meanwhile);
    EXPECT_FALSE(meanwhile->forked());
    EXPECT_TRUE(pinged(*meanwhile).has_value());
    ASSERT_TRUE(web::PageProcess::prepareZygote());
    auto again = forkedProcess();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->forked());
    EXPECT_TRUE(pinged(*again).has_value());
    EXPECT_NE(zygotePid(), zygote);

    // Ended by the client while a tracer holds its exit from the client: the main thread goes on,
    // and the zygote is reaped off it once the tracer lets go.
    zygote = zygotePid();
    ASSERT_GT(zygote, 0);
    auto tracer = HeldExit::of(zygote);
    if (!tracer)
        GTEST_SKIP() << "this machine lets no process trace another";
    std::mutex mutex;
    std::condition_variable changed;
    bool back = false;
    bool letGoFirst = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        // Bounded only for the failure: a main thread that waits for the end waits for this.
        if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return back; })) {
            letGoFirst = true;
            tracer->letGo();
        }
    });
    web::PageProcess::setZygoteProgram("");
    {
        std::lock_guard lock(mutex);
        back = true;
    }
    changed.notify_all();
    guard.join();
    EXPECT_FALSE(letGoFirst) << "the main thread waited for the zygote's end";
    EXPECT_FALSE(procText(zygote, "stat").empty()) << "reaped while its tracer held its exit";
    tracer->letGo();
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return procText(zygote, "stat").empty(); }, 30)) << "the ended zygote was not reaped";
}

namespace {

// Each child of the test as the system shows it, for a failure's message.
std::string childrenTold()
{
    std::string told;
    for (const int pid : childrenOfTheTest())
        told += procText(pid, "stat").substr(0, 48) + "; ";
    return told;
}

// Each pidfd the test holds and the process it names (its Pid line: -1 once that one was
// reaped), for a failure's message.
std::string pidfdsTold()
{
    std::string told;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unread;
        if (std::filesystem::read_symlink(fd.path(), unread).string() != "anon_inode:[pidfd]")
            continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        for (std::string line; std::getline(info, line);)
            if (line.starts_with("Pid:"))
                told += fd.path().filename().string() + " " + line + "; ";
    }
    return told;
}

// The client's children that are left unreaped, and the stand-ins of this test program alive.
std::vector<int> leftBehind()
{
    std::vector<int> left;
    for (const int pid : testing_support::childProcesses()) {
        const std::string stat = procText(pid, "stat");
        std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
        std::string first;
        std::getline(cmdline, first, '\0');
        if (stat.find(") Z ") != std::string::npos || first.find(kStandInPrefix) != std::string::npos)
            left.push_back(pid);
    }
    return left;
}

// A zygote row's end: its spare and zygote let go, and nothing it made left behind.
void expectNothingLeftOnceTheZygoteGoes()
{
    web::PageProcess::letSpareGo();
    web::PageProcess::setZygoteProgram("");
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([] { return leftBehind().empty() && web::PageProcess::liveCount() == 0; }, 30))
        << leftBehind().size() << " left behind; children: " << childrenTold();
}

// One turn of the main loop: its time by the clock, and what of it the thread ran and waited in
// line. What is left of the clock's time the thread waited on something: a lock, a process, a
// descriptor.
struct LoopTurn {
    std::chrono::nanoseconds clock{};
    testing_support::ThreadTimes times;
    std::chrono::steady_clock::time_point ended{};
    // What the client held the loop for: the clock's time less the wait in line, which a starved
    // machine makes whatever the client does.
    std::chrono::nanoseconds held() const { return clock - times.inLine; }
    std::string told() const
    {
        const auto ms = [](std::chrono::nanoseconds time) { return std::to_string(time.count() / 1000000) + " ms"; };
        return "a turn of " + ms(clock) + ": " + ms(times.ran) + " run, " + ms(times.inLine) + " in line for a processor, "
            + ms(clock - times.ran - times.inLine) + " waiting on something";
    }
};

// Where the calling thread sleeps, looked at from a thread of its own every 20 ms while this
// lives: the system call it is in (its number) and the kernel's wait (wchan). A turn held past
// its bound is told by what the thread was found in meanwhile.
class SleepWatch {
public:
    SleepWatch()
        : task_("/proc/self/task/" + std::to_string(::gettid()) + "/")
        , thread_([this] { watch(); })
    {
    }
    ~SleepWatch()
    {
        done_ = true;
        thread_.join();
    }
    SleepWatch(const SleepWatch&) = delete;
    SleepWatch& operator=(const SleepWatch&) = delete;

    // What the thread was found in during the turn, each with how many looks found it there.
    std::string during(const LoopTurn& turn) const
    {
        const auto from = turn.ended - turn.clock;
        std::map<std::string, int> found;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [at, what] : looks_) {
                if (at >= from && at <= turn.ended)
                    ++found[what];
            }
        }
        std::string told;
        for (const auto& [what, looks] : found)
            told += (told.empty() ? "" : ", ") + what + " ×" + std::to_string(looks);
        return told.empty() ? "no look" : told;
    }

private:
    void watch()
    {
        constexpr std::size_t kMostLooks = 10000;
        while (!done_) {
            std::string call;
            std::string wait;
            std::ifstream(task_ + "syscall") >> call;
            std::ifstream(task_ + "wchan") >> wait;
            {
                std::lock_guard lock(mutex_);
                if (looks_.size() < kMostLooks)
                    looks_.emplace_back(std::chrono::steady_clock::now(), "syscall " + call + " in " + wait);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const std::string task_;
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> looks_;
    std::thread thread_;
};

// A row's settings put back as it ends, however it ends, and what it left behind ended: its
// stand-ins still running killed, and the zombies the client never reaped reaped, so that the
// next row starts clean and a row that fails fails alone. Made first in the row.
class RowKept {
public:
    RowKept() = default;
    RowKept(const RowKept&) = delete;
    RowKept& operator=(const RowKept&) = delete;
    ~RowKept()
    {
        settings_.restore();
        const auto running = [] {
            const auto left = leftBehind();
            return std::any_of(left.begin(), left.end(), [](int pid) { return procText(pid, "stat").find(") Z ") == std::string::npos; });
        };
        for (const int pid : leftBehind())
            ::kill(pid, SIGKILL);
        // What the client still watches it reaps itself; the zombies it let be are reaped here.
        fnd::RunLoop::main().runUntil([&] { return web::PageProcess::liveCount() == 0 && !running(); }, 10);
        for (const int pid : leftBehind())
            ::waitpid(pid, nullptr, WNOHANG);
    }

private:
    page_test::PageSettingsKept settings_{page_test::PageSettingsKept::Zygote::Reset};
};

} // namespace

// Whatever the zygote does with a request, the client's main loop turns within a second, a page
// gets a process that has started (a started one when the zygote gives none), the process the
// client already held goes on, and nothing is left behind: no zombie, no process. A copy that
// starts late is no page's until it has started, and then serves; a zygote that names itself is
// given up, its own process never taken for a page's.
TEST(PageZygoteTest, TheClientStandsWhateverTheZygoteDoes)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    for (const char* way : {"silent", "late", "stopped", "self", "other-page", "stranger", "grandchild", "no-channel", "garbage",
             "late-copy", "answers-late", "extra-children", "dies-before-answer", "refuses", "setsid-children",
             "answers-late-outside", "abandoned-outside"}) {
        SCOPED_TRACE(way);
        const RowKept kept;
        page_test::LogCapture log;
        // The late copy is held to the hang bound alone, whenever a loaded machine lets the test
        // see it start: its start's bound, counted from its fork, is taken out of the question.
        const bool lateCopy = std::string_view(way) == "late-copy";
        web::PageProcess::setStartBound(lateCopy ? std::chrono::milliseconds(120000) : web::PageProcess::kStartBound);
        web::PageProcess::letSpareGo();
        web::PageProcess::setZygoteProgram(standIn(std::string("zygote-") + way));
        ASSERT_TRUE(web::PageProcess::prepareZygote());
        const int zygote = zygoteStarted().first;
        // Started, as no spare was kept; the next spare is asked of the zygote.
        auto held = web::PageProcess::take();
        ASSERT_TRUE(held);
        ASSERT_TRUE(pinged(*held).has_value());
        const SleepWatch sleeps;
        auto last = std::chrono::steady_clock::now();
        testing_support::ThreadTimes lastTimes = testing_support::threadTimes();
        LoopTurn longest;
        const bool settled = fnd::RunLoop::main().runUntil(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                const testing_support::ThreadTimes times = testing_support::threadTimes();
                const LoopTurn turn{now - last, {times.ran - lastTimes.ran, times.inLine - lastTimes.inLine}, now};
                if (turn.held() > longest.held())
                    longest = turn;
                last = now;
                lastTimes = times;
                return !web::PageProcess::spareAsked();
            },
            30);
        EXPECT_TRUE(settled) << "the zygote's answer was never taken";
        EXPECT_LE(longest.held(), std::chrono::seconds(1)) << "the main loop was held while the zygote answered: " << longest.told()
                                                 << "; its thread was found in " << sleeps.during(longest);
        auto page = web::PageProcess::take();
        ASSERT_TRUE(page);
        EXPECT_TRUE(pinged(*page).has_value()) << "a page's process did not answer";
        EXPECT_NE(page->pid(), zygote);
        // A zygote that named what it must not (itself, a process the client holds, pid 1, a
        // process not the client's child) or
        // spoke out of its form is given up, and ends: what it named was not taken.
        const std::set<std::string_view> refused{"self", "other-page", "stranger", "grandchild", "garbage"};
        if (refused.count(way) != 0) {
            EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return procText(zygote, "stat").empty(); }, 30))
                << "a zygote whose answer was refused was kept";
        }
        if (refused.count(way) != 0 && std::string_view(way) != "garbage") {
            EXPECT_TRUE(log.holds("it answered no new process of the client's")) << log.text();
        }
        // A refusal is given up, told in the client's words: no number the zygote chose, nor its
        // text.
        if (std::string_view(way) == "refuses") {
            EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return procText(zygote, "stat").empty(); }, 30));
            EXPECT_TRUE(log.holds("given up for the run: it could not fork\n")) << log.text();
            EXPECT_FALSE(log.holds(std::strerror(ENOMEM)) || log.holds(std::to_string(-ENOMEM))) << log.text();
        }
        // A copy not yet started is no page's: the page's process was started for it.
        if (std::string_view(way) == "late-copy") {
            EXPECT_FALSE(page->forked()) << "the page was handed a copy still starting";
        }
        if (std::string_view(way) == "late-copy") {
            // Let go once it has stood unstarted past the hang bound (2 s), the watchdog looking:
            // within its start's bound, it is still there to start.
            const std::string named = standIn("zygote-late-copy");
            int copy = 0;
            ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return bool(std::ifstream(named + ".copy") >> copy); }, 30));
            const auto seen = std::chrono::steady_clock::now();
            ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] {
                return std::chrono::steady_clock::now() - seen > web::PageProcess::kHangTimeout + 4 * web::PageProcess::kWatchInterval;
            }, 30));
            EXPECT_FALSE(page_test::gone(copy)) << "a copy still starting was ended before its start's bound: " << log.text();
            int go = -1;
            ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] {
                return (go = ::open((named + ".go").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0;
            }, 30)) << "the copy does not wait to be let go";
            ::close(go);
            ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 30)) << "the late copy never served";
            auto late = web::PageProcess::take();
            ASSERT_TRUE(late);
            EXPECT_TRUE(late->forked());
            EXPECT_TRUE(pinged(*late).has_value());
        }
        EXPECT_TRUE(pinged(*held).has_value()) << "the process the client held was ended";
        page.reset();
        held.reset();
        web::PageProcess::letSpareGo();
        web::PageProcess::setZygoteProgram("");
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([] { return leftBehind().empty() && web::PageProcess::liveCount() == 0; }, 30))
            << leftBehind().size() << " left behind (" << (leftBehind().empty() ? std::string() : procText(leftBehind().front(), "stat"))
            << "), " << web::PageProcess::liveCount() << " page processes; children: " << childrenTold()
            << "pidfds: " << pidfdsTold();
    }
}

namespace {

// Whether `pid` has ended: reaped, or a zombie left to its parent.
bool endedOrGone(int pid)
{
    const std::string stat = procText(pid, "stat");
    return stat.empty() || stat.find(") Z ") != std::string::npos;
}

} // namespace

// What the zygote forks of its own (no copy of the client's: a child of the zygote's, left in its
// group) goes with it, whether the client ends it (as at the client's end) or it dies.
TEST(PageZygoteTest, WhatAZygoteForksOfItsOwnEndsWithIt)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    enum class End { ByTheClient, ByTheClientWhileTraced, ItDies };
    for (const End end : {End::ByTheClient, End::ByTheClientWhileTraced, End::ItDies}) {
        SCOPED_TRACE(end == End::ItDies ? "it dies" : end == End::ByTheClient ? "the client ends it" : "the client ends it, traced");
        const RowKept kept;
        web::PageProcess::letSpareGo();
        const std::string named = standIn("zygote-keeps-child");
        std::filesystem::remove(named + ".child");
        web::PageProcess::setZygoteProgram(named);
        ASSERT_TRUE(web::PageProcess::prepareZygote());
        const int zygote = zygoteStarted().first;
        ASSERT_GT(zygote, 0);
        int child = 0;
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return bool(std::ifstream(named + ".child") >> child); }, 30));
        ASSERT_GT(child, 0);
        EXPECT_FALSE(endedOrGone(child));
        // Traced, its end is held from the client (as at the client's end, which waits for it
        // only a moment): its group goes as the client ends it, not once it is reaped.
        auto tracer = end == End::ByTheClientWhileTraced ? HeldExit::of(zygote) : std::nullopt;
        if (end == End::ByTheClientWhileTraced && !tracer)
            GTEST_SKIP() << "this machine lets no process trace another";
        if (end == End::ItDies)
            ASSERT_EQ(::kill(zygote, SIGKILL), 0);
        else
            web::PageProcess::setZygoteProgram("");
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return endedOrGone(child); }, 30)) << "the zygote's own child outlived it";
        if (tracer) {
            EXPECT_FALSE(procText(zygote, "stat").empty()) << "reaped while its tracer held its exit";
            tracer->letGo();
        }
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return procText(zygote, "stat").empty(); }, 30)) << "the zygote was not reaped";
        ::kill(child, SIGKILL);
        web::PageProcess::setZygoteProgram("");
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([] { return leftBehind().empty() && web::PageProcess::liveCount() == 0; }, 30))
            << leftBehind().size() << " left behind; children: " << childrenTold();
    }
}

// A copy that never says it is ready is ended at the start's bound, logged as never started (not
// as hung), and another spare asked in its place; a zygote whose copies never start twice running
// is given up for the run at the second, and page processes are started from then on. A copy that
// starts between them ends the run: that zygote is kept.
TEST(PageZygoteTest, AZygoteWhoseCopiesNeverStartIsGivenUp)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    // The spare is asked again after a pause, as the starts' bound passes: both by the clock.
    testing_support::useSystemClock();
    struct Case {
        const char* way;
        bool givenUp;
    };
    const Case cases[] = {{"no-channel", true}, {"stuck-copy", true}, {"copies-nsn", false}};
    const auto neverStarted = [](const page_test::LogCapture& log) {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = log.text().find("was stopped: it never started", at)) != std::string::npos; ++at)
            ++count;
        return count;
    };
    for (const auto& [way, givenUp] : cases) {
        SCOPED_TRACE(way);
        const RowKept kept;
        page_test::LogCapture log;
        web::PageProcess::letSpareGo();
        // Short where no copy is to start; where copies start between those that never do, the
        // start's own bound, which a loaded machine's start may take much of.
        web::PageProcess::setStartBound(givenUp ? std::chrono::milliseconds(3000 * web::PageProcess::kSanitizerMemory) : web::PageProcess::kStartBound);
        web::PageProcess::setZygoteProgram(standIn(std::string("zygote-") + way));
        ASSERT_TRUE(web::PageProcess::prepareZygote());
        const int zygote = zygoteStarted().first;
        auto page = web::PageProcess::take();
        ASSERT_TRUE(page);
        EXPECT_TRUE(pinged(*page).has_value());
        if (givenUp) {
            const bool gone = fnd::RunLoop::main().runUntil([&] { return procText(zygote, "stat").empty(); }, 60);
            web::PageProcess::setStartBound(web::PageProcess::kStartBound);
            EXPECT_TRUE(gone) << "the zygote was kept";
            EXPECT_EQ(neverStarted(log), 2u) << log.text();
            EXPECT_FALSE(log.holds("made no progress")) << log.text();
            EXPECT_TRUE(log.holds("given up for the run: a page process it forked never started (2 failures in a row)")) << log.text();
            auto next = web::PageProcess::take();
            ASSERT_TRUE(next);
            EXPECT_FALSE(next->forked());
            EXPECT_TRUE(pinged(*next).has_value());
            EXPECT_EQ(zygoteStarted().first, 0) << "a zygote given up was started again";
        } else {
            // Never, then started (taken), then never again, then started: one failure in a row.
            // Each copy that never starts is ended only at the start's bound, which a sanitizer
            // build makes longer than a minute: the wait is past it.
            const double servedWithin = std::chrono::duration<double>(web::PageProcess::startBound()).count() + 60;
            for (int copy = 0; copy < 2; ++copy) {
                const bool served = fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, servedWithin);
                ASSERT_TRUE(served) << "copy " << copy << " never served: " << log.text();
                auto forked = web::PageProcess::take();
                ASSERT_TRUE(forked);
                EXPECT_TRUE(forked->forked());
                EXPECT_TRUE(pinged(*forked).has_value());
            }
            web::PageProcess::setStartBound(web::PageProcess::kStartBound);
            EXPECT_EQ(neverStarted(log), 2u) << log.text();
            EXPECT_EQ(zygoteStarted().first, zygote) << log.text();
            EXPECT_FALSE(log.holds("given up")) << log.text();
        }
        page.reset();
        expectNothingLeftOnceTheZygoteGoes();
    }
}

namespace {

// A number of the test program's /proc/self/status (Threads, VmSize in kB); -1 when it has none.
long selfStatus(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// How many lines a stand-in wrote in "<program><kind>".
int linesOf(const std::string& program, const char* kind)
{
    std::ifstream lines(program + kind);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        ++count;
    return count;
}

// How many times a counted stand-in zygote was started.
int startsOf(const std::string& program)
{
    return linesOf(program, ".starts");
}

} // namespace

// A zygote that fails at every request (it dies before its answer, or never answers) is started
// again once, then given up for the run: a client prepared ahead at its launch, no page opened,
// has a spare and pages started by exec, and over 10 s starts no zygote more, its threads and
// mapped size flat. An end is told as an end, with how it ended, not as a wait that ran out.
TEST(PageZygoteTest, AZygoteThatFailsAtEveryRequestIsGivenUpForTheRun)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    // Its failures take real time (a death, a wait of 2 s), and so the span watched.
    testing_support::useSystemClock();
    constexpr auto kWatched = std::chrono::seconds(10);
    struct Case {
        const char* way;
        const char* told;
        const char* notTold;
    };
    const Case cases[] = {
        {"closes-then-exits", "it ended before it answered: it exited with status 3", "did not answer"},
        {"silent", "it did not answer a request within 2 s", "it ended"},
    };
    for (const auto& [way, told, notTold] : cases) {
        SCOPED_TRACE(way);
        const RowKept kept;
        page_test::LogCapture log;
        const std::string program = standIn(std::string("zygote-counted-") + way);
        std::filesystem::remove(program + ".starts");
        web::PageProcess::letSpareGo();
        web::PageProcess::setZygoteProgram(program);
        const auto began = std::chrono::steady_clock::now();
        web::PageProcess::prepareAhead();
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 60))
            << "no spare came; " << startsOf(program) << " zygotes started: " << log.text();
        auto page = web::PageProcess::take();
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->forked());
        EXPECT_TRUE(pinged(*page).has_value()) << "a page's process did not answer";
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 60)) << "no next spare came";
        const long threads = selfStatus("Threads");
        const long mapped = selfStatus("VmSize");
        fnd::RunLoop::main().runUntil([&] { return std::chrono::steady_clock::now() - began >= kWatched; }, 60);
        EXPECT_LE(startsOf(program), 2) << "the zygote was started again after its second failure in a row";
        EXPECT_EQ(zygoteStarted().first, 0) << "a zygote given up was started again";
        EXPECT_FALSE(web::PageProcess::spareAsked());
        EXPECT_LE(selfStatus("Threads"), threads);
        // Less than a thread's stack more.
        EXPECT_LT(selfStatus("VmSize"), mapped + 8192) << "kB";
        EXPECT_TRUE(log.holds(told)) << log.text();
        EXPECT_FALSE(log.holds(notTold)) << log.text();
        const auto givenUp = log.text().find("given up");
        EXPECT_TRUE(givenUp != std::string::npos && log.text().find("given up", givenUp + 1) == std::string::npos) << log.text();
        EXPECT_TRUE(pinged(*page).has_value());
        page.reset();
        expectNothingLeftOnceTheZygoteGoes();
    }
}

// A page whose process never starts (it never says it is ready) is ended at the start's bound,
// logged as never started, and built once more on a process started for it, where it shows: it
// does not fail.
TEST_F(PageProcessTest, APageWhoseProcessNeverStartsIsBuiltOnceMoreOnAProcessStartedForIt)
{
    release = true;
    release.notify_all();
    page_test::LogCapture log;
    const page_test::PageSettingsKept kept;
    web::PageProcess::letSpareGo();
    // Past the hang bound (2 s): a start is no hang.
    web::PageProcess::setStartBound(std::chrono::milliseconds(3000 * web::PageProcess::kSanitizerMemory));
    ::setenv("JOBCLIENT_PAGE_PROGRAM", standIn("never-ready").c_str(), 1);
    web->loadRequest(ui::URLRequest::withURL(site.url("/page.html")));
    std::optional<int> first;
    const bool taken = runUntil([&] { return (first = web->pageProcessId()).has_value(); }, 30);
    ::unsetenv("JOBCLIENT_PAGE_PROGRAM");
    ASSERT_TRUE(taken);
    // A spare that has started is there as the page is built once more, and is not taken for it:
    // every process there before the retry is passed over.
    web::PageProcess::letSpareGo();
    const bool spareStarted = web::PageProcess::warmSpare();
    const bool retryAfter = web->pageProcessId() == first;
    const auto before = childrenOfTheTest();
    const bool done = runUntil([&] { return delegate->finishes > 0 || !delegate->failures.empty(); }, 60);
    web::PageProcess::setStartBound(web::PageProcess::kStartBound);
    ASSERT_TRUE(done);
    EXPECT_TRUE(delegate->failures.empty()) << delegate->failures.front().message;
    EXPECT_NE(web->pageProcessId(), first);
    EXPECT_TRUE(spareStarted);
    if (retryAfter) {
        EXPECT_EQ(before.count(web->pageProcessId().value_or(0)), 0u) << "the page was built once more on the spare";
    }
    EXPECT_GT(greenShown(), 100u);
    EXPECT_TRUE(log.holds("never started")) << log.text();
    EXPECT_FALSE(log.holds("made no progress")) << log.text();
    web::PageProcess::letSpareGo();
}

// A page whose process never starts, and whose process started for it never starts either, is
// built once more and no more: its load fails once, with the cause, and the client rests.
TEST_F(PageProcessTest, APageWhoseRetryNeverStartsEitherFailsOnce)
{
    release = true;
    release.notify_all();
    page_test::LogCapture log;
    web::PageProcess::letSpareGo();
    web::PageProcess::setStartBound(std::chrono::milliseconds(3000 * web::PageProcess::kSanitizerMemory));
    ::setenv("JOBCLIENT_PAGE_PROGRAM", standIn("never-ready").c_str(), 1);
    // Whatever fails below, the tests after it start the page program, with its bound.
    const std::shared_ptr<void> named(nullptr, [](void*) {
        ::unsetenv("JOBCLIENT_PAGE_PROGRAM");
        web::PageProcess::setStartBound(web::PageProcess::kStartBound);
        web::PageProcess::letSpareGo();
    });
    const std::string url = site.url("/page.html");
    const auto stopped = [&, line = "the page " + url + " was stopped: it never started"] {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = log.text().find(line, at)) != std::string::npos; ++at)
            ++count;
        return count;
    };
    web->loadRequest(ui::URLRequest::withURL(url));
    ASSERT_TRUE(runUntil([&] { return delegate->finishes > 0 || !delegate->failures.empty() || stopped() > 2; }, 60));
    ASSERT_EQ(stopped(), 2u) << log.text();
    // Whatever else would come of it has come.
    testing_support::runUntilQuiet(5);
    EXPECT_EQ(stopped(), 2u) << log.text();
    EXPECT_EQ(delegate->finishes, 0);
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures.front().code, ui::WebViewErrorCode::PageProcessGone);
    EXPECT_NE(delegate->failures.front().message.find("never started"), std::string::npos) << delegate->failures.front().message;
}

// At rest (a page process started and answered, nothing asked of it) the watchdog's turns look
// for no stray, which reads a file for each of the client's threads: strays are looked for once a
// child of the client's may have ended, as when a zygote ends.
TEST(PageZygoteTest, TurnsAtRestLookForNoStray)
{
    auto page = web::PageProcess::take();
    ASSERT_TRUE(page);
    ASSERT_TRUE(pinged(*page).has_value());
    auto& watchdog = web::PageWatchdog::shared();
    // What came before (the next spare's answer) is looked at by the turn after it.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return !web::PageProcess::spareAsked() && !web::PageProcess::workUnderWay(); }, 30));
    if (web::PageProcess::kForksFromZygote) {
        // A child's end, heard as the zygote's children's are, wakes a look, and that is all: the
        // rest after it is a rest.
        const std::size_t quiet = watchdog.turns() + 2;
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return watchdog.turns() >= quiet; }, 30));
        const std::size_t before = web::strayLooksMade();
        const pid_t child = ::fork();
        if (child == 0)
            std::_Exit(0);
        ASSERT_GT(child, 0);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return web::strayLooksMade() > before; }, 30)) << "a child's end woke no look";
    }
    const std::size_t settled = watchdog.turns() + 2;
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return watchdog.turns() >= settled; }, 30));
    const std::size_t looks = web::strayLooksMade();
    const std::size_t later = watchdog.turns() + 3;
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return watchdog.turns() >= later; }, 30));
    EXPECT_EQ(web::strayLooksMade(), looks) << "turns at rest looked for strays";
    if (web::PageProcess::kForksFromZygote) {
        ASSERT_TRUE(web::PageProcess::prepareZygote());
        web::PageProcess::setZygoteProgram("");
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return web::strayLooksMade() > looks; }, 30))
            << "no look for strays followed a zygote's end";
    }
    page.reset();
    web::PageProcess::letSpareGo();
}

namespace {

// Whether no SIGKILL was sent to `pid` before this: a stop sent after it is seen (a kill sent
// first would have ended it), and the process let go on.
bool noKillLanded(int pid)
{
    if (::kill(pid, SIGSTOP) != 0)
        return false;
    const auto state = [pid] {
        const std::string stat = procText(pid, "stat");
        const auto close = stat.rfind(')');
        return close == std::string::npos || close + 2 >= stat.size() ? 'X' : stat[close + 2];
    };
    fnd::RunLoop::main().runUntil([&] { return state() != 'S' && state() != 'R'; }, 30);
    const bool stopped = state() == 'T';
    ::kill(pid, SIGCONT);
    return stopped;
}

} // namespace

// No number reaches a signal or a hold unless it names a process the client holds: pid 1 and
// below (0 and -1 name groups and every process), the client itself and its zygote are refused
// wherever a pid is taken, and a group is killed only while its leader is held.
TEST(PageZygoteTest, NoPidButAHeldProcesssIsTakenOrSignalled)
{
    for (const pid_t pid : {-1, 0, 1, ::getpid()}) {
        EXPECT_FALSE(web::pidTakeable(pid)) << pid;
        EXPECT_EQ(web::holdChild(pid), -1) << pid;
    }
    // A child of the client's that nobody holds, leading a group of its own: no group kill
    // reaches it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::alarm(120);
        for (;;)
            ::pause();
    }
    ASSERT_GT(child, 0);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return ::getpgid(child) == child; }, 10));
    EXPECT_FALSE(web::killHeldGroup(child));
    EXPECT_TRUE(noKillLanded(child)) << "a group was killed whose leader was not held";
    const int pidfd = web::holdChild(child);
    ASSERT_GE(pidfd, 0);
    EXPECT_EQ(web::holdChild(child), -1) << "held twice";
    siginfo_t info{};
    EXPECT_TRUE(web::heldAlive(pidfd));
    EXPECT_TRUE(web::killHeldGroup(child));
    EXPECT_TRUE(web::awaitHeld(pidfd, info));
    ::close(pidfd);
    EXPECT_FALSE(web::killHeldGroup(child)) << "a group killed after its leader was reaped";

    if (!web::PageProcess::kForksFromZygote)
        return;
    ASSERT_TRUE(web::PageProcess::prepareZygote());
    const int zygote = zygoteStarted().first;
    ASSERT_GT(zygote, 0);
    EXPECT_FALSE(web::pidTakeable(zygote));
    EXPECT_EQ(web::holdChild(zygote), -1) << "the zygote taken as a page process";
    // Held, and leading its group: refused as a zygote alone.
    EXPECT_FALSE(web::killHeldGroup(zygote));
    EXPECT_TRUE(noKillLanded(zygote)) << "the zygote's group was killed as a page process's";
}

namespace {

// Whether `pid` sleeps (as in a pause), so that a stop sent to it is seen.
bool asleep(int pid)
{
    const std::string stat = procText(pid, "stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

// The client's children bearing the stand-in zygote's name that lead a session of their own and
// live: what its setsid-children way left.
std::size_t namedSessionLeaders()
{
    std::size_t count = 0;
    for (const int pid : testing_support::childProcesses()) {
        const std::string stat = procText(pid, "stat");
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        char state = 0;
        int parent = 0;
        int group = 0;
        int session = 0;
        if (open == std::string::npos || close == std::string::npos
            || std::sscanf(stat.c_str() + close + 1, " %c %d %d %d", &state, &parent, &group, &session) != 4)
            continue;
        count += stat.substr(open + 1, close - open - 1) == "page-stand-in-z" && session == pid && state != 'Z';
    }
    return count;
}

} // namespace

// At its end the client ends what its zygotes made and nobody holds, wherever it went, by the rule
// that makes it a stray: children bearing the zygote's name gone to sessions of their own, and
// children left in the zygote's group. The client is a child of the test, which takes in what it
// leaves: nothing of it lives on unkilled.
TEST(PageZygoteTest, WhatAZygoteMadeEndsWithTheClient)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test again up to its statement, in no folder of its own: it takes the
    // stand-ins from the test's.
    constexpr const char* kFolder = "JOBCLIENT_TEST_STAND_IN_FOLDER";
    ::setenv(kFolder, testing_support::tempDir().c_str(), 0);
    const std::filesystem::path folder = std::getenv(kFolder);
    const std::shared_ptr<void> unset(nullptr, [kFolder](void*) { ::unsetenv(kFolder); });
    ASSERT_TRUE(folder.is_absolute());
    for (const char* way : {"setsid-children", "extra-children"}) {
        SCOPED_TRACE(way);
        const std::string named = (folder / (std::string(kStandInPrefix) + "zygote-" + way)).string();
        std::error_code error;
        std::filesystem::remove(named, error);
        std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), named, error);
        const auto before = childrenOfTheTest();
        std::set<int> left;
        {
            ClientAsChild client("zygote-made-pid");
            ASSERT_TRUE(client.subreaper());
            const bool setsid = std::string_view(way) == "setsid-children";
            EXPECT_EXIT(
                {
                    // A handler of the program's own, installed before the page layer's: still told
                    // of each child's end, as the children the zygote makes end at once.
                    static std::atomic<int> endsHeardEarlier{0};
                    struct sigaction earlier{};
                    earlier.sa_handler = [](int) { endsHeardEarlier.fetch_add(1); };
                    sigemptyset(&earlier.sa_mask);
                    earlier.sa_flags = SA_RESTART;
                    if (::sigaction(SIGCHLD, &earlier, nullptr) != 0)
                        std::_Exit(2);
                    web::PageProcess::letSpareGo();
                    web::PageProcess::setZygoteProgram(named);
                    if (!web::PageProcess::prepareZygote())
                        std::_Exit(3);
                    // Two requests, each leaving a child that lives on.
                    auto page = web::PageProcess::take();
                    if (!page || !fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 60))
                        std::_Exit(4);
                    auto forked = web::PageProcess::take();
                    if (!forked || !forked->forked() || !pinged(*forked))
                        std::_Exit(5);
                    if (setsid && !fnd::RunLoop::main().runUntil([] { return namedSessionLeaders() >= 2; }, 60))
                        std::_Exit(6);
                    if (!fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 60))
                        std::_Exit(7);
                    if (!fnd::RunLoop::main().runUntil([] { return endsHeardEarlier.load() > 0; }, 30))
                        std::_Exit(8);
                    std::exit(0);
                },
                testing::ExitedWithCode(0), "");
            // What the client left came to the test: each must have been killed (a stop sent now
            // is not seen), or be gone.
            for (const int pid : childrenOfTheTest()) {
                if (before.count(pid) == 0 && !endedOrGone(pid) && noKillLanded(pid))
                    left.insert(pid);
            }
            std::string told;
            for (const int pid : left)
                told += procText(pid, "stat").substr(0, 48) + "; ";
            EXPECT_TRUE(left.empty()) << left.size() << " outlived the client unkilled: " << told;
        }
    }
}

// A zygote that fails every other request (it serves one with a copy that starts, then dies
// before it answers the next) is given up on its failures among its latest requests, though a
// copy that starts ends each run of them: within a few starts, every page served meanwhile, and
// started from then on.
TEST(PageZygoteTest, AZygoteFailingEveryOtherRequestIsGivenUpWithinAFewStarts)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    // Its failures take real time (a death, a spare asked again after a pause).
    testing_support::useSystemClock();
    page_test::LogCapture log;
    const std::string program = standIn("zygote-counted-serves-then-dies");
    std::filesystem::remove(program + ".starts");
    web::PageProcess::letSpareGo();
    web::PageProcess::setZygoteProgram(program);
    const std::shared_ptr<void> restored(nullptr, [](void*) {
        web::PageProcess::letSpareGo();
        web::PageProcess::setZygoteProgram("");
    });
    ASSERT_TRUE(web::PageProcess::prepareZygote());
    const std::string givenUp = "given up for the run: it ended before it answered: it crashed (Killed) (3 failures in its last 10 requests)";
    int pages = 0;
    int forked = 0;
    for (; pages < 16 && !log.holds("given up"); ++pages) {
        auto page = web::PageProcess::take();
        ASSERT_TRUE(page);
        forked += page->forked();
        EXPECT_TRUE(pinged(*page).has_value()) << "page " << pages << " was not served: " << log.text();
        // The next spare, forked or started, whatever the zygote did with its request.
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 60))
            << "no spare came after page " << pages << ": " << log.text();
    }
    EXPECT_TRUE(log.holds(givenUp)) << pages << " pages: " << log.text();
    EXPECT_FALSE(log.holds("in a row")) << log.text();
    EXPECT_LE(startsOf(program), 3) << log.text();
    EXPECT_GE(forked, 1) << "no page was served by a copy";
    EXPECT_EQ(zygoteStarted().first, 0) << "a zygote given up was started again";
    auto next = web::PageProcess::take();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->forked());
    EXPECT_TRUE(pinged(*next).has_value());
    next.reset();
    expectNothingLeftOnceTheZygoteGoes();
}

// A zygote that cannot be started (its program missing, or not executable, or the client out of
// descriptors for its socket pair) is told once, by its path escaped as any line from outside and
// the system's words, and given up for the run: the page and its spare are started by exec, and no
// zygote is started again.
TEST(PageZygoteTest, AZygoteThatCannotBeStartedIsToldByItsPathAndCause)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    struct Case {
        std::string program;
        int error;
        // Prepared with no descriptor to be had: the soft limit on them 0 around its start.
        bool noDescriptors = false;
    };
    const std::string missing = (testing_support::tempDir() / "no-such\nzygote").string();
    const Case cases[] = {{missing, ENOENT}, {notExecutableFile("zygote\tnot executable"), EACCES},
        {standIn("zygote-unprepared"), EMFILE, true}};
    const std::string starts = "jobclient: the page program's zygote ";
    for (const Case& row : cases) {
        SCOPED_TRACE(fnd::oneLogLine(row.program, fnd::kAddressLogBytes));
        // A row's ASSERT ends that row alone.
        [&] {
            const RowKept kept;
            page_test::LogCapture log;
            web::PageProcess::letSpareGo();
            web::PageProcess::setZygoteProgram(row.program);
            if (row.noDescriptors) {
                rlimit kept{};
                ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &kept), 0);
                rlimit none = kept;
                none.rlim_cur = 0;
                ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
                const bool prepared = web::PageProcess::prepareZygote();
                ::setrlimit(RLIMIT_NOFILE, &kept);
                EXPECT_FALSE(prepared);
            }
            auto page = web::PageProcess::take();
            ASSERT_TRUE(page);
            ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !linesFrom(log, starts).empty(); }, 30)) << log.text();
            const std::string line = notStartedLine("page program's zygote", row.program, row.error);
            EXPECT_EQ(linesFrom(log, starts), std::vector<std::string>{line});
            EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](unsigned char c) { return std::iscntrl(c); })) << line;
            EXPECT_TRUE(pinged(*page).has_value());
            ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 60)) << log.text();
            auto next = web::PageProcess::take();
            ASSERT_TRUE(next);
            EXPECT_FALSE(next->forked());
            EXPECT_TRUE(pinged(*next).has_value());
            EXPECT_EQ(zygoteStarted().first, 0);
            EXPECT_EQ(linesFrom(log, starts).size(), 1u) << "a zygote given up was started again: " << log.text();
        }();
    }
}

// A zygote that fails now and then, far apart (every fifth request over all its starts: it dies
// before it answers, or the copy it makes never starts), is kept: each copy that starts pushes an
// older failure out of its latest requests, and no third comes among them. Every page after the
// first is forked, and a zygote that died is started again once, at the next need.
TEST(PageZygoteTest, AZygoteFailingFarApartIsKept)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    // Its failures take real time (a death, a start's bound, a spare asked again after a pause).
    testing_support::useSystemClock();
    struct Case {
        const char* way;
        const char* told;
        // The zygotes started over the row: one more after each death.
        int starts;
    };
    // Four failures (the 5th, 10th, 15th and 20th requests), and the 21st served.
    constexpr int kRequests = 21;
    constexpr int kFailures = 4;
    const Case cases[] = {
        {"fifth-dies", "is ended, to be started again when a page process is next needed: it ended before it answered: ", 1 + kFailures},
        {"fifth-never-starts", "was stopped: it never started", 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.way);
        // A row's ASSERT ends that row alone.
        [&] {
            const RowKept kept;
            page_test::LogCapture log;
            const std::string program = standIn(std::string("zygote-counted-") + row.way);
            std::filesystem::remove(program + ".starts");
            std::filesystem::remove(program + ".asked");
            web::PageProcess::letSpareGo();
            // A copy that never starts is ended at this bound; one that starts says so at once.
            web::PageProcess::setStartBound(std::chrono::milliseconds(3000 * web::PageProcess::kSanitizerMemory));
            web::PageProcess::setZygoteProgram(program);
            ASSERT_TRUE(web::PageProcess::prepareZygote());
            const int zygote = zygoteStarted().first;
            ASSERT_GT(zygote, 0);
            const auto failures = [&] {
                int count = 0;
                for (std::size_t at = 0; (at = log.text().find(row.told, at)) != std::string::npos; ++at)
                    ++count;
                return count;
            };
            int pages = 0;
            int forked = 0;
            for (; pages < 40 && linesOf(program, ".asked") < kRequests && !log.holds("given up"); ++pages) {
                auto page = web::PageProcess::take();
                ASSERT_TRUE(page);
                forked += page->forked();
                EXPECT_TRUE(pinged(*page).has_value()) << "page " << pages << " was not served: " << log.text();
                // The next spare, past a failed request's end or its copy's bound.
                ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 60))
                    << "no spare came after page " << pages << ": " << log.text();
            }
            EXPECT_FALSE(log.holds("given up")) << linesOf(program, ".asked") << " requests: " << log.text();
            EXPECT_EQ(linesOf(program, ".asked"), kRequests);
            EXPECT_EQ(failures(), kFailures) << log.text();
            EXPECT_EQ(forked, pages - 1) << "a page after the first was started";
            EXPECT_EQ(startsOf(program), row.starts) << log.text();
            if (row.starts == 1) {
                EXPECT_EQ(zygoteStarted().first, zygote) << "the zygote was ended";
            }
            auto next = web::PageProcess::take();
            ASSERT_TRUE(next);
            EXPECT_TRUE(next->forked()) << "the zygote no longer serves: " << log.text();
            EXPECT_TRUE(pinged(*next).has_value());
            next.reset();
            expectNothingLeftOnceTheZygoteGoes();
        }();
    }
}

// A look for strays takes neither a page program the client has started and not yet held (a look
// may fall between the spawn and its hold), nor a child of the client's own that bears its name,
// even once a zygote has borne that name too. No zygote runs meanwhile, so that a stray known by
// its name would be ended at once.
TEST(PageZygoteTest, AStrayLookTakesNeitherAStartInFlightNorTheClientsOwnForks)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    web::PageProcess::letSpareGo();
    // Its names (the stand-in's, and the client's own, which it took) are a zygote's from its end.
    web::PageProcess::setZygoteProgram(standIn("zygote-named-as-client"));
    const std::shared_ptr<void> restored(nullptr, [](void*) { web::PageProcess::setZygoteProgram(""); });
    ASSERT_TRUE(web::PageProcess::prepareZygote());
    const int zygote = zygoteStarted().first;
    ASSERT_GT(zygote, 0);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return procText(zygote, "comm") == procText(::getpid(), "comm"); }, 30));
    web::PageProcess::setZygoteProgram("");
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return procText(zygote, "stat").empty(); }, 30)) << "the zygote was not reaped";

    // A page program started by exec, of a name a zygote had, leading its group: the client's own
    // until it is held.
    const std::string program = standIn("zygote-unprepared");
    const pid_t started = web::spawnPageProgram(program, {}, {});
    ASSERT_GT(started, 0);
    const std::shared_ptr<void> abandoned(nullptr, [started](void*) { web::abandonSpawn(started); });
    // Waiting, so that a stop sent is seen; unless a look has ended it already.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] {
        return (procText(started, "comm") == "page-stand-in-z\n" && asleep(started)) || endedOrGone(started);
    }, 30));
    web::reapStrays();
    EXPECT_TRUE(!endedOrGone(started) && noKillLanded(started)) << "a page program started and not yet held was taken for a stray";

    // A fork of the client's, which bears its name, in a session of its own.
    const pid_t fork = ::fork();
    if (fork == 0) {
        ::setsid();
        ::alarm(120);
        for (;;)
            ::pause();
    }
    ASSERT_GT(fork, 0);
    const std::shared_ptr<void> reaped(nullptr, [fork](void*) {
        ::kill(fork, SIGKILL);
        ::waitpid(fork, nullptr, 0);
    });
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return (::getsid(fork) == fork && asleep(fork)) || endedOrGone(fork); }, 30));
    web::reapStrays();
    EXPECT_TRUE(!endedOrGone(fork) && noKillLanded(fork)) << "the client's own fork was taken for a stray";
}

// While a tracer holds an ended zygote's exit from the client, the waiting thread looks at it
// again only after a pause, neither spinning on it nor blocking, and reaps it once let go.
TEST(PageZygoteTest, AnExitATracerHoldsIsLookedAtAfterAPause)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    testing_support::useSystemClock();
    web::PageProcess::letSpareGo();
    ASSERT_TRUE(web::PageProcess::prepareZygote());
    const int zygote = zygoteStarted().first;
    ASSERT_GT(zygote, 0);
    auto tracer = HeldExit::of(zygote);
    if (!tracer)
        GTEST_SKIP() << "this machine lets no process trace another";
    const std::size_t before = web::ZygoteClient::tracedLooks();
    web::PageProcess::setZygoteProgram("");
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return web::ZygoteClient::tracedLooks() > before; }, 30))
        << "the held exit was not looked at";
    const auto from = std::chrono::steady_clock::now();
    const std::size_t first = web::ZygoteClient::tracedLooks();
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return web::ZygoteClient::tracedLooks() >= first + 3; }, 30))
        << "the held exit was looked at no more";
    const auto took = std::chrono::steady_clock::now() - from;
    const std::size_t looks = web::ZygoteClient::tracedLooks() - first;
    // A pause at least between each two looks.
    EXPECT_LE(looks, static_cast<std::size_t>(took / web::ZygoteClient::kTracedLook) + 1)
        << looks << " looks in " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_FALSE(procText(zygote, "stat").empty()) << "reaped while its tracer held its exit";
    tracer->letGo();
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return procText(zygote, "stat").empty(); }, 30)) << "the ended zygote was not reaped";
}

namespace {

// Gives the number `pid`, free, to the next process made, where the system lets the test say so;
// false otherwise.
bool nextPidIs(pid_t pid)
{
    std::ofstream last("/proc/sys/kernel/ns_last_pid");
    last << pid - 1;
    last.flush();
    return bool(last);
}

// A process that is no child of the test's: a child of a helper the test forks, bearing the
// stand-in zygote's name and leading its group, made when the number `pid` is free, so that it
// gets it where the system lets the test say so. The helper and what it made end with the value.
class Stranger {
public:
    explicit Stranger(pid_t pid)
    {
        int told[2];
        if (::pipe2(told, O_CLOEXEC) != 0)
            return;
        const std::string number = std::to_string(pid - 1);
        helper_ = ::fork();
        if (helper_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int last = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
            if (last >= 0) {
                (void)!::write(last, number.data(), number.size());
                ::close(last);
            }
            const pid_t made = ::fork();
            if (made == 0) {
                ::prctl(PR_SET_NAME, "page-stand-in-z");
                ::setpgid(0, 0);
                ::alarm(120);
                for (;;)
                    ::pause();
            }
            (void)!::write(told[1], &made, sizeof made);
            ::alarm(120);
            for (;;)
                ::pause();
        }
        ::close(told[1]);
        if (helper_ < 0 || ::read(told[0], &pid_, sizeof pid_) != static_cast<ssize_t>(sizeof pid_))
            pid_ = -1;
        ::close(told[0]);
    }
    ~Stranger()
    {
        if (pid_ > 0)
            ::kill(pid_, SIGKILL);
        if (helper_ > 0) {
            ::kill(helper_, SIGKILL);
            ::waitpid(helper_, nullptr, 0);
        }
    }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t helper_ = -1;
    pid_t pid_ = -1;
};

} // namespace

// A look for strays reads /proc outside its lock: a page process held at the read, ended and
// reaped by its holder before the look acts, may leave its number to another process. That one is
// signalled only if it is an unreaped child of the client's that is a stray by its own facts:
// neither a stranger bearing a zygote's name, nor a fork of the client's own.
TEST(PageZygoteTest, AStrayLookSignalsNoProcessThatTookAReapedNumber)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    for (const bool stranger : {true, false}) {
        SCOPED_TRACE(stranger ? "a stranger took the number" : "a fork of the client's took it");
        web::PageProcess::letSpareGo();
        web::PageProcess::setZygoteProgram(standIn("zygote-copies-s"));
        const std::shared_ptr<void> restored(nullptr, [](void*) {
            web::PageProcess::letSpareGo();
            web::PageProcess::setZygoteProgram("");
        });
        ASSERT_TRUE(web::PageProcess::prepareZygote());
        const int zygote = zygoteStarted().first;
        ASSERT_GT(zygote, 0);
        auto page = forkedProcess();
        ASSERT_TRUE(page && page->forked());
        ASSERT_TRUE(pinged(*page).has_value());
        const int pid = page->pid();
        // No zygote running: the copy, bearing its name in a group of its own, would be ended at
        // once were it not held.
        web::PageProcess::setZygoteProgram("");
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return procText(zygote, "stat").empty(); }, 30));

        // A look, held once it has read /proc until the number is another's. What the hook holds
        // is its own: a look of the watchdog's may call it after the test let go of it.
        struct Gate {
            std::mutex mutex;
            std::condition_variable changed;
            bool read = false;
            bool go = false;
            void open()
            {
                {
                    std::lock_guard lock(mutex);
                    read = go = true;
                }
                changed.notify_all();
            }
        };
        const auto gate = std::make_shared<Gate>();
        web::setStrayLookRead([gate] {
            std::unique_lock lock(gate->mutex);
            if (std::exchange(gate->read, true))
                return;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->go; });
        });
        std::thread look([] { web::reapStrays(); });
        const std::shared_ptr<void> released(nullptr, [&](void*) {
            gate->open();
            if (look.joinable())
                look.join();
            web::setStrayLookRead(nullptr);
        });
        {
            std::unique_lock lock(gate->mutex);
            ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(30), [&] { return gate->read; })) << "no look read /proc";
        }
        ASSERT_FALSE(procText(pid, "stat").empty()) << "the page process ended before the look read it";
        page->kill("the test ended it");
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return procText(pid, "stat").empty(); }, 30)) << "its holder did not reap it";
        std::optional<Stranger> other;
        pid_t fork = -1;
        if (stranger) {
            other.emplace(pid);
        } else if (nextPidIs(pid)) {
            fork = ::fork();
            if (fork == 0) {
                ::setpgid(0, 0);
                ::alarm(120);
                for (;;)
                    ::pause();
            }
        }
        const std::shared_ptr<void> reaped(nullptr, [fork](void*) {
            if (fork > 0) {
                ::kill(fork, SIGKILL);
                ::waitpid(fork, nullptr, 0);
            }
        });
        const pid_t taker = stranger ? other->pid() : fork;
        if (taker != pid)
            GTEST_SKIP() << "the system gave the test no say in a process's number";
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] {
            return ::getpgid(taker) == taker && asleep(taker) && (!stranger || procText(taker, "comm") == "page-stand-in-z\n");
        }, 30));
        gate->open();
        look.join();
        EXPECT_TRUE(noKillLanded(taker)) << "the process that took a reaped page process's number was signalled";
        web::setStrayLookRead(nullptr);
    }
}

// A child of the client's that a zygote made and never named, ending long after the zygote
// answered, the client at rest (no page opened since, nothing asked, the watchdog resting), is
// reaped within a second or so of its end: its end wakes a look, which no turn at rest makes.
// Whether it went to a session of its own or stayed in the zygote's group.
TEST(PageZygoteTest, AStrayEndingAtRestIsReapedSoon)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    constexpr double kReapedWithin = 3;
    for (const char* way : {"late-child-session", "late-child-group"}) {
        SCOPED_TRACE(way);
        const RowKept kept;
        web::PageProcess::letSpareGo();
        const std::string named = standIn(std::string("zygote-") + way);
        std::filesystem::remove(named + ".late");
        web::PageProcess::setZygoteProgram(named);
        ASSERT_TRUE(web::PageProcess::prepareZygote());
        // Started, as no spare was kept; the next spare is asked of the zygote, which makes the
        // child beside it.
        auto page = web::PageProcess::take();
        ASSERT_TRUE(page);
        ASSERT_TRUE(pinged(*page).has_value());
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return web::PageProcess::spareReady(); }, 60)) << "no spare came";
        int child = 0;
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return bool(std::ifstream(named + ".late") >> child); }, 30));
        ASSERT_GT(child, 0);
        // At rest: the answer taken, the looks it woke made, and the watchdog's turns resting.
        auto& watchdog = web::PageWatchdog::shared();
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return !web::PageProcess::spareAsked() && !web::PageProcess::workUnderWay(); }, 30));
        const std::size_t settled = watchdog.turns() + 2;
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return watchdog.turns() >= settled; }, 30));
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return asleep(child); }, 30)) << "the child is not waiting: " << procText(child, "stat");
        int go = -1;
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] {
            return (go = ::open((named + ".ends").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0;
        }, 30)) << "the child does not wait to be let go";
        ::close(go);
        const auto let = std::chrono::steady_clock::now();
        const bool reaped = fnd::RunLoop::main().runUntil([&] { return procText(child, "stat").empty(); }, kReapedWithin);
        EXPECT_TRUE(reaped) << "ended " << kReapedWithin << " s ago and not reaped: " << procText(child, "stat");
        if (reaped) {
            RecordProperty(std::string(way) + "_reaped_ms",
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - let).count()));
        }
        EXPECT_TRUE(pinged(*page).has_value()) << "the page's process was ended";
        page.reset();
        expectNothingLeftOnceTheZygoteGoes();
    }
}

// As the client ends, a stray is killed whatever list of children it is on as the end reads them:
// a stray of a thread that ends while the end reads the lists goes to the main thread's list,
// read already, after the ended thread's list is gone. The lists are read until two reads agree.
TEST(PageZygoteTest, TheEndFindsAStrayHandedToAnotherThreadAsItReads)
{
    // A zygote running of the stand-in's name, held, started before the stray: no look but the
    // end's takes a stray known by that name.
    const pid_t zygote = web::spawnPageProgram(standIn("zygote-unprepared"), {}, {}, true);
    ASSERT_GT(zygote, 0);
    const int held = web::holdChild(zygote);
    if (held < 0)
        web::abandonSpawn(zygote);
    ASSERT_GE(held, 0);
    web::noteZygote(zygote);
    const std::shared_ptr<void> zygoteEnded(nullptr, [zygote, held](void*) {
        web::killZygoteGroup(zygote);
        siginfo_t info{};
        web::awaitHeld(held, info);
        ::close(held);
    });

    // A thread whose child bears the zygote's name and leads a session of its own: a stray.
    struct Owner {
        std::mutex mutex;
        std::condition_variable changed;
        pid_t child = 0;
        bool end = false;
        std::thread thread;
        void stop()
        {
            {
                std::lock_guard lock(mutex);
                end = true;
            }
            changed.notify_all();
            if (thread.joinable())
                thread.join();
        }
    };
    const auto owner = std::make_shared<Owner>();
    const std::shared_ptr<void> stopped(nullptr, [owner](void*) { owner->stop(); });
    const auto made = std::make_shared<std::promise<std::pair<pid_t, pid_t>>>();
    owner->thread = std::thread([owner, made] {
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_NAME, "page-stand-in-z");
            ::setsid();
            ::alarm(120);
            for (;;)
                ::pause();
        }
        made->set_value({static_cast<pid_t>(::gettid()), child});
        std::unique_lock lock(owner->mutex);
        owner->changed.wait(lock, [&] { return owner->end; });
    });
    const auto [thread, child] = made->get_future().get();
    ASSERT_GT(child, 0);
    const std::shared_ptr<void> reaped(nullptr, [child](void*) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    });
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] {
        return ::getsid(child) == child && procText(child, "comm") == "page-stand-in-z\n" && asleep(child);
    }, 30));

    // Once the end's first read has read the main thread's list, and before the owner's, the owner
    // ends: its child is handed to the main thread. A look of another thread's is let be.
    struct Move {
        std::mutex mutex;
        bool done = false;
        bool handed = false;
        std::vector<pid_t> readBefore;
    };
    const auto move = std::make_shared<Move>();
    const auto mainThread = std::this_thread::get_id();
    const pid_t self = ::getpid();
    web::setChildrenListRead([move, owner, mainThread, self, child](pid_t read) {
        if (std::this_thread::get_id() != mainThread)
            return;
        std::lock_guard lock(move->mutex);
        if (move->done)
            return;
        move->readBefore.push_back(read);
        if (read != self)
            return;
        move->done = true;
        owner->stop();
        const std::string mainList = "/proc/self/task/" + std::to_string(self) + "/children";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(move->handed = [&] {
            std::ifstream listed(mainList);
            for (pid_t pid = 0; listed >> pid;)
                if (pid == child)
                    return true;
            return false;
        }()) && std::chrono::steady_clock::now() < until)
            // No event tells that an ended thread's children were handed on: the list is looked
            // at again as soon as the exiting thread has had the processor.
            std::this_thread::yield();
    });
    const std::shared_ptr<void> unhooked(nullptr, [](void*) { web::setChildrenListRead(nullptr); });
    web::endStrays(std::chrono::milliseconds(5000));
    web::setChildrenListRead(nullptr);
    {
        std::lock_guard lock(move->mutex);
        ASSERT_TRUE(move->done) << "the end read no list of the main thread's";
        ASSERT_TRUE(move->handed) << "the child was not handed to the main thread";
        // Else the owner's list was read before the child left it, and the end could not miss it.
        ASSERT_EQ(std::count(move->readBefore.begin(), move->readBefore.end(), thread), 0) << "the owner's list was read first";
    }
    EXPECT_TRUE(procText(child, "stat").empty()) << "the stray was not killed and reaped: " << procText(child, "stat");
}
