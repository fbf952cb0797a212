// The client's heap in use over a day of use: the posting screen opened again and again over the
// home screen, as a person does ("open tovanapp://jobdetail?param=880101", then a short read),
// by the jobclient program against its sample service. What is in use after 20 opens and after
// 500 should differ by what the open screens hold, not by what every screen held (goal: within
// 1 MB).
#include "app/AppDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "tools/jobclient/JobClientProgram.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

double heapInUseMB()
{
    const auto info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The client, reading the heap in use as an address is opened (after the opens before it) and
// as it ends.
class HeapReadingDelegate : public AppDelegate {
public:
    bool applicationOpenURL(ui::Application& application, const std::string& url,
                            const std::string& sourceApplication) override
    {
        ++opens;
        if (opens == readAtOpen)
            heapAtRead = heapInUseMB();
        return AppDelegate::applicationOpenURL(application, url, sourceApplication);
    }
    void applicationWillTerminate(ui::Application& application) override
    {
        heapAtEnd = heapInUseMB();
        AppDelegate::applicationWillTerminate(application);
    }

    int opens = 0;
    int readAtOpen = 0;
    double heapAtRead = 0;
    double heapAtEnd = 0;
};

void postingOpenedAgainAndAgain(benchmark::State& state)
{
    const int first = static_cast<int>(state.range(0));
    const int last = static_cast<int>(state.range(1));
    double atFirst = 0;
    double atLast = 0;
    for (auto _ : state) {
        const BenchFolder folder("screens-let-go");
        std::ostringstream script;
        script << "wait idle\n";
        // The heap is read as the open after `first` begins, once the first opens have settled.
        for (int open = 1; open <= last; ++open) {
            script << "open tovanapp://jobdetail?param=880101\nwait 0.2\n";
            if (open == first || open == last)
                script << "wait idle\n";
        }
        const auto file = folder.path() / "opens.jcs";
        std::ofstream(file) << script.str();
        std::shared_ptr<HeapReadingDelegate> client;
        std::ostringstream out;
        std::ostringstream err;
        const int status = JobClientProgram::run(
            { "--demo", "--fresh", "--no-launch-hold", "--home", (folder.path() / "home").string(), "--script",
              file.string() },
            [&client, first] {
                client = std::make_shared<HeapReadingDelegate>();
                client->readAtOpen = first + 1;
                return client;
            },
            out, err);
        ui::Application::resetForTesting();
        if (status != 0 || !client) {
            state.SkipWithError(("jobclient failed: " + err.str()).c_str());
            return;
        }
        atFirst = client->heapAtRead;
        atLast = client->heapAtEnd;
    }
    state.counters["heap_MB_first"] = atFirst;
    state.counters["heap_MB_last"] = atLast;
    state.counters["growth_MB"] = atLast - atFirst;
}

} // namespace

// Arguments: the opens read first, the opens read last.
BENCHMARK(postingOpenedAgainAndAgain)->Args({20, 500})->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // The heap as the jobclient program sets it.
    ui::setUpHeap();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
