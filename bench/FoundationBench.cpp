/*
 * Times the foundation layer on made-up job data: parsing, reading and writing JSON, archiving a
 * request body, writing property lists, and converting dates. One row builder feeds both the
 * search reply of about 20 KB and a list of 10,000 rows; each is built once, on first use, and
 * kept in a static local. The benchmarks prepare their input before the timed loop, so a loop
 * holds only the work being measured. Two pairs are meant to be read side by side: the binary
 * property list writer against libplist, and fresh date formatters against shared ones.
 */
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kJobRows = 20;
// An upper limit for the padded reply, 20480 bytes, and not an exact size.
constexpr std::size_t kReplyTargetBytes = 20 * 1024;

fnd::Value jobRow(int index, const std::string& description)
{
    static const char* const companies[] = {"北京星河软件技术有限公司", "上海远景数据科技股份有限公司",
                                            "深圳前海云帆网络科技有限公司", "杭州青禾教育咨询有限公司"};
    static const char* const titles[] = {"Java开发工程师", "产品经理（校招）", "销售代表", "UI设计师",
                                         "数据分析实习生"};
    static const char* const places[] = {"北京市海淀区中关村大街27号", "上海市浦东新区张江高科技园区",
                                         "深圳市南山区科技园南区", "杭州市西湖区文三路90号"};
    fnd::Value row = fnd::Value::object();
    row["jobId"] = std::to_string(8100230 + index * 17);
    // Titles repeat every 5 rows and companies every 4, so a pair comes back only after 20 rows.
    // Row 7 gets titles[2] and companies[3], with salaries of 5750 to 11500.
    row["jobName"] = titles[index % 5];
    row["entName"] = companies[index % 4];
    row["entId"] = std::to_string(40021 + index);
    row["address"] = places[index % 4];
    row["regionCode"] = "1101" + std::to_string(index % 10) + "0";
    row["regionName"] = "北京";
    // The day runs from 10 to 27 and the last digit of the minute from 0 to 9, so the text keeps
    // its width without zero padding: row 19 gives "2014-05-11 09:39:00".
    row["updateTime"] = "2014-05-" + std::to_string(10 + index % 18) + " 09:3" + std::to_string(index % 10) + ":00";
    row["minSalary"] = std::to_string(4000 + index * 250);
    row["maxSalary"] = std::to_string(8000 + index * 500);
    row["type"] = index % 3 == 0 ? "2" : "1";
    row["jobType"] = "全职";
    row["degree"] = "本科";
    row["workYears"] = "1-3年";
    // This field and the distance are real numbers while the other figures are strings, so the
    // reply holds both kinds.
    row["recruitNum"] = 3 + index % 5;
    row["distance"] = 0.8 + index * 1.35;
    row["geoCoord"] = "116.31" + std::to_string(index) + ",39.98" + std::to_string(index);
    row["isCollect"] = index % 4 == 0 ? "1" : "0";
    row["welfare"] = fnd::Value::array({"五险一金", "带薪年假", "餐补", "定期体检"});
    row["jobDesc"] = description;
    return row;
}

fnd::Value searchReply(const std::string& description)
{
    fnd::Value rows = fnd::Value::array();
    for (int i = 0; i < kJobRows; ++i)
        rows.push_back(jobRow(i, description));
    fnd::Value reply = fnd::Value::object();
    reply["mobileRespHeader"] = {{"respCode", 2000}, {"respDesc", "查询成功"}, {"respTime", "20140521093512"}};
    reply["mobileRespBody"] = {{"data", {{"total", "356"}, {"beginIndex", "1"}, {"endIndex", "20"}, {"jobList", rows}}}};
    return reply;
}

// A job-search reply of 20 rows, padded with description text to about 20 KB.
const std::string& searchReplyText()
{
    static const std::string text = [] {
        const std::string sentence = "负责公司核心业务系统的设计与开发，参与需求分析和技术方案评审。";
        std::string description;
        std::string json = fnd::jsonText(searchReply(description));
        // The description is repeated in each row, so one more sentence costs 20 times its length.
        // It takes 93 bytes in UTF-8, so padding stops when another 1860 bytes would pass the
        // target.
        while (json.size() + kJobRows * sentence.size() <= kReplyTargetBytes) {
            description += sentence;
            // Written out again in full, because the loop condition needs the real size, with
            // whatever the JSON writer adds.
            json = fnd::jsonText(searchReply(description));
        }
        return json;
    }();
    return text;
}

fnd::Value requestBody()
{
    fnd::Value body = fnd::Value::object();
    body["servReqInfo"] = {{"clientType", "2"}, {"clientVersion", "3.2.1"}, {"timeStamp", "20140521093512"},
                           {"deviceId", "6F9619FF-8B86-D011-B42D-00C04FC964FF"}, {"sessionId", "a81c3d"}};
    body["parameter"] = std::string(640, 'Q');
    return body;
}

void BM_ParseJobSearchReply(benchmark::State& state)
{
    const std::string& text = searchReplyText();
    for (auto _ : state) {
        auto reply = fnd::parseJson(text);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["replyBytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseJobSearchReply);

void BM_ReadJobSearchRows(benchmark::State& state)
{
    // The result is dereferenced unchecked, which relies on searchReplyText() being valid JSON.
    // The same holds in the benchmarks below that parse it.
    const fnd::Value reply = *fnd::parseJson(searchReplyText());
    for (auto _ : state) {
        // The sum gives the compiler a result it has to keep. The code is stored as a number and
        // the salaries as strings, so both kinds of reading are timed; row 0 adds 4000 and the 19
        // bytes of its title.
        long long sum = fnd::intValue(reply["mobileRespHeader"]["respCode"]);
        for (const fnd::Value& row : reply["mobileRespBody"]["data"]["jobList"])
            sum += fnd::intValue(row["minSalary"]) + static_cast<long long>(fnd::stringValue(row["jobName"]).size());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadJobSearchRows);

void BM_WriteJobSearchReply(benchmark::State& state)
{
    const fnd::Value reply = *fnd::parseJson(searchReplyText());
    for (auto _ : state) {
        std::string text = fnd::jsonText(reply);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteJobSearchReply);

// Every exchange archives its request body to count the bytes sent.
void BM_ArchiveRequestBody(benchmark::State& state)
{
    const fnd::Value body = requestBody();
    for (auto _ : state) {
        fnd::Bytes archive = fnd::KeyedArchiver::archivedData(body, "mobileReqBody");
        benchmark::DoNotOptimize(archive);
    }
}
BENCHMARK(BM_ArchiveRequestBody);

void BM_BinaryPropertyListRoundTrip(benchmark::State& state)
{
    const fnd::Value reply = *fnd::parseJson(searchReplyText());
    for (auto _ : state) {
        // Writing and reading are timed together; BM_BinaryPropertyListWrite gives the writing
        // alone.
        auto back = fnd::readPropertyList(fnd::writePropertyList(reply, fnd::PlistFormat::Binary));
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_BinaryPropertyListRoundTrip);

// The stored resume lists: 10,000 rows of distinct jobs (every text its own object).
const fnd::Value& longStoredList()
{
    // Building 10,000 rows is slow, so they are kept for both writers. The number in the
    // description makes that text differ from row to row.
    static const fnd::Value list = [] {
        fnd::Value rows = fnd::Value::array();
        for (int i = 0; i < 10000; ++i)
            rows.push_back(jobRow(i, "描述" + std::to_string(i)));
        return rows;
    }();
    return list;
}

// The binary writer against libplist's own, which writes from a tree of its nodes (the anchor).
void BM_BinaryPropertyListWrite(benchmark::State& state)
{
    // Argument 0 takes the search reply and 1 the long list. Either way the value is ready before
    // the loop starts.
    const fnd::Value reply = state.range(0) ? longStoredList() : *fnd::parseJson(searchReplyText());
    for (auto _ : state) {
        auto bytes = fnd::writePropertyList(reply, fnd::PlistFormat::Binary);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BinaryPropertyListWrite)->ArgName("longList")->Arg(0)->Arg(1);

void BM_BinaryPropertyListWriteLibplist(benchmark::State& state)
{
    // Chosen exactly as in BM_BinaryPropertyListWrite; the two must stay alike for their times to
    // be comparable.
    const fnd::Value reply = state.range(0) ? longStoredList() : *fnd::parseJson(searchReplyText());
    for (auto _ : state) {
        auto bytes = fnd::writeBinaryPropertyListThroughLibplist(reply);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BinaryPropertyListWriteLibplist)->ArgName("longList")->Arg(0)->Arg(1);

// A career talk's start time read and written again: with formatters made for the call (as
// the lists did) and with the shared compiled ones.
void BM_ReadAndWriteDateFreshFormatters(benchmark::State& state)
{
    for (auto _ : state) {
        // Two formatters are constructed per pass, one for each pattern, and that cost is part of
        // the time.
        const auto date = fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").dateFromString("2024-03-05 14:30:00");
        benchmark::DoNotOptimize(fnd::DateFormatter("yyyy-MM-dd HH:mm").stringFromDate(*date));
    }
}
BENCHMARK(BM_ReadAndWriteDateFreshFormatters);

void BM_ReadAndWriteDateSharedFormatters(benchmark::State& state)
{
    for (auto _ : state) {
        // The same text and patterns as in the fresh variant, so the difference in time comes from
        // how the formatters are obtained. The dereference below needs a text that fits this
        // pattern.
        const auto date = fnd::DateFormatter::shared("yyyy-MM-dd HH:mm:ss").dateFromString("2024-03-05 14:30:00");
        benchmark::DoNotOptimize(fnd::DateFormatter::shared("yyyy-MM-dd HH:mm").stringFromDate(*date));
    }
}
BENCHMARK(BM_ReadAndWriteDateSharedFormatters);

} // namespace

BENCHMARK_MAIN();
