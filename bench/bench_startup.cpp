// Start-up from did-finish-launching to the visible tab frame, on a fresh installation each time:
// on the virtual clock (the 3.5 s hold costs nothing) and on the system clock with the hold
// taken off the measured time.
#include "bench/BenchFolder.h"
#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/StandIns.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Window.h"
#include "store/DBUtils.h"
#include "store/SQLiteUtil.h"
#include "tools/loopback/LoopbackService.h"

#include <benchmark/benchmark.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// Flushes to disk can be stubbed out for a comparison: this program's own fsync and fdatasync
// stand in for the C library's, for our code and SQLite alike.
std::atomic<bool> flushesStubbed {false};

extern "C" int fsync(int fd)
{
    return flushesStubbed ? 0 : static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    return flushesStubbed ? 0 : static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace {

namespace fs = std::filesystem;

const char* kCipherKey = "0123456789abcdefghijklmnopqrstuv";

// The package as the build lays it, once per process; the service root points at a loopback
// service that answers every request with its unhandled-call envelope.
const fs::path& package()
{
    static loopback::LoopbackService service {kCipherKey};
    static const fs::path path = [] {
        static const BenchFolder folder("startup");
        const fs::path packageDir = folder.path() / "package";
        fs::create_directories(packageDir);
        fs::copy(JOBCLIENT_RESOURCES_DIR, packageDir, fs::copy_options::recursive);
        fs::copy_file(JOBCLIENT_PACKAGED_JOB_DB, packageDir / "job.db", fs::copy_options::overwrite_existing);
        service.start();
        ::setenv("JOBCLIENT_SERVICE_ROOT", service.baseURL().c_str(), 1);
        ::setenv("JOBCLIENT_WEB_ROOT", service.baseURL().c_str(), 1);
        ::setenv("JOBCLIENT_CIPHER_KEY", kCipherKey, 1);
        fnd::Bundle::setMainPath(packageDir);
        return packageDir;
    }();
    return path;
}

// A fresh installation of a returning user (no first-run guide over the frame).
void freshInstallation(int run)
{
    fnd::RunLoop::main().reset();
    fnd::NotificationCenter::defaultCenter().removeAllObservers();
    ui::Application::resetForTesting();
    svc::resetStandIns();
    DBUtils::sharedDBUtils().closeDB();
    SQLiteUtil::sharedInstance().closeDataBase();
    const fs::path sandbox = package().parent_path() / ("sandbox-" + std::to_string(run));
    fs::remove_all(sandbox);
    fnd::Sandbox::setRoot(sandbox);
    fnd::UserDefaults::resetStandard();
    fnd::UserDefaults::standard().setString("userFirstLogV3.2.0", "1");
}

// The same installation after the process ended: what is in memory goes, the files stay.
void reopenInstallation()
{
    fnd::UserDefaults::standard().synchronize();
    fnd::RunLoop::main().reset();
    fnd::NotificationCenter::defaultCenter().removeAllObservers();
    ui::Application::resetForTesting();
    svc::resetStandIns();
    DBUtils::sharedDBUtils().closeDB();
    SQLiteUtil::sharedInstance().closeDataBase();
    fnd::UserDefaults::resetStandard();
}

bool tabFrameVisible()
{
    auto window = ui::Application::shared().keyWindow();
    return window && !window->isHidden() && std::dynamic_pointer_cast<MainTabBarViewController>(window->rootViewController());
}

// Until the tab frame is visible: what the workers finish after it (traffic rows, pictures) is
// not the start's.
std::shared_ptr<ui::ApplicationDelegate> launch()
{
    auto delegate = ui::launchApplication([] { return std::make_shared<AppDelegate>(); });
    if (!fnd::RunLoop::main().runUntil(tabFrameVisible, 30))
        std::abort();
    return delegate;
}

// One start on a new virtual clock, timed from the launch to the visible tab frame; entered with
// timing paused. What the workers finish afterwards is left out.
void timedLaunch(benchmark::State& state)
{
    fnd::Clock::install(std::make_shared<fnd::VirtualClock>());
    state.ResumeTiming();
    auto delegate = launch();
    benchmark::DoNotOptimize(delegate);
    state.PauseTiming();
    fnd::RunLoop::main().runUntilIdle();
    delegate.reset();
    state.ResumeTiming();
}

// Starts on the virtual clock, each on a fresh installation numbered from `firstRun`.
void startOnVirtualClock(benchmark::State& state, int firstRun)
{
    package();
    int run = firstRun;
    for (auto _ : state) {
        state.PauseTiming();
        freshInstallation(run++);
        timedLaunch(state);
    }
    fnd::Clock::install(nullptr);
}

void BM_StartupVirtualClock(benchmark::State& state)
{
    startOnVirtualClock(state, 0);
}
BENCHMARK(BM_StartupVirtualClock)->Unit(benchmark::kMillisecond);

// The same start with real flushes (0) and with every flush stubbed out (1): what writing
// settings and files safely adds to the start.
void BM_StartupFlushes(benchmark::State& state)
{
    flushesStubbed = state.range(0) == 1;
    startOnVirtualClock(state, 2000 + static_cast<int>(state.range(0)) * 1000);
    flushesStubbed = false;
}
BENCHMARK(BM_StartupFlushes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A returning user's start, the common one: the installation has started once before (the
// device identifier, the tables and the first settings are written), then the same start with
// real flushes (0) and with every flush stubbed out (1).
void BM_StartupReturningFlushes(benchmark::State& state)
{
    package();
    flushesStubbed = state.range(0) == 1;
    int run = 5000 + static_cast<int>(state.range(0)) * 1000;
    for (auto _ : state) {
        state.PauseTiming();
        freshInstallation(run++);
        fnd::Clock::install(std::make_shared<fnd::VirtualClock>());
        launch();
        fnd::RunLoop::main().runUntilIdle();
        reopenInstallation();
        timedLaunch(state);
    }
    fnd::Clock::install(nullptr);
    flushesStubbed = false;
}
BENCHMARK(BM_StartupReturningFlushes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartupSystemClockWithoutHold(benchmark::State& state)
{
    package();
    fnd::Clock::install(nullptr);
    int run = 1000;
    for (auto _ : state) {
        freshInstallation(run++);
        const auto begin = std::chrono::steady_clock::now();
        auto delegate = launch();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(elapsed.count() - AppDelegate::kLaunchHoldSeconds);
        benchmark::DoNotOptimize(delegate);
    }
}
// Each start holds the main thread 3.5 s of real time: a few runs suffice.
BENCHMARK(BM_StartupSystemClockWithoutHold)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
