#include "platform/foundation/Date.h"
#include "platform/foundation/Sandbox.h"
#include "service/ProtocolBase.h"
#include "store/DBConnection.h"
#include "store/DBUtils.h"
#include "store/JobRecommended.h"
#include "store/SQLiteUtil.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

// One exchange's traffic row, inserted on "SQLQUEUE" while the caller waits.
void BM_RecordOneExchange(benchmark::State& state)
{
    sandbox();
    for (auto _ : state)
        ProtocolBase::requestBytesDownload(1480, 2250);
    SQLiteUtil::sharedInstance().exec("DELETE FROM networkflow");
}
BENCHMARK(BM_RecordOneExchange);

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
