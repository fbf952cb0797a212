#include "bench/BenchSandbox.h"
#include "community/ActivityViewController.h"
#include "platform/ui/TableView.h"
#include "tools/loopback/LoopbackService.h"

#include "bench/TableReloadBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

// The activity zone: one reload and layout of its table (each row's measured description
// height, each visible card's texts, mark and picture binding), with one page of 10 activities
// and with 1,000 loaded.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kActivityBenchCipherKey = "5e4d3c2b1a0f9e8d7c6b5a4938271605";

fnd::Value benchActivities(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", std::to_string(701 + i)},
                        {"name", "春季校园招聘月第" + std::to_string(i) + "场"},
                        {"beginTime", "2026-03-01 09:00:00"},
                        {"endTime", "2026-03-31 18:00:00"},
                        {"imgUrl", ""},
                        {"desc", i % 2 ? "三百家企业集中发布春季校园岗位。"
                                       : "从网申到终面，学长学姐的求职经验整理成文，一篇读懂校招全流程，附常见笔试题型解析。"},
                        {"isExpired", i % 7 == 0 ? "1" : "0"},
                        {"iosLink", "zhiweijiangtang|"}});
    return {{"activityList", list}};
}

class ActivityBenchEnvironment {
public:
    ActivityBenchEnvironment() : sandbox_("activity", kActivityBenchCipherKey) { }

    // Every window gets all `count` activities, so the first reply fills the list.
    void answerWith(int count)
    {
        sandbox_.service().on(ActivityViewController::kMethod, loopback::Reply::success(benchActivities(count)));
    }

private:
    BenchSandbox sandbox_;
};

ActivityBenchEnvironment& activityEnvironment()
{
    static ActivityBenchEnvironment environment;
    return environment;
}

void reloadActivityZone(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    activityEnvironment().answerWith(count);
    auto zone = ActivityViewController::create();
    auto* shown = zone.get();
    timeTableReloads(state, std::move(zone), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown, count] { return shown->list().size() == static_cast<std::size_t>(count); });
}
BENCHMARK(reloadActivityZone)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
