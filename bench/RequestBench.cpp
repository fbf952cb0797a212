#include "bench/BenchSandbox.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpRequest.h"
#include "core/AppConfig.h"
#include "service/JobRequest.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"
#include "store/NetworkFlow.h"
#include "store/SQLiteUtil.h"
#include "tools/loopback/LoopbackService.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// A blocking "/job/search" through JobRequest against the loopback service, and the same
// envelope through the bare transport; the difference is what the request class itself costs:
// building and enciphering the parameters, judging the reply of 20 jobs and the traffic row.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kBenchCipherKey = "f1e2d3c4b5a6978877665544332211ff";
const char* const kJobSearch = "/job/search";
constexpr int kJobsPerPage = 20;

const fnd::Value& searchRequest()
{
    static const fnd::Value request = { { "keyWord", "Java" },    { "cityCode", "1101" },   { "industryCode", "" },
                                        { "entTypeCode", "" },    { "entScale", "" },       { "updateTime", "7" },
                                        { "beginIndex", "1" },    { "endIndex", "20" } };
    return request;
}

fnd::Value searchPage()
{
    fnd::Value jobs = fnd::Value::array();
    for (int i = 0; i < kJobsPerPage; ++i) {
        jobs.push_back({ { "entId", std::to_string(3000 + i) }, { "jobId", std::to_string(100000 + i) },
                         { "jobName", "Java开发工程师（应届）" }, { "entName", "北京某某科技有限公司" },
                         { "address", "北京市海淀区中关村大街" }, { "updateTime", "2014-06-01 10:00:00" },
                         { "minSalary", "8000" }, { "maxSalary", "12000" }, { "type", "1" },
                         { "distance", "1.2" }, { "isapplied", "0" } });
    }
    return { { "total", kJobsPerPage }, { "jobList", std::move(jobs) } };
}

// A sandbox, settings and a traffic table of the benchmark's own, and the service on loopback.
class BenchEnvironment {
public:
    BenchEnvironment()
        : sandbox_("request", kBenchCipherKey)
    {
        service_.on(kJobSearch, loopback::Reply::success(searchPage()));

        auto& store = SQLiteUtil::sharedInstance();
        store.openDataBase();
        std::ifstream schema(std::filesystem::path(__FILE__).parent_path() / "../resources/job-schema.sql");
        std::stringstream text;
        text << schema.rdbuf();
        std::string statement;
        while (std::getline(text, statement, ';')) {
            if (statement.find_first_not_of(" \t\r\n") != std::string::npos)
                store.exec(statement);
        }
        // Warm the service's threads, so that whichever benchmark runs first is not charged for it.
        for (int i = 0; i < 20; ++i)
            JobRequest::jobSearch(searchRequest());
        service_.clearRequests();
    }

    ~BenchEnvironment()
    {
        SQLiteUtil::sharedInstance().closeDataBase();
    }

    bool ready() const { return service_.isRunning(); }
    std::string url() const { return service_.baseURL(); }

private:
    BenchSandbox sandbox_;
    loopback::LoopbackService& service_ = sandbox_.service();
};

BenchEnvironment& environment()
{
    static BenchEnvironment instance;
    return instance;
}

void requestClassJobSearch(benchmark::State& state)
{
    if (!environment().ready())
        state.SkipWithError("the loopback service did not start");
    for (auto _ : state) {
        auto page = JobRequest::jobSearch(searchRequest());
        const fnd::Value* jobs = page ? fnd::member(*page, "jobList") : nullptr;
        if (!jobs || jobs->size() != kJobsPerPage) {
            state.SkipWithError("the search failed");
            break;
        }
        benchmark::DoNotOptimize(jobs);
    }
}
BENCHMARK(requestClassJobSearch)->UseRealTime();

// The envelope JobRequest sends, built once, posted with the same headers; the reply is not read.
void rawTransportJobSearch(benchmark::State& state)
{
    if (!environment().ready())
        state.SkipWithError("the loopback service did not start");
    const std::string url = environment().url();
    const std::string text = fnd::jsonText(
        RequestEnvelope::envelope(kJobSearch, RequestEnvelope::encipheredParameter(searchRequest())), true);
    for (auto _ : state) {
        auto request = net::HttpRequest::create(url);
        request->addRequestHeader("Content-Type", "application/json; encoding=utf-8");
        request->addRequestHeader("Accept", "application/json");
        request->appendPostData(text);
        request->startSynchronous();
        if (request->error() || request->responseData().empty()) {
            state.SkipWithError("the round trip failed");
            break;
        }
        benchmark::DoNotOptimize(request->responseData().data());
    }
}
BENCHMARK(rawTransportJobSearch)->UseRealTime();

size_t keepReply(char* data, size_t size, size_t count, void* reply)
{
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

// The anchor: the same envelope bytes posted by libcurl alone, a fresh handle (and connection)
// per exchange as the client makes them.
void rawCurlJobSearch(benchmark::State& state)
{
    if (!environment().ready())
        state.SkipWithError("the loopback service did not start");
    const std::string url = environment().url();
    const std::string text = fnd::jsonText(
        RequestEnvelope::envelope(kJobSearch, RequestEnvelope::encipheredParameter(searchRequest())), true);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        CURL* easy = curl_easy_init();
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/json; encoding=utf-8");
        headers = curl_slist_append(headers, "Accept: application/json");
        headers = curl_slist_append(headers, "Expect:");
        std::string reply;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(text.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, text.data());
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepReply);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
        const bool done = curl_easy_perform(easy) == CURLE_OK && !reply.empty();
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
        if (!done) {
            state.SkipWithError("the round trip failed");
            break;
        }
        benchmark::DoNotOptimize(reply.data());
    }
}
BENCHMARK(rawCurlJobSearch)->UseRealTime();

// The exchange as it was before the reply was judged in place and the traffic row left to the
// database queue: the reply copied out as text and its data copied while judged, the keyed
// archive measured on the caller, and two waits for "SQLQUEUE" (open, insert).
void requestWithWaitedTrafficJobSearch(benchmark::State& state)
{
    if (!environment().ready())
        state.SkipWithError("the loopback service did not start");
    for (auto _ : state) {
        auto body = RequestEnvelope::body(kJobSearch, RequestEnvelope::encipheredParameter(searchRequest()));
        auto protocol = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), std::move(body));
        protocol->syncPost();
        auto flow = NetworkFlow::flowForExchange(ProtocolBase::uploadMeasure(protocol->mobileReqBody()),
            protocol->responseData() ? protocol->responseData()->size() : 0, fnd::Date::now());
        auto& store = SQLiteUtil::sharedInstance();
        store.openDataBase();
        store.insertToNetworkFlowTable(flow);
        auto judged = judgeReply(bool(protocol->error()), protocol->responseText(), kJobSearch);
        const fnd::Value* jobs = fnd::member(judged.data, "jobList");
        if (!jobs || jobs->size() != kJobsPerPage) {
            state.SkipWithError("the search failed");
            break;
        }
        benchmark::DoNotOptimize(jobs);
    }
}
BENCHMARK(requestWithWaitedTrafficJobSearch)->UseRealTime();

// The parts of the request class's own cost, each alone: the reply of 20 jobs parsed and
// judged, the upload measure of the body (the keyed archive's length) and the traffic row's
// insert, both taken on the database queue.
void replyJudgedJobSearch(benchmark::State& state)
{
    const std::string reply = fnd::jsonText(fnd::Value {
        { "mobileRespHeader", { { "respCode", 2000 }, { "respDesc", "成功" } } },
        { "mobileRespBody", { { "data", searchPage() } } } });
    for (auto _ : state) {
        auto judged = judgeReplyData(false, reply, kJobSearch);
        benchmark::DoNotOptimize(judged.data);
    }
}
BENCHMARK(replyJudgedJobSearch);

void uploadMeasureJobSearch(benchmark::State& state)
{
    const auto body = RequestEnvelope::body(kJobSearch, RequestEnvelope::encipheredParameter(searchRequest()));
    for (auto _ : state)
        benchmark::DoNotOptimize(ProtocolBase::uploadMeasure(body));
}
BENCHMARK(uploadMeasureJobSearch);

void trafficRowInsert(benchmark::State& state)
{
    if (!environment().ready())
        state.SkipWithError("the loopback service did not start");
    auto& store = SQLiteUtil::sharedInstance();
    for (auto _ : state) {
        auto flow = NetworkFlow::flowForExchange(1, 5809, fnd::Date::now());
        benchmark::DoNotOptimize(store.insertToNetworkFlowTable(flow));
    }
}
BENCHMARK(trafficRowInsert);

// Prints the usual table, then the request class's own cost: its time less the transport's.
class DifferenceReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                realSeconds_[run.run_name.function_name] = run.real_accumulated_time / run.iterations;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto requestClass = realSeconds_.find("requestClassJobSearch");
        auto transport = realSeconds_.find("rawTransportJobSearch");
        if (requestClass == realSeconds_.end() || transport == realSeconds_.end())
            return;
        std::printf("request class's own cost: %.1f us per \"/job/search\" of %d jobs (%.1f us against %.1f us)\n",
                    (requestClass->second - transport->second) * 1e6, kJobsPerPage, requestClass->second * 1e6,
                    transport->second * 1e6);
        auto curl = realSeconds_.find("rawCurlJobSearch");
        auto waited = realSeconds_.find("requestWithWaitedTrafficJobSearch");
        if (curl == realSeconds_.end())
            return;
        std::printf("blocking request over a raw libcurl POST: %.2f\n", requestClass->second / curl->second);
        if (waited != realSeconds_.end())
            std::printf("the earlier exchange over a raw libcurl POST: %.2f\n", waited->second / curl->second);
    }

private:
    std::map<std::string, double> realSeconds_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    DifferenceReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
