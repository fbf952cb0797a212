#include "tests/support/TestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/RemotePage.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/media/AudioSession.h"
#include "platform/net/CookieStore.h"
#include "platform/net/Reachability.h"
#include "platform/net/Transfer.h"
#include "platform/net/TransferWorker.h"
#include "platform/net/URLCache.h"
#include "platform/services/StandIns.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoAlbum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testing_support {

namespace {

struct Current {
    std::filesystem::path dir;
    std::shared_ptr<fnd::VirtualClock> clock;
};

Current& current()
{
    static Current value;
    return value;
}

std::filesystem::path makeTempDir()
{
    auto base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "jobclient-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

// The stand-ins of the outside world are process-wide: each test starts from their defaults.
void resetOutsideWorld()
{
    svc::resetStandIns();
    media::AudioSession::sharedInstance().reset();
    net::Reachability::internet().setStatus(net::Reachability::Status::ReachableViaWiFi);
    net::CookieStore::shared().deleteAllCookies();
    net::URLCache::shared().removeAllCachedResponses();
    net::resumeTransfers();
    net::setReplyLimit(0);
    ui::Application::resetForTesting();
    ui::ImageLoader::shared().reset();
    ui::PhotoAlbum::reset();
    ui::ImagePickerController::resetSources();
    // As a client just started: no site's process kept from a page before.
    web::RemotePage::letKeptGo();
    web::PageProcess::setRequestDeadline(web::PageProcess::kRequestDeadline);
    web::PageProcess::setRequestGuard(web::PageProcess::kRequestGuard);
    web::PageProcess::setStartBound(web::PageProcess::kStartBound);
}

class PerTestEnvironment : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        auto& state = current();
        state.dir = makeTempDir();
        std::filesystem::create_directories(packageDir());
        fnd::Sandbox::setRoot(sandboxRoot());
        fnd::Bundle::setMainPath(packageDir());
        fnd::UserDefaults::resetStandard();
        fnd::Device::current().reset();
        resetOutsideWorld();
        state.clock = std::make_shared<fnd::VirtualClock>();
        fnd::Clock::install(state.clock);
        fnd::RunLoop::main().reset();
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        auto& state = current();
        fnd::RunLoop::main().reset();
        fnd::NotificationCenter::defaultCenter().removeAllObservers();
        fnd::UserDefaults::resetStandard();
        fnd::Clock::install(nullptr);
        state.clock.reset();
        std::error_code ignored;
        if (!std::getenv("JOBCLIENT_KEEP_TEST_DIRS"))
            std::filesystem::remove_all(state.dir, ignored);
        state.dir.clear();
    }
};

// A runner that keeps only a long log's start and end would cut a failure's message out of the
// middle: the failures are told again, in short, at the end.
class FailuresRetold : public testing::EmptyTestEventListener {
public:
    // The test is noted as it starts: asking for it while a result is added waits on the
    // framework's own lock.
    void OnTestStart(const testing::TestInfo& test) override { test_ = &test; }
    void OnTestEnd(const testing::TestInfo&) override { test_ = nullptr; }

    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        const testing::TestInfo* test = test_;
        std::string message = result.message();
        constexpr std::size_t kKept = 600;
        if (message.size() > kKept) {
            message.resize(kKept);
            message += " [...]";
        }
        told_ += std::string(test ? std::string(test->test_suite_name()) + "." + test->name() : "(outside a test)") + " at "
            + (result.file_name() ? result.file_name() : "?") + ":" + std::to_string(result.line_number()) + "\n"
            + message + "\n";
    }

    void OnTestProgramEnd(const testing::UnitTest&) override
    {
        if (!told_.empty())
            std::fprintf(stderr, "\ntest: the failures again\n%s", told_.c_str());
    }

private:
    const testing::TestInfo* test_ = nullptr;
    std::string told_;
};

} // namespace

void installPerTestEnvironment()
{
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestEnvironment());
    testing::UnitTest::GetInstance()->listeners().Append(new FailuresRetold());
}

std::filesystem::path tempDir()
{
    return current().dir;
}

std::filesystem::path sandboxRoot()
{
    return current().dir / "sandbox";
}

std::filesystem::path packageDir()
{
    return current().dir / "package";
}

fnd::VirtualClock* virtualClock()
{
    return current().clock.get();
}

void useSystemClock()
{
    fnd::Clock::install(nullptr);
    current().clock.reset();
}

namespace {

// Real time ends a wait on work under way only as a last guard: a loaded machine may take any
// time over a worker's encoding or a big reply, and what a test waits on is that work.
constexpr double kLastGuardSeconds = 300;

} // namespace

void runUntilIdle()
{
    auto& loop = fnd::RunLoop::main();
    loop.runUntilIdle();
    // A page process answers in real time, whatever the test's clock: what the client asked of
    // it is part of what runs until idle. Its watchdog ends a page that never answers.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLastGuardSeconds);
    while (web::RemotePage::workUnderWay() && std::chrono::steady_clock::now() < guard) {
        loop.runUntil([&] { return !web::RemotePage::workUnderWay() || loop.hasPostedTasks(); }, kLastGuardSeconds);
        loop.runUntilIdle();
    }
}

namespace {

// Nothing is under way that could change what the main thread sees while time stands still: no
// word of a page process not yet taken in, no item on a worker queue, no exchange on the wire, no
// task posted to the main loop. Work moves
// in that order (a worker starts an exchange, an exchange posts its reply), so looking in that
// order does not miss an item that moves on between the looks.
bool nothingUnderWay()
{
    return !web::RemotePage::workUnderWay() && fnd::DispatchQueue::workerItemCount() == 0 && net::TransferWorker::sharedActiveCount() == 0
        && !fnd::RunLoop::main().hasPostedTasks();
}

double secondsUntil(std::chrono::steady_clock::time_point deadline)
{
    return std::max(0.0, std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count());
}

std::chrono::steady_clock::time_point realDeadline(double seconds)
{
    return std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// Runs the loop until `condition` holds or nothing is under way any more (seen twice, with the
// loop run between the looks). Returns whether the condition held; `quiet` tells whether the
// loop came to rest before the real deadline.
bool runUntilHeldOrQuiet(const std::function<bool()>& condition, std::chrono::steady_clock::time_point deadline,
                         bool& quiet)
{
    auto& loop = fnd::RunLoop::main();
    bool met = false;
    for (;;) {
        quiet = loop.runUntil([&] { return (met = condition()) || nothingUnderWay(); }, secondsUntil(deadline));
        if (met)
            return true;
        if (!quiet)
            return false;
        loop.runUntilIdle();
        if (condition())
            return true;
        if (nothingUnderWay())
            return false;
    }
}

std::atomic<int>& holdsAlive()
{
    static std::atomic<int> count { 0 };
    return count;
}

// When a wait on work under way gives up: at the last guard; or, while the test holds work back,
// once its own timeout has passed too (looked at again as holds come and go).
class WaitLimit {
public:
    explicit WaitLimit(double realTimeoutSeconds)
        : timeout_(realDeadline(realTimeoutSeconds))
        , guard_(realDeadline(std::max(realTimeoutSeconds, kLastGuardSeconds)))
    {
    }
    std::chrono::steady_clock::time_point now() const { return holdsAlive() > 0 ? timeout_ : guard_; }
    bool passed() const { return secondsUntil(now()) <= 0; }
    // The wait's own timeout, however things stand.
    std::chrono::steady_clock::time_point timeout() const { return timeout_; }

private:
    std::chrono::steady_clock::time_point timeout_;
    std::chrono::steady_clock::time_point guard_;
};

// Runs until the condition holds or the loop comes to rest, in short slices so that a hold that
// comes or goes meanwhile moves the limit. `quiet` tells whether it came to rest.
bool runUntilHeldOrQuietWithin(const std::function<bool()>& condition, const WaitLimit& limit, bool& quiet)
{
    constexpr double kLook = 0.05;
    for (;;) {
        const auto end = std::min(limit.now(), realDeadline(kLook));
        if (runUntilHeldOrQuiet(condition, end, quiet))
            return true;
        if (quiet || limit.passed())
            return false;
    }
}

// On the system clock the test's time is real: the wait ends at `realTimeoutSeconds`, or later
// while work is still under way whose result may yet bring the condition.
bool waitOnSystemClock(const std::function<bool()>& condition, double realTimeoutSeconds)
{
    const WaitLimit limit(realTimeoutSeconds);
    if (fnd::RunLoop::main().runUntil(condition, realTimeoutSeconds))
        return true;
    bool quiet = false;
    return !limit.passed() && runUntilHeldOrQuietWithin(condition, limit, quiet);
}

// Rests on the main thread while nothing is under way: until the condition holds, work comes
// (a task posted, a word of a page process, a worker item), a timer falls due at or before
// `lastMoment` on the clock, or `deadline` passes. What ends off the main thread tells the loop
// nothing (a process ending, and reaped by a thread of its own), so the condition is looked at
// again and again, at growing intervals: a look may read /proc. Returns whether it held.
bool restUntil(const std::function<bool()>& condition, std::chrono::steady_clock::time_point deadline, double lastMoment)
{
    constexpr double kFirstLook = 0.002;
    constexpr double kLongestLook = 0.05;
    auto& loop = fnd::RunLoop::main();
    double look = kFirstLook;
    for (;;) {
        if (condition())
            return true;
        if (secondsUntil(deadline) <= 0)
            return false;
        // The loop wakes at once for a posted task, and runs it.
        const auto done = loop.workDone();
        const bool woken = loop.runUntil([&] { return loop.workDone() != done || !nothingUnderWay() || loop.nextFireTime() <= lastMoment; },
                                         std::min(look, secondsUntil(deadline)));
        if (woken)
            return condition();
        look = std::min(look * 2, kLongestLook);
    }
}

// Waits as waitFor() says; while work is under way the clock moves `busyRate` seconds for each
// real second (0: it stands still). `throughBound`: once everything rests and no timer is left
// within `clockSeconds`, the wait goes on resting until its real timeout, for what happens off
// the main thread; else it ends there.
bool waitOn(const std::function<bool()>& condition, double clockSeconds, double realTimeoutSeconds, double busyRate,
            bool throughBound)
{
    auto* clock = current().clock.get();
    if (!clock)
        return waitOnSystemClock(condition, realTimeoutSeconds);
    constexpr double kSlice = 0.01;
    const WaitLimit limit(realTimeoutSeconds);
    const double lastMoment = clock->monotonic() + std::max(0.0, clockSeconds);
    for (;;) {
        // Once the clock has moved as far as it may, only the work under way is waited for.
        const bool clockDone = busyRate <= 0 || clock->monotonic() >= lastMoment || secondsUntil(limit.now()) <= kSlice;
        bool quiet = false;
        const bool held = clockDone ? runUntilHeldOrQuietWithin(condition, limit, quiet)
                                    : runUntilHeldOrQuiet(condition, realDeadline(kSlice), quiet);
        if (held)
            return true;
        if (!quiet) {
            if (clockDone)
                return false;
            fnd::RunLoop::main().advance(std::min(busyRate * kSlice, std::max(0.0, lastMoment - clock->monotonic())));
            continue;
        }
        // Once nothing is under way, only time can change what the test waits for: the clock
        // jumps to the next timer, as far as `clockSeconds` on.
        const double next = fnd::RunLoop::main().nextFireTime();
        if (next <= lastMoment) {
            clock->advance(std::max(0.0, next - clock->monotonic()));
            continue;
        }
        if (!throughBound)
            return false;
        if (restUntil(condition, limit.timeout(), lastMoment))
            return true;
        if (limit.passed() || (secondsUntil(limit.timeout()) <= 0 && nothingUnderWay() && fnd::RunLoop::main().nextFireTime() > lastMoment))
            return false;
    }
}

} // namespace

void advance(double seconds)
{
    fnd::RunLoop::main().advance(seconds);
}

bool waitFor(const std::function<bool()>& condition, double clockSeconds, double realTimeoutSeconds)
{
    return waitOn(condition, clockSeconds, realTimeoutSeconds,
                  realTimeoutSeconds > 0 ? clockSeconds / realTimeoutSeconds : 0, false);
}

bool runUntil(const std::function<bool()>& condition, double realTimeoutSeconds)
{
    // Once everything rests, the clock may move as far as a real clock could have in the time
    // allowed; while work is under way it stands still.
    return waitOn(condition, realTimeoutSeconds, realTimeoutSeconds, 0, true);
}

void runUntilQuiet(double clockSeconds)
{
    runUntilQuiet(clockSeconds, [] { return false; });
}

bool runUntilQuiet(double clockSeconds, const std::function<bool()>& seen)
{
    return waitOn(seen, clockSeconds, clockSeconds, 0, false);
}

WorkHold::WorkHold()
{
    ++holdsAlive();
}

WorkHold::~WorkHold()
{
    --holdsAlive();
}

void keepPicture(const gfx::Image& picture, const std::string& name)
{
    const char* folder = std::getenv("JOBCLIENT_SCREENSHOT_DIR");
    if (!folder)
        return;
    auto png = picture.pngData();
    if (!png)
        return;
    std::ofstream(std::filesystem::path(folder) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

std::vector<int> childProcesses()
{
    // Every process sifted by its parent: a thread's list of children may skip one when another
    // ends during the read.
    std::vector<int> children;
    const int self = ::getpid();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream statFile(entry.path() / "stat");
        std::string stat;
        std::getline(statFile, stat);
        const auto close = stat.rfind(')');
        char state = 0;
        int parent = 0;
        if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == self)
            children.push_back(std::stoi(name));
    }
    return children;
}

ThreadTimes threadTimes(int pid)
{
    std::ifstream schedstat(pid == 0 ? std::string("/proc/thread-self/schedstat")
                                     : "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    long long ran = 0;
    long long inLine = 0;
    if (!(schedstat >> ran >> inLine))
        return {};
    return {std::chrono::nanoseconds(ran), std::chrono::nanoseconds(inLine)};
}

} // namespace testing_support
