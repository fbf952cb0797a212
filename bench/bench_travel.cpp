#include "bench/BenchSandbox.h"
#include "campus/PartTravelListViewController.h"
#include "platform/ui/TableView.h"
#include "tools/loopback/LoopbackService.h"

#include "bench/TableReloadBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

// The part-time travel list: one reload and layout of its table (each visible row's texts,
// narrowed labels and its one location marker), with one page of 20 jobs and with 1,000 jobs
// loaded.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kTravelBenchCipherKey = "6a5b4c3d2e1f07f8e9d0c1b2a3948576";

fnd::Value benchTravelJobs(int count)
{
    fnd::Value jobs = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        jobs.push_back({ { "id", std::to_string(9001 + i) },
                         { "name", "青海湖骑行志愿者第" + std::to_string(i) + "期" },
                         { "createTime", "2026-12-12 10:00:00" },
                         { "regionName", "青海省" } });
    return { { "jobs", jobs } };
}

class TravelBenchEnvironment {
public:
    TravelBenchEnvironment() : sandbox_("travel", kTravelBenchCipherKey) { }

    // Every window gets all `count` jobs, so the first reply fills the list.
    void answerWith(int count)
    {
        sandbox_.service().on(PartTravelListViewController::kMethod, loopback::Reply::success(benchTravelJobs(count)));
    }

private:
    BenchSandbox sandbox_;
};

TravelBenchEnvironment& travelEnvironment()
{
    static TravelBenchEnvironment environment;
    return environment;
}

void reloadTravelList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    travelEnvironment().answerWith(count);
    auto list = PartTravelListViewController::create();
    auto* shown = list.get();
    timeTableReloads(state, std::move(list), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown, count] { return shown->list().size() == static_cast<std::size_t>(count); });
}
BENCHMARK(reloadTravelList)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
