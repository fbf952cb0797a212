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

// Both sides encipher with this text: prepare() puts it in the environment for the client, and the
// plain OpenSSL passes read it directly. It has 32 characters but three-key triple DES takes 24
// bytes, so OpenSSL reads no further than the "n".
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
    // The initialiser of a static local runs once, so each benchmark can call prepare() and only
    // the first call does the work.
    static bool prepared = [] {
        // Static as well, so the folder object outlives this lambda while the sandbox root goes on
        // pointing at its path.
        static const BenchFolder folder("envelope");
        // The last argument of the setenv calls below, 1, replaces values already in the
        // environment, so settings from the shell don't reach the runs.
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
    // The text is made before the loop, so the writing of the parameters as JSON is not timed
    // here.
    const auto text = fnd::jsonText(typicalSearch());
    for (auto _ : state)
        benchmark::DoNotOptimize(SecretyCode::TripleDESEncryptOrDecrypt(text, SecretyCode::Encrypt));
}
BENCHMARK(BM_SearchCipher);

void BM_RawTripleDes(benchmark::State& state)
{
    auto text = fnd::jsonText(typicalSearch());
    // The padding adds 1 to 8 bytes, so 16 spare bytes are enough: a text of 400 bytes becomes
    // 408.
    std::vector<unsigned char> output(text.size() + 16);
    std::string base64(4 * (output.size() + 2) / 3 + 1, '\0');
    for (auto _ : state) {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0;
        int finalWritten = 0;
        EVP_EncryptInit_ex(context, EVP_des_ede3_ecb(), nullptr, reinterpret_cast<const unsigned char*>(kKey), nullptr);
        EVP_EncryptUpdate(context, output.data(), &written, reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
        // EncryptUpdate writes whole blocks of 8 only, so the padded last block goes in behind
        // them. For a text of 401 bytes, written is 400 and finalWritten is 8.
        EVP_EncryptFinal_ex(context, output.data() + written, &finalWritten);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), output.data(),
                                                 written + finalWritten));
    }
}
BENCHMARK(BM_RawTripleDes);

// An envelope of 1 MiB of parameters (a picture sent as Base64 text beside a few fields), as the
// client writes it, against the same work written plainly: the library's writer, one OpenSSL
// pass, one Base64 pass, and the envelope's text made around it.
fnd::Value largeParameters()
{
    std::string picture(1 << 20, 'A');
    // 7 has no factor in common with 64, so each run of 64 characters uses the whole alphabet
    // once, and i / 64 moves the start of the next run on by one: index 0 gives 'A', 1 gives 'H',
    // 64 gives 'B'. The text is the same on every run of the program.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(i * 7 + i / 64) % 64];
    fnd::Value parameters = fnd::Value::object();
    parameters["userId"] = "1024";
    parameters["fileName"] = "证件照.jpg";
    parameters["img"] = std::move(picture);
    return parameters;
}

void BM_LargeEnvelope(benchmark::State& state)
{
    prepare();
    const auto parameters = largeParameters();
    std::size_t size = 0;
    for (auto _ : state) {
        auto text = fnd::jsonText(RequestEnvelope::envelope("/personal/upload/train", RequestEnvelope::encipheredParameter(parameters)), true);
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    // Counts the 1 MiB picture alone, not the longer text written. BM_PlainLargeEnvelope counts
    // the same, so the two rates can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_LargeEnvelope)->Unit(benchmark::kMillisecond);

void BM_PlainLargeEnvelope(benchmark::State& state)
{
    prepare();
    const auto parameters = largeParameters();
    // Made once, so the loop below copies a finished header and is not charged for building it.
    const fnd::Value header = RequestEnvelope::header();
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = parameters.dump();
        std::vector<unsigned char> cipher(text.size() + 16);
        int written = 0;
        int finalWritten = 0;
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(context, EVP_des_ede3_ecb(), nullptr, reinterpret_cast<const unsigned char*>(kKey), nullptr);
        EVP_EncryptUpdate(context, cipher.data(), &written, reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
        EVP_EncryptFinal_ex(context, cipher.data() + written, &finalWritten);
        EVP_CIPHER_CTX_free(context);
        const int cipherSize = written + finalWritten;
        // Room for "sec-", 4 characters for each 3 bytes begun, and the NUL that EVP_EncodeBlock
        // adds. For 8 bytes of cipher that is 4 + 12 + 1 = 17.
        std::string base64(4 + 4 * ((static_cast<std::size_t>(cipherSize) + 2) / 3) + 1, '\0');
        base64.replace(0, 4, "sec-");
        // The Base64 goes in behind the prefix. The call returns its length without the NUL, so
        // the resize cuts that off: 17 becomes 16 in the example above.
        base64.resize(4 + static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data() + 4),
                                                                      cipher.data(), cipherSize)));
        fnd::Value envelope = { { "mobileReqHeader", header },
                                { "mobileReqBody", { { "servReqInfo", { { "intVer", "v1.0.0" }, { "method", "/personal/upload/train" } } },
                                                     { "parameter", { { "json", std::move(base64) } } } } } };
        auto out = envelope.dump(4);
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PlainLargeEnvelope)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
