#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "service/ProtocolBase.h"
#include "store/DBConnection.h"
#include "store/DBUtils.h"
#include "store/JobRecommended.h"
#include "store/PageViewLogManager.h"
#include "store/SQLiteUtil.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The local database as a start leaves it: the built package's job.db copied into a sandbox of
// the benchmark's own, both tables created, the shared connections open.
namespace {

class BenchDatabase {
public:
    BenchDatabase()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "jobclient-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            root_ = pattern;
        fnd::Sandbox::setRoot(root_);
        auto& utils = DBUtils::sharedDBUtils();
        utils.setupDB("job.db");
        utils.createTable();
        utils.createTableFunctions();
        utils.openDB();
        SQLiteUtil::sharedInstance().openDataBase();
    }

    ~BenchDatabase()
    {
        DBUtils::sharedDBUtils().closeDB();
        SQLiteUtil::sharedInstance().closeDataBase();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

private:
    std::filesystem::path root_;
};

BenchDatabase& sandbox()
{
    static BenchDatabase instance;
    return instance;
}

// A "/job/jobReco" reply's data with `count` items, shaped as the service sends them.
fnd::Value recommendations(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i) {
        list.push_back({ { "jobId", std::to_string(100000 + i) }, { "entName", "北京某某科技有限公司" },
                         { "jobName", "Java开发工程师（应届）" }, { "location", "北京市海淀区" }, { "jobType", "1" },
                         { "readState", "0" }, { "publishTime", "2024-03-09" }, { "percent", "87%" },
                         { "istutor", "0" }, { "regionCode", "110108" }, { "regionName", "海淀区" },
                         { "minSalary", "6000" }, { "maxSalary", "9000" } });
    }
    return { { "total", count }, { "jobList", std::move(list) } };
}

void clearRecommendations()
{
    DBUtils::sharedDBUtils().dbo()->executeUpdate("DELETE FROM tb_jobRecommended");
}

// One exchange's traffic row: the caller's part, then the wait for "SQLQUEUE" to store it.
void BM_RecordOneExchange(benchmark::State& state)
{
    sandbox();
    for (auto _ : state) {
        ProtocolBase::requestBytesDownload(1480, 2250);
        SQLiteUtil::sharedInstance().openDataBase();
    }
    SQLiteUtil::sharedInstance().exec("DELETE FROM networkflow");
}
BENCHMARK(BM_RecordOneExchange);

// The page-view log holding `count` entries (the format of the whole-file log, which the log
// takes over on its first use).
std::vector<fnd::Value> pageViewEntries(std::int64_t count)
{
    auto manager = PageViewLogManager::create();
    const std::string text = manager->buildLog("3");
    return std::vector<fnd::Value>(static_cast<std::size_t>(count), fnd::Value(text));
}

void storePageViewLog(const std::vector<fnd::Value>& entries)
{
    fnd::Value log = fnd::Value::object();
    log["logs"] = fnd::Value(entries);
    PageViewLogManager::setFileString(fnd::jsonText(log, true));
}

// One page view logged and on disk, with the log at 100, 10,000 and 100,000 entries (the
// last one cut to the log's bound on first use).
void BM_PageViewLogAdd(benchmark::State& state)
{
    sandbox();
    fnd::UserDefaults::standard().setString("geoprovince", "北京市");
    storePageViewLog(pageViewEntries(state.range(0)));
    auto manager = PageViewLogManager::create();
    manager->userPVLog("3");
    PageViewLogManager::waitForWrites();
    for (auto _ : state) {
        manager->userPVLog("3");
        PageViewLogManager::waitForWrites();
    }
    PageViewLogManager::setFileString("");
}
BENCHMARK(BM_PageViewLogAdd)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same entry as the log's line, appended to a file by the bare system calls: the anchor.
void BM_RawAppendOfOneEntry(benchmark::State& state)
{
    sandbox();
    auto manager = PageViewLogManager::create();
    const std::string line = fnd::jsonText(fnd::Value(manager->buildLog("3"))) + "\n";
    const auto file = fnd::Sandbox::documents() / "raw-append.txt";
    for (auto _ : state) {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
        ::close(fd);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_RawAppendOfOneEntry)->Unit(benchmark::kMicrosecond);

// What adding an entry cost before the log became an append: the whole log read, parsed,
// extended, printed again and written with a flush.
void BM_WholeLogRewriteOfOneEntry(benchmark::State& state)
{
    sandbox();
    auto entries = pageViewEntries(state.range(0));
    const auto file = fnd::Sandbox::documents() / "whole-log.txt";
    auto& files = fnd::FileManager::defaultManager();
    fnd::Value first = fnd::Value::object();
    first["logs"] = fnd::Value(entries);
    files.writeTextAtomically(file, fnd::jsonText(first, true));
    const fnd::Value entry = entries.front();
    for (auto _ : state) {
        auto log = fnd::parseJson(files.textContents(file).value_or(""));
        if (!log) {
            state.SkipWithError("the log did not read");
            break;
        }
        (*log)["logs"].push_back(entry);
        files.writeTextAtomically(file, fnd::jsonText(*log, true));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_WholeLogRewriteOfOneEntry)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLogRewriteOfOneEntry)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// What a screen does with one reply: expire old rows, save 20 recommendations.
void BM_StoreBatchOfTwentyRecommendations(benchmark::State& state)
{
    sandbox();
    auto data = recommendations(20);
    auto now = fnd::Date::now();
    for (auto _ : state) {
        state.PauseTiming();
        clearRecommendations();
        state.ResumeTiming();
        benchmark::DoNotOptimize(JobRecommended::saveRecommendedJobs("42", data, now));
    }
    clearRecommendations();
}
BENCHMARK(BM_StoreBatchOfTwentyRecommendations);

void BM_ListTwoHundredRecommendations(benchmark::State& state)
{
    sandbox();
    clearRecommendations();
    JobRecommended::saveRecommendedJobs("42", recommendations(200), fnd::Date::now());
    for (auto _ : state) {
        auto list = JobRecommended::getJobRecommended("42");
        if (list.size() != 200)
            state.SkipWithError("the rows were not stored");
        benchmark::DoNotOptimize(list);
    }
    clearRecommendations();
}
BENCHMARK(BM_ListTwoHundredRecommendations);

} // namespace

BENCHMARK_MAIN();
