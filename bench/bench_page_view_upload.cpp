// What a page-view log upload leaves behind: the process's resident memory and the heap that
// malloc holds from the system (every arena, mallinfo2), before an upload of a full log
// (10,000 entries) and after it, once the service accepted it and the sent entries were taken
// off the log. The heap is set up as the client's (two arenas, large blocks mapped from 4 MB):
// the log's queue thread works in an arena of its own, which keeps what the upload's peak took.
// The service runs in a process of its own, so that what it receives is not counted. Builds
// against the log of any version that reads its file in lines.
#include "bench/BenchFolder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "store/PageViewLogManager.h"

#include <benchmark/benchmark.h>

#include "tools/loopback/LoopbackService.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const char* const kBenchCipherKey = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

const bool kClientHeap = [] {
    ::mallopt(M_ARENA_MAX, 2);
    ::mallopt(M_MMAP_THRESHOLD, 4 << 20);
    return true;
}();

struct Memory {
    double residentMB = 0;
    double heapHeldMB = 0;
    double heapInUseMB = 0;
};

Memory memory()
{
    Memory now;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            now.residentMB = std::stod(line.substr(6)) / 1024.0;
    }
    const auto info = ::mallinfo2();
    now.heapHeldMB = static_cast<double>(info.arena + info.hblkhd) / (1024.0 * 1024.0);
    now.heapInUseMB = static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    return now;
}

// `count` entries as the client logs them (located, the device named), written in the log's
// lines straight to its file, so that writing them leaves nothing on the heap.
void writeLog(PageViewLogManager& manager, int count)
{
    std::ofstream file(PageViewLogManager::saveFilePath(), std::ios::trunc);
    for (int i = 0; i < count; ++i)
        file << fnd::jsonText(fnd::Value(manager.buildLog(std::to_string(100 + i % 300)))) << '\n';
}

// The service, accepting every upload, in a child process until the returned pipe closes;
// its port, or 0.
struct ServiceProcess {
    pid_t pid = -1;
    int pipe = -1;
    int port = 0;
    ~ServiceProcess()
    {
        if (pipe >= 0)
            ::close(pipe);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
};

void startService(ServiceProcess& process)
{
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
        return;
    process.pid = ::fork();
    if (process.pid == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        loopback::LoopbackService service(kBenchCipherKey);
        service.on("/logs/adds", loopback::Reply::envelope(2000, "ok"));
        service.keepLatestRequests(1);
        const int port = service.start() ? service.port() : 0;
        (void)!::write(fromChild[1], &port, sizeof port);
        char ignored;
        (void)!::read(toChild[0], &ignored, 1);
        service.stop();
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    process.pipe = toChild[1];
    if (::read(fromChild[0], &process.port, sizeof process.port) != sizeof process.port)
        process.port = 0;
    ::close(fromChild[0]);
}

bool logEmpty()
{
    std::error_code error;
    return std::filesystem::file_size(PageViewLogManager::saveFilePath(), error) == 0 && !error;
}

void pageViewLogUpload(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    ServiceProcess service;
    startService(service);
    if (service.port == 0) {
        state.SkipWithError("the service did not start");
        return;
    }
    const BenchFolder folder("page-view-upload");
    fnd::Sandbox::setRoot(folder.path());
    const auto root = "http://127.0.0.1:" + std::to_string(service.port);
    ::setenv("JOBCLIENT_SERVICE_ROOT", root.c_str(), 1);
    ::setenv("JOBCLIENT_WEB_ROOT", root.c_str(), 1);
    ::setenv("JOBCLIENT_CIPHER_KEY", kBenchCipherKey, 1);
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setString("geoprovince", "北京市");
    defaults.setString("area", "北京市");
    defaults.setString("geolocation", "北京市海淀区中关村大街1号");
    defaults.setString("level1", "北京市");
    defaults.setString("level2", "海淀区");
    defaults.setDouble("LOCATION_Longitude", 116.25);
    defaults.setDouble("LOCATION_Latitude", 39.5);
    auto manager = PageViewLogManager::create();
    auto& loop = fnd::RunLoop::main();
    // One small upload first, so that what any upload starts once (the HTTP client, the
    // service's threads) is not charged to the measured one.
    manager->userPVLog("1");
    PageViewLogManager::waitForWrites();
    manager->updatePVlog();
    loop.runUntil(logEmpty, 60);
    PageViewLogManager::waitForWrites();
    loop.runUntilIdle();

    Memory before;
    Memory after;
    std::size_t uploads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeLog(*manager, entries);
        PageViewLogManager::waitForWrites();
        loop.runUntilIdle();
        before = memory();
        state.ResumeTiming();

        manager->updatePVlog();
        const bool done = loop.runUntil(logEmpty, 120);
        state.PauseTiming();
        PageViewLogManager::waitForWrites();
        loop.runUntilIdle();
        after = memory();
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError("the upload was not accepted and taken off the log");
            break;
        }
        ++uploads;
    }
    state.counters["rss_before_MB"] = before.residentMB;
    state.counters["rss_after_MB"] = after.residentMB;
    state.counters["rss_growth_MB"] = after.residentMB - before.residentMB;
    state.counters["heap_held_growth_MB"] = after.heapHeldMB - before.heapHeldMB;
    state.counters["heap_in_use_growth_MB"] = after.heapInUseMB - before.heapInUseMB;
    state.counters["uploads"] = static_cast<double>(uploads);
}
// One upload a process: an arena keeps its peak, so a row run after another reads what that
// one left.
BENCHMARK(pageViewLogUpload)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
