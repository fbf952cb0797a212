// Building and enciphering the envelope of a typical search, against raw OpenSSL triple-DES of
// the same parameter bytes: the difference is what the envelope itself costs.
#include "bench/BenchFolder.h"
#include "platform/foundation/Sandbox.h"
#include "service/RequestEnvelope.h"
#include "service/SecretyCode.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

const char* kKey = "0123456789abcdefghijklmnopqrstuv";

fnd::Value typicalSearch()
{
    fnd::Value parameters = fnd::Value::object();
    parameters["keyWord"] = "软件开发工程师";
    parameters["cityCode"] = "2000000000";
    parameters["industryCode"] = "";
    parameters["entTypeCode"] = "0";
    parameters["entScale"] = "";
    parameters["workNature"] = "5";
    parameters["updateTime"] = "0";
    parameters["minSalary"] = "0";
    parameters["maxSalary"] = "0";
    parameters["degree"] = "";
    parameters["jobType"] = "1";
    parameters["functionCode"] = "";
    parameters["lng"] = "116.397128";
    parameters["lat"] = "39.916527";
    parameters["distance"] = "7";
    parameters["sort"] = "0";
    parameters["userId"] = "1024";
    parameters["beginIndex"] = "1";
    parameters["endIndex"] = "20";
    parameters["source"] = "ios";
    return parameters;
}

void prepare()
{
    static bool prepared = [] {
        static const BenchFolder folder("envelope");
        fnd::Sandbox::setRoot(folder.path());
        ::setenv("JOBCLIENT_CIPHER_KEY", kKey, 1);
        ::setenv("JOBCLIENT_AUTH_KEY", "0123456789abcdef0123456789abcdef", 1);
        ::setenv("JOBCLIENT_TIME_STAMP", "20150310120000", 1);
        return true;
    }();
    (void)prepared;
}

void BM_SearchEnvelope(benchmark::State& state)
{
    prepare();
    auto parameters = typicalSearch();
    for (auto _ : state) {
        auto envelope = RequestEnvelope::envelope("/job/search", RequestEnvelope::encipheredParameter(parameters));
        benchmark::DoNotOptimize(fnd::jsonText(envelope, true));
    }
}
BENCHMARK(BM_SearchEnvelope);

// The client's own enciphering of the same text (with its "sec-" Base64): what the envelope adds
// to it is the header, the wrapping and the writing.
void BM_SearchCipher(benchmark::State& state)
{
    prepare();
    const auto text = fnd::jsonText(typicalSearch());
    for (auto _ : state)
        benchmark::DoNotOptimize(SecretyCode::TripleDESEncryptOrDecrypt(text, SecretyCode::Encrypt));
}
BENCHMARK(BM_SearchCipher);

void BM_RawTripleDes(benchmark::State& state)
{
    auto text = fnd::jsonText(typicalSearch());
    std::vector<unsigned char> output(text.size() + 16);
    std::string base64(4 * (output.size() + 2) / 3 + 1, '\0');
    for (auto _ : state) {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0;
        int finalWritten = 0;
        EVP_EncryptInit_ex(context, EVP_des_ede3_ecb(), nullptr, reinterpret_cast<const unsigned char*>(kKey), nullptr);
        EVP_EncryptUpdate(context, output.data(), &written, reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
        EVP_EncryptFinal_ex(context, output.data() + written, &finalWritten);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), output.data(),
                                                 written + finalWritten));
    }
}
BENCHMARK(BM_RawTripleDes);

} // namespace

BENCHMARK_MAIN();
