/*
 * Measures what it costs to turn a page of search results into SearchJob records. A reply of 20
 * rows is built as a value and written to JSON text. One benchmark then parses that text and fills
 * the records on each pass, while the other parses once and times the filling alone, so the
 * difference between them is the parsing. Both go through fill(), which makes one record per row
 * in the order of the reply.
 */
#include "model/SearchJob.h"
#include "platform/foundation/Value.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Sets the number of rows in the reply, the space reserved in fill() and the items counted per
// pass, so the three stay in step.
constexpr int kJobRows = 20;

fnd::Value jobRow(int index)
{
    static const char* const companies[] = { "北京星河软件技术有限公司", "上海远景数据科技股份有限公司",
                                             "深圳前海云帆网络科技有限公司", "杭州青禾教育咨询有限公司" };
    static const char* const titles[] = { "Java开发工程师", "产品经理（校招）", "销售代表", "UI设计师", "数据分析实习生" };
    static const char* const places[] = { "北京市海淀区中关村大街27号", "上海市浦东新区张江高科技园区",
                                          "深圳市南山区科技园南区", "杭州市西湖区文三路90号" };
    // Six numbered lines of text per row, which make up much of the size of the reply.
    std::string requirements;
    for (int line = 1; line <= 6; ++line)
        requirements += std::to_string(line) + "、熟悉常用数据结构与算法，具备良好的沟通能力和团队合作精神；\n";

    fnd::Value row = fnd::Value::object();
    row["jobId"] = 8100230 + index * 17; // the service sends some ids as numbers
    row["jobName"] = titles[index % 5];
    row["entId"] = std::to_string(40021 + index);
    row["entName"] = companies[index % 4];
    row["address"] = places[index % 4];
    row["regionCode"] = "1101" + std::to_string(index % 10) + "0";
    row["updateTime"] = "2014-05-" + std::to_string(10 + index % 18) + " 09:30:00";
    row["minSalary"] = std::to_string(4000 + index * 250);
    row["maxSalary"] = std::to_string(8000 + index * 500);
    row["type"] = index % 3 == 0 ? "2" : "1";
    row["distance"] = 0.8 + index * 1.35;
    row["isapplied"] = index % 4 == 0 ? "1" : "0";
    row["jobType"] = "全职";
    row["degree"] = "本科";
    row["workYears"] = "1-3年";
    row["recruitNum"] = 3 + index % 5;
    row["geoCoord"] = "116.31" + std::to_string(index) + ",39.98" + std::to_string(index);
    // An explicit null, so that creating a record also has to cope with a key that is present
    // without a value.
    row["isCollect"] = nullptr;
    row["welfare"] = fnd::Value::array({ "五险一金", "带薪年假", "餐补", "定期体检" });
    row["jobRequirements"] = requirements;
    return row;
}

// A "/job/search" reply of one page, about 20 KB of JSON text.
std::string searchReplyText()
{
    fnd::Value jobs = fnd::Value::array();
    for (int i = 0; i < kJobRows; ++i)
        jobs.push_back(jobRow(i));
    fnd::Value reply = {
        { "mobileRespHeader", { { "respCode", "2000" }, { "respDesc", "成功" } } },
        { "mobileRespBody", { { "data", { { "total", 386 }, { "jobList", std::move(jobs) } } } } },
    };
    return fnd::jsonText(reply);
}

std::vector<std::shared_ptr<SearchJob>> fill(const fnd::Value& reply)
{
    std::vector<std::shared_ptr<SearchJob>> records;
    // Reserved up front, so that the vector's regrowth does not show in the timings.
    records.reserve(kJobRows);
    for (const auto& item : reply["mobileRespBody"]["data"]["jobList"])
        records.push_back(SearchJob::create(item));
    return records;
}

// Runs on the main thread, so the setters apply at once.
void BM_ParseReplyIntoSearchJobs(benchmark::State& state)
{
    const std::string text = searchReplyText();
    for (auto _ : state) {
        auto reply = fnd::parseJson(text);
        // The records and the parsed reply are locals of the loop body, so destroying them is part
        // of the measured time.
        auto records = fill(*reply);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["replyBytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseReplyIntoSearchJobs);

void BM_FillSearchJobsFromParsedReply(benchmark::State& state)
{
    const auto reply = fnd::parseJson(searchReplyText());
    for (auto _ : state) {
        auto records = fill(*reply);
        benchmark::DoNotOptimize(records.data());
    }
    // One item is one record, 20 per pass, so the rate shown is records per second.
    state.SetItemsProcessed(state.iterations() * kJobRows);
}
BENCHMARK(BM_FillSearchJobsFromParsedReply);

} // namespace

BENCHMARK_MAIN();
