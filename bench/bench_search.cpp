#include "bench/BenchSandbox.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "home/HomeReplies.h"
#include "search/AroundJobViewController.h"
#include "jobs/SendResumeVC.h"
#include "model/SearchJob.h"
#include "search/EntPicSearchViewController.h"
#include "search/JobFunctionPicker.h"
#include "search/JobRecommendedViewController.h"
#include "store/DBUtils.h"
#include "store/JobRecommended.h"
#include "store/DBConnection.h"
#include "tools/loopback/LoopbackService.h"

#include "bench/TableReloadBench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The search screen's results table: one full reload and layout with one page of ordinary
// results (20 hits) and with 1,000 hits loaded. The job-function picker's table: a reload and
// layout of the packaged functions with every section closed, and with every section open.
// The nearby list: a reload and layout with 20 and with 1,000 jobs loaded, and reading a reply
// of 20 and of 1,000 jobs into rows with their distance texts, handed over and kept, and one of
// 1,000 jobs parsed well before it is read.
// The batch list the results open: "全选" and "全不选" (each a reload and layout) over 20 and
// over 1,000 entries.
// Opening the search screen (its view and filter bar over the package lists).
// The recommended jobs: an appearance that lists the stored rows (reading tb_jobRecommended into
// the list, a reload and layout) with 20 and with 200 rows stored.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kBenchCipherKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

fnd::Value hits(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({ { "jobId", std::to_string(880100 + i) }, { "jobName", "前端开发实习生" },
                         { "entName", "北京字节跳动科技有限公司" }, { "address", "北京市海淀区知春路甲48号" },
                         { "updateTime", "2026-12-12 09:30:00" }, { "minSalary", "3000" }, { "maxSalary", "4000" },
                         { "type", "3" }, { "entId", i % 7 == 0 ? "0" : "51200" }, { "isTop", "0" },
                         { "isapplied", i % 5 == 0 ? "1" : "0" }, { "distance", std::to_string(0.37 * (i % 40)) } });
    return { { "total", count }, { "jobList", list } };
}

class BenchEnvironment {
public:
    BenchEnvironment()
        : sandbox_("search", kBenchCipherKey)
    {
        using loopback::Reply;
        service_.on("/newresume/interestJobs", Reply::success({ { "jobList", fnd::Value::array() } }));
        for (const char* quiet : { "/logs/adds", "/behavior/record" })
            service_.on(quiet, Reply::success());
        fnd::UserDefaults::standard().setObject("LOCATION_CITY_KEY", { { "cityCode", "" }, { "cityName", "全国" } });
    }

    void answerWith(int count) { service_.on("/job/search", loopback::Reply::success(hits(count))); }
    void answerBatchWith(int count)
    {
        fnd::Value list = fnd::Value::array();
        for (int i = 0; i < count; ++i)
            list.push_back({ { "id", std::to_string(880100 + i) }, { "name", "前端开发实习生" },
                             { "entName", "北京字节跳动科技有限公司" }, { "address", "北京市海淀区知春路甲48号" },
                             { "workMode", 1 + i % 3 }, { "applied", i % 5 == 0 ? 1 : 0 } });
        service_.on("/newresume/supportJobs", loopback::Reply::success({ { "jobList", list }, { "surplus", 3 } }));
    }

private:
    BenchSandbox sandbox_;
    loopback::LoopbackService& service_ = sandbox_.service();
};

std::unique_ptr<BenchEnvironment> sharedEnvironment;

BenchEnvironment& environment()
{
    if (!sharedEnvironment)
        sharedEnvironment = std::make_unique<BenchEnvironment>();
    return *sharedEnvironment;
}

void reloadResults(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    environment().answerWith(count);
    auto search = EntPicSearchViewController::initWithKeyWord("");
    auto* shown = search.get();
    timeTableReloads(state, std::move(search), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown, count] { return shown->jobArray().size() == static_cast<std::size_t>(count); });
}
BENCHMARK(reloadResults)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

void reloadNearby(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    environment().answerWith(count);
    auto nearby = AroundJobViewController::create();
    nearby->setGeoCoord("116.400000,39.900000");
    auto* shown = nearby.get();
    timeTableReloads(state, std::move(nearby), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown, count] { return shown->jobArray().size() == static_cast<std::size_t>(count); });
}
BENCHMARK(reloadNearby)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

// As the nearby screen reads its replies: each handed over and read into rows, what is left of
// it freed when the read returns, and the rows of the search before freed as a fresh search
// frees them (the screen pays that too, on the main thread).
using NearbyRows = decltype(HomeReplies::nearbyJobs(fnd::Value()));

void readNearbyReply(benchmark::State& state)
{
    const auto data = hits(static_cast<int>(state.range(0)));
    const auto count = data["jobList"].size();
    NearbyRows rows;
    for (auto _ : state) {
        state.PauseTiming();
        auto reply = std::make_unique<fnd::Value>(data);
        state.ResumeTiming();
        rows.clear();
        rows = HomeReplies::nearbyJobs(std::move(*reply), count);
        reply.reset();
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(readNearbyReply)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same with replies made well ahead, as the screen gets them from the worker that parsed
// them: mostly out of this core's caches.
void readNearbyReplyFromAWorker(benchmark::State& state)
{
    const auto data = hits(static_cast<int>(state.range(0)));
    const auto count = data["jobList"].size();
    std::vector<fnd::Value> replies;
    std::size_t next = 0;
    NearbyRows rows;
    for (auto _ : state) {
        if (next == replies.size()) {
            state.PauseTiming();
            // About 40 MB of 1,000-job replies, more than the caches hold.
            replies.assign(32, data);
            next = 0;
            state.ResumeTiming();
        }
        rows.clear();
        rows = HomeReplies::nearbyJobs(std::move(replies[next]), count);
        replies[next++] = nullptr;
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(readNearbyReplyFromAWorker)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A reply its reader keeps, as the home screen's: the texts are copied.
void readKeptNearbyReply(benchmark::State& state)
{
    const auto data = hits(static_cast<int>(state.range(0)));
    NearbyRows rows;
    for (auto _ : state) {
        rows.clear();
        rows = HomeReplies::nearbyJobs(data, data["jobList"].size());
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(readKeptNearbyReply)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Opening the search screen: its view loaded, with the filter bar over the package lists. The
// search it starts runs on a worker and is drained outside the timing.
void openSearchScreen(benchmark::State& state)
{
    environment();
    fnd::Bundle::setMainPath(JOBCLIENT_RESOURCES_DIR);
    for (auto _ : state) {
        auto search = EntPicSearchViewController::initWithKeyWord("");
        search->view();
        benchmark::DoNotOptimize(search->filterBar());
        state.PauseTiming();
        search.reset();
        fnd::DispatchQueue::drainWorkers(5);
        fnd::RunLoop::main().reset();
        state.ResumeTiming();
    }
}
BENCHMARK(openSearchScreen)->Unit(benchmark::kMicrosecond);

void reloadPicker(benchmark::State& state)
{
    environment();
    auto database = DBConnection::databaseWithPath(fnd::Sandbox::documents() / "functions-bench.db");
    database->open();
    database->executeUpdate("create table if not exists functions(id text, parentId text, name text, level text)");
    database->executeUpdate("delete from functions");
    std::ifstream script(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "functions.sql");
    database->beginTransaction();
    for (std::string line; std::getline(script, line);)
        if (!line.empty())
            database->executeUpdate(line);
    database->commit();
    auto picker = JobFunctionPicker::create(JobFunctionPicker::Variant::Nearby, 164, 568);
    picker->loadFunctions(database.get());
    if (picker->sectionCount() == 0)
        state.SkipWithError("no functions");
    if (state.range(0) == 1)
        for (std::size_t section = 0; section < picker->sectionCount(); ++section)
            picker->didSelectViewHeaderImage(static_cast<long>(section));
    picker->show();
    auto& table = *picker->funcTable();
    for (auto _ : state) {
        table.reloadData();
        table.layoutIfNeeded();
        benchmark::DoNotOptimize(table.visibleCells().size());
    }
    state.counters["sections"] = static_cast<double>(picker->sectionCount());
    picker.reset();
    database->close();
}
// 0: every section closed; 1: every section open.
BENCHMARK(reloadPicker)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
void selectAllInTheBatchList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    environment().answerBatchWith(count);
    fnd::UserDefaults::standard().setObject("UserData", { { "userId", "42" }, { "skin", "1" } });
    auto batch = SendResumeVC::create();
    std::vector<std::shared_ptr<SearchJob>> jobs;
    for (int i = 0; i < count; ++i)
        jobs.push_back(SearchJob::create(fnd::Value { { "jobId", std::to_string(880100 + i) } }));
    batch->setJobList(std::move(jobs));
    auto window = ui::Window::create();
    window->setRootViewController(ui::NavigationController::create(batch));
    window->makeKeyAndVisible();
    if (!fnd::RunLoop::main().runUntil([&] { return batch->checkList().size() == static_cast<std::size_t>(count); }, 20))
        state.SkipWithError("the list did not arrive");
    auto& table = *batch->table();
    for (auto _ : state) {
        batch->leftBtnClick();
        table.layoutIfNeeded();
        batch->leftBtnClick();
        table.layoutIfNeeded();
        benchmark::DoNotOptimize(table.visibleCells().size());
    }
    fnd::RunLoop::main().runUntil([] { return false; }, 0.05);
    window.reset();
    batch.reset();
    fnd::UserDefaults::standard().removeObjectForKey("UserData");
    ui::Application::resetForTesting();
    fnd::RunLoop::main().reset();
}
BENCHMARK(selectAllInTheBatchList)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

void listStoredRecommendations(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    environment();
    auto& database = DBUtils::sharedDBUtils();
    database.setupDB("job.db");
    database.createTable();
    database.openDB();
    database.dbo()->executeUpdate("DELETE FROM tb_jobRecommended");
    fnd::Value items = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        items.push_back({ { "jobId", std::to_string(880100 + i) }, { "jobName", "前端开发实习生" },
                          { "entName", "重庆云启科技有限公司" }, { "location", "渝北区金开大道68号" },
                          { "jobType", "3" }, { "readState", i % 3 == 0 ? "1" : "0" },
                          { "publishTime", "2026-12-12 08:00:00" }, { "percent", "92" }, { "regionName", "重庆市" } });
    JobRecommended::saveRecommendedJobs("42", { { "total", count }, { "jobList", items } }, fnd::Date::now());
    auto list = JobRecommendedViewController::initUserId("42");
    auto window = ui::Window::create();
    window->setRootViewController(ui::NavigationController::create(list));
    window->makeKeyAndVisible();
    fnd::RunLoop::main().runUntil([] { return false; }, 0.05);
    if (list->jobRecomList().size() != static_cast<std::size_t>(count))
        state.SkipWithError("the rows were not stored");
    for (auto _ : state) {
        list->viewWillAppear(false);
        list->table()->layoutIfNeeded();
        benchmark::DoNotOptimize(list->table()->visibleCells().size());
    }
    fnd::RunLoop::main().runUntil([] { return false; }, 0.05);
    window.reset();
    list.reset();
    database.dbo()->executeUpdate("DELETE FROM tb_jobRecommended");
    database.closeDB();
    ui::Application::resetForTesting();
    fnd::RunLoop::main().reset();
}
BENCHMARK(listStoredRecommendations)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

// The environment ends before the program does, while the run loop and the service can still
// wind down in order.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fnd::RunLoop::main().runUntil([] { return false; }, 0.2);
    sharedEnvironment.reset();
    return 0;
}
