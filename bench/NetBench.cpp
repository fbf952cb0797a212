/*
 * Compares a POST made through the platform's HttpRequest with the same POST made through libcurl
 * alone. Both send the same envelope and headers to one loopback service, which service() starts
 * and warms up on first use, before any timed loop. A console reporter keeps the time of each
 * benchmark and, once all have run, prints the ratio of the two. The program has its own main
 * because it must pass in that reporter and stop the service at the end.
 */
#include "platform/foundation/Value.h"
#include "platform/net/HttpRequest.h"
#include "tools/loopback/LoopbackService.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kBenchCipherKey = "b3c1d9e7f5a3b1c9d7e5f3a1b9c7d5e3";
const char* const kJobSearch = "/job/search";

loopback::LoopbackService& service()
{
    static loopback::LoopbackService instance(kBenchCipherKey);
    // Starting, registering the reply and warming up happen only while the service is not running,
    // so later calls just return the instance.
    if (!instance.isRunning()) {
        instance.start();
        instance.on(kJobSearch, loopback::Reply::success({{"total", 0}, {"list", fnd::Value::array()}}));
        // Warm the service's threads first, so that whichever benchmark runs first is not charged for it.
        for (int i = 0; i < 50; ++i) {
            auto request = net::HttpRequest::create(instance.baseURL() + "/");
            request->appendPostData(R"({"mobileReqBody":{"servReqInfo":{"method":"/job/search"}}})");
            request->startSynchronous();
        }
        // Drops the 50 warm-up requests from what the service has recorded.
        instance.clearRequests();
    }
    return instance;
}

// A request envelope of about 2 KB, shaped as the client sends it (pretty-printed JSON).
const std::string& envelope()
{
    static const std::string text = [] {
        fnd::Value value = {
            {"mobileReqHeader",
             {{"appInfo",
               {{"appCode", "kvd"}, {"verCode", "320"}, {"platform", "ios"}, {"verName", "1.0"},
                {"userKey", "6F9619FF-8B86-D011-B42D-00C04FC964FF"}, {"chnlCode", "aas"}}},
              {"authInfo", {{"timeStamp", "20150101000000"}, {"authKey", std::string(32, 'a')}}}}},
            {"mobileReqBody",
             {{"servReqInfo", {{"intVer", "v1.0.0"}, {"method", kJobSearch}}},
              {"parameter", {{"json", "sec-"}}}}},
        };
        std::string padding;
        // Each pass lengthens the text by 36 characters until the pretty-printed envelope reaches
        // 2048 bytes, so it ends between 2048 and 2083.
        while (fnd::jsonText(value, true).size() < 2048) {
            padding += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=";
            value["mobileReqBody"]["parameter"]["json"] = "sec-" + padding;
        }
        return fnd::jsonText(value, true);
    }();
    return text;
}

const std::vector<std::pair<std::string, std::string>> kHeaders = {
    {"Content-Type", "application/json; encoding=utf-8"},
    {"Accept", "application/json"},
};

void platformBlockingRoundTrip(benchmark::State& state)
{
    const std::string url = service().baseURL() + "/";
    for (auto _ : state) {
        auto request = net::HttpRequest::create(url);
        for (const auto& [name, value] : kHeaders)
            request->addRequestHeader(name, value);
        request->appendPostData(envelope());
        request->startSynchronous();
        if (request->error() || request->responseData().empty())
            state.SkipWithError("the round trip failed");
        benchmark::DoNotOptimize(request->responseData().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * envelope().size()));
}
// A round trip is mostly waiting, which CPU time would leave out, so wall-clock time is measured
// here and in the libcurl variant.
BENCHMARK(platformBlockingRoundTrip)->UseRealTime();

// libcurl may call this several times for one reply, so the data is appended. It must return the
// full number of bytes; any other count makes libcurl abort the transfer.
size_t keep(char* data, size_t size, size_t count, void* reply)
{
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

// The same bytes and headers through libcurl alone, a fresh handle per exchange as above.
void rawCurlRoundTrip(benchmark::State& state)
{
    const std::string url = service().baseURL() + "/";
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        CURL* easy = curl_easy_init();
        curl_slist* headers = nullptr;
        for (const auto& [name, value] : kHeaders)
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
        // A header name with nothing after the colon removes that header. Without this, libcurl
        // may send "Expect: 100-continue" with a larger body and wait for an answer before sending
        // it.
        headers = curl_slist_append(headers, "Expect:");
        std::string reply;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope().size()));
        // libcurl keeps this pointer and does not copy the body. That works because envelope()
        // returns a static string, which outlives the transfer.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, envelope().data());
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keep);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
        if (curl_easy_perform(easy) != CURLE_OK || reply.empty())
            state.SkipWithError("the round trip failed");
        benchmark::DoNotOptimize(reply.data());
        // The list is in use until the transfer has ended, so it can only be freed after
        // curl_easy_perform.
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * envelope().size()));
}
BENCHMARK(rawCurlRoundTrip)->UseRealTime();

// Prints the usual table, then the platform's time over libcurl's own for the same exchange.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Skips aggregates such as means, and runs that failed. The key is the bare function
            // name, without the suffix that UseRealTime adds to the printed one; with repetitions
            // the last run counts.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                realTimes_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto platform = realTimes_.find("platformBlockingRoundTrip");
        auto raw = realTimes_.find("rawCurlRoundTrip");
        // A filter on the command line can leave either benchmark out, and then no ratio is
        // printed. Times of 150 and 120 would give 1.250x.
        if (platform != realTimes_.end() && raw != realTimes_.end() && raw->second > 0)
            std::printf("platform overhead: %.3fx a raw libcurl POST of the same 2 KB envelope\n",
                        platform->second / raw->second);
    }

private:
    std::map<std::string, double> realTimes_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so anything left over is a mistake and ends the
    // program before the service is started.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    service().stop();
    benchmark::Shutdown();
    return 0;
}
