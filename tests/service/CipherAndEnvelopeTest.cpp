/*
 * Checks how a request is enciphered, wrapped in its header and body, and how a reply is judged.
 * The cipher tests compare against fixed texts, computed lengths and a separate decipherer, so an
 * error made alike in both directions would still show. The header tests change one input at a
 * time, such as package settings, environment, sandbox or bundle version, and expect the next
 * header to follow. The fixture writes the client package first, because the settings are read
 * from it. Reply judging takes its input as arguments and runs without the fixture.
 */
#include "core/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "service/RequestEnvelope.h"
#include "service/SecretyCode.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/ParameterDecipher.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class CipherAndEnvelope : public testing::Test {
protected:
    // Some tests rewrite the package with other settings, so each one starts by writing the
    // default package again.
    void SetUp() override { testing_support::writeClientPackage(); }

    static std::string encipher(std::string_view text)
    {
        return SecretyCode::TripleDESEncryptOrDecrypt(text, SecretyCode::Encrypt);
    }
};

} // namespace

TEST_F(CipherAndEnvelope, CipherTextLengthFollowsTheUtf8ByteCount)
{
    // The expected length follows from 8-byte blocks that are always padded: 7 bytes fill one
    // block and give 12 base64 characters, while 8 bytes need a second block and give 24.
    struct Case {
        std::string json;
        std::size_t base64Length;
    };
    const Case cases[] = {
        { "{}", 12 },                      // one block
        { "{\"a\":1}", 12 },               // 7 bytes: one block
        { "{\"ab\":1}", 24 },              // exactly 8 bytes: a whole block of padding
        { "{\"k\":\"求职\"}", 24 },          // 12 UTF-8 bytes though only 8 characters
    };
    for (const auto& c : cases) {
        auto text = encipher(c.json);
        // Asserted rather than expected, since the length check below subtracts these four
        // characters.
        ASSERT_EQ(text.substr(0, 4), "sec-") << c.json;
        EXPECT_EQ(text.size() - 4, c.base64Length) << c.json;
        // The base64 text must be one unbroken line, without the line breaks some encoders insert.
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
    // One block is 8 bytes, two groups of three and 2 left over, so the encoding ends in a single
    // padding sign.
    EXPECT_EQ(encipher("{}").back(), '=');
}

TEST_F(CipherAndEnvelope, CipherMatchesAnIndependentTripleDesAndIgnoresTheLastEightKeyCharacters)
{
    // Known answers from an independent OpenSSL command line under the key's first 24 bytes.
    EXPECT_EQ(encipher("{\"keyWord\":\"java\"}"), "sel-lpxJGGecIhIGmeulS06X88iAeNg7n+ng");
    EXPECT_EQ(encipher("{}"), "sec-1+JzbKTd70Q=");
    // The same text gives the same result on repeated calls, so nothing random and no state from
    // the previous call enters the cipher.
    EXPECT_EQ(encipher("{}"), encipher("{}"));
    // This key matches the package key in its first 24 characters and differs in the last eight,
    // which must not matter.
    EXPECT_EQ(SecretyCode::TripleDESWithKey("{}", SecretyCode::Encrypt, "0123456789abcdefghijklmnZZZZZZZZ"),
              "sec-1+JzbKTd70Q=");
    // A change within the first 24 characters must matter. DES ignores the lowest bit of each key
    // byte, so the replaced character has to differ in more than that bit, as Z and 0 do; swapping
    // 0 for 1 would prove nothing.
    EXPECT_NE(SecretyCode::TripleDESWithKey("{}", SecretyCode::Encrypt, "Z123456789abcdefghijklmnopqrstuv"),
              "sec-1+JzbKTd70Q=");
    EXPECT_EQ(SecretyCode::TripleDESEncryptOrDecrypt("sel-lpxJGGecIhIGmeulS06X88iAeNg7n+ng", SecretyCode::Decrypt),
              "{\"keyWord\":\"java\"}");
    // Text that cannot be decoded gives an empty string, not an exception, so callers cannot tell
    // it from an enciphered empty text.
    EXPECT_EQ(SecretyCode::TripleDESEncryptOrDecrypt("sec-not base64", SecretyCode::Decrypt), "");
    // Eight zero bytes do not decipher to a padded text; the next decipher starts clean.
    EXPECT_EQ(SecretyCode::TripleDESEncryptOrDecrypt("sec-AAAAAAAAAAA=", SecretyCode::Decrypt), "");
    EXPECT_EQ(SecretyCode::TripleDESEncryptOrDecrypt("sec-AAAAAAAAAAAAAAAAAAAAAA==", SecretyCode::Decrypt), "");
    EXPECT_EQ(SecretyCode::TripleDESEncryptOrDecrypt("sel-lpxJGGecIhIGmeulS06X88iAeNg7n+ng", SecretyCode::Decrypt),
              "{\"keyWord\":\"java\"}");
    EXPECT_EQ(encipher("{}"), "sec-1+JzbKTd70Q=");
}

// Large texts are enciphered and encoded a slice at a time: every length around a slice's end
// (and the one or two cipher bytes a slice leaves for the next) must come back whole.
TEST_F(CipherAndEnvelope, LargeTextsDecipherToThemselvesWhateverTheirLength)
{
    // Divisible by both 8 and 3, so a full slice ends on a cipher block and on a base64 group at
    // once.
    constexpr std::size_t kSlice = 24576;
    // The lengths fall on both sides of a slice's end. With kSlice - 1 the padded text is exactly
    // 24576 bytes and leaves no remainder by 3; with kSlice the extra padding block makes 24584
    // bytes and leaves two.
    for (std::size_t length : { kSlice - 1, kSlice, kSlice + 1, kSlice + 7, 2 * kSlice + 5, 3 * kSlice + 16, std::size_t(100001) }) {
        std::string text(length, '\0');
        // The i / 7 term stretches the repeat from 26 to 182 characters. A slice of 24576 is 6
        // more than a multiple of 182, so each slice starts at another point of the pattern and a
        // lost or swapped slice is noticed.
        for (std::size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>('a' + (i * 31 + i / 7) % 26);
        const auto enciphered = encipher(text);
        // A length that is already a multiple of 8 still gains a block: 24576 becomes 24584, then
        // 8195 base64 groups, so 32784 characters with the prefix.
        const std::size_t cipherBytes = (length / 8 + 1) * 8;
        EXPECT_EQ(enciphered.size(), 4 + 4 * ((cipherBytes + 2) / 3)) << length;
        EXPECT_EQ(SecretyCode::TripleDESEncryptOrDecrypt(enciphered, SecretyCode::Decrypt), text) << length;
    }
}

TEST_F(CipherAndEnvelope, Md5IsUpperCaseHex)
{
    EXPECT_EQ(SecretyCode::md5("abc"), "90DAD17FCFF9DC007EECF3757E79146E");
}

TEST_F(CipherAndEnvelope, EnvelopeCarriesTheFixedHeaderAndTheEncipheredParameter)
{
    fnd::Value parameters = { { "keyWord", "java" }, { "city", "北京" } };
    auto envelope = RequestEnvelope::envelope("/job/search", RequestEnvelope::encipheredParameter(parameters));

    const auto& appInfo = envelope["mobileReqHeader"]["appInfo"];
    // With the six keys checked below, the size rules out any further field.
    EXPECT_EQ(appInfo.size(), 6u);
    EXPECT_EQ(appInfo["appCode"], "kvd");
    EXPECT_EQ(appInfo["verCode"], "320");
    EXPECT_EQ(appInfo["platform"], "ios");
    EXPECT_EQ(appInfo["verName"], "1.0");
    EXPECT_EQ(appInfo["userKey"], fnd::Device::current().identifierForVendor());
    // The length of a UUID in text form: 32 hexadecimal digits and four hyphens.
    EXPECT_EQ(appInfo["userKey"].get<std::string>().size(), 36u);
    EXPECT_EQ(appInfo["chnlCode"], "aas");
    const auto& authInfo = envelope["mobileReqHeader"]["authInfo"];
    EXPECT_EQ(authInfo, (fnd::Value { { "timeStamp", "20150310120000" }, { "authKey", "0123456789abcdef0123456789abcdef" } }));
    EXPECT_EQ(envelope["mobileReqBody"]["servReqInfo"], (fnd::Value { { "intVer", "v1.0.0" }, { "method", "/job/search" } }));

    // The loopback service's own decipherer reads the parameter, so the test does not rely on
    // SecretyCode to undo its own work.
    loopback::ParameterDecipher decipher(testing_support::kTestCipherKey);
    auto plain = decipher.decipher(envelope["mobileReqBody"]["parameter"]["json"].get<std::string>());
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, fnd::jsonText(parameters));

    // The comma operator moves the clock on first and then builds the header. The authInfo must
    // not change, because its time stamp is a setting and not the current time.
    auto minuteLater = (testing_support::advance(60), RequestEnvelope::header());
    EXPECT_EQ(minuteLater["authInfo"], authInfo);
    // Without a parameter the member is left out altogether, not sent as null or empty.
    EXPECT_FALSE(RequestEnvelope::body("/app/x", std::nullopt).contains("parameter"));
}

// Headers are kept between requests: each must still be what its inputs make it now, on the
// thread that kept it as on any other.
TEST_F(CipherAndEnvelope, AKeptHeaderFollowsThePackageTheInstallAndTheSettings)
{
    // The device identifier is read at each call, so an expectation built after the sandbox has
    // moved holds the new one.
    const auto expected = [](std::string version, std::string timeStamp, std::string authKey) {
        return fnd::Value { { "appInfo", { { "appCode", "kvd" }, { "verCode", std::move(version) }, { "platform", "ios" },
                                           { "verName", "1.0" }, { "userKey", fnd::Device::current().identifierForVendor() },
                                           { "chnlCode", "aas" } } },
                            { "authInfo", { { "timeStamp", std::move(timeStamp) }, { "authKey", std::move(authKey) } } } };
    };
    auto worker = fnd::DispatchQueue::createSerial("header worker");
    // Asks for the header on this thread and then on the worker, so a header kept by either from
    // an earlier step would show up as stale. The sync call blocks until the worker is done, which
    // makes capturing the local by reference valid.
    const auto onBothThreads = [&worker](const fnd::Value& wanted, const char* step) {
        EXPECT_EQ(RequestEnvelope::header(), wanted) << step;
        fnd::Value onWorker;
        worker->sync([&onWorker] { onWorker = RequestEnvelope::header(); });
        EXPECT_EQ(onWorker, wanted) << step << " (worker)";
    };
    const std::string authKey = "0123456789abcdef0123456789abcdef";
    onBothThreads(expected("320", "20150310120000", authKey), "first");
    const auto firstInstall = fnd::Device::current().identifierForVendor();

    testing_support::writeClientPackage({ { "timeStamp", "20160101000000" } });
    onBothThreads(expected("320", "20160101000000", authKey), "package settings");

    ::setenv("JOBCLIENT_AUTH_KEY", "fedcba9876543210fedcba9876543210", 1);
    onBothThreads(expected("320", "20160101000000", "fedcba9876543210fedcba9876543210"), "environment");
    ::unsetenv("JOBCLIENT_AUTH_KEY");
    onBothThreads(expected("320", "20160101000000", authKey), "environment gone");

    fnd::Sandbox::setRoot(testing_support::tempDir() / "another-install");
    // Confirms that moving the sandbox root really changes the identifier; otherwise the next
    // check would pass even with a stale header.
    ASSERT_NE(fnd::Device::current().identifierForVendor(), firstInstall);
    onBothThreads(expected("320", "20160101000000", authKey), "another install");

    fnd::FileManager::defaultManager().writeAtomically(
        testing_support::packageDir() / "Info.plist",
        fnd::writePropertyList({ { "CFBundleVersion", "321" } }, fnd::PlistFormat::Xml));
    // Set again after the new Info.plist is written, so that the bundle's version is taken from
    // the new file.
    fnd::Bundle::setMainPath(testing_support::packageDir());
    onBothThreads(expected("321", "20160101000000", authKey), "another version");
}

TEST_F(CipherAndEnvelope, SettingsComeFromThePackageAndTheEnvironmentOverridesThem)
{
    EXPECT_EQ(AppConfig::environmentName("serviceRoot"), "JOBCLIENT_SERVICE_ROOT");
    // Each capital starts a new word: an underscore goes before it and the whole name is put in
    // upper case.
    EXPECT_EQ(AppConfig::environmentName("weChatAppSecret"), "JOBCLIENT_WE_CHAT_APP_SECRET");
    EXPECT_EQ(AppConfig::serviceRoot(), "http://127.0.0.1:9");
    ::setenv("JOBCLIENT_SERVICE_ROOT", "http://127.0.0.1:1234", 1);
    // The variable was set after the first read, so this also shows that a value read earlier is
    // not held on to.
    EXPECT_EQ(AppConfig::serviceRoot(), "http://127.0.0.1:1234");
    ::unsetenv("JOBCLIENT_SERVICE_ROOT");
    testing_support::writeClientPackage({ { "serviceRoot", "http://127.0.0.1:5678" } });
    EXPECT_EQ(AppConfig::serviceRoot(), "http://127.0.0.1:5678");
    // An unknown setting gives an empty string, so a mistyped key does not raise an error.
    EXPECT_EQ(AppConfig::value("noSuchKey"), "");
}

TEST(ReplyJudging, FollowsTheServiceConvention)
{
    struct Case {
        const char* name;
        bool transportFailed;
        std::string reply;
        JudgedReply::Outcome outcome;
        long long code;
        std::string description;
    };
    using O = JudgedReply::Outcome;
    // A transport failure wins even over a reply with code 2000. A code may be a number or digits
    // in a string, and any reply without a readable code counts as Failed with code 0, while a
    // readable code other than 2000 is a ServiceError that keeps its code and text.
    const Case cases[] = {
        { "transport failure", true, R"({"mobileRespHeader":{"respCode":2000}})", O::Failed, 0, "" },
        { "not JSON", false, "<html>", O::Failed, 0, "" },
        { "no header", false, R"({"mobileRespBody":{"data":1}})", O::Failed, 0, "" },
        { "no code", false, R"({"mobileRespHeader":{"respDesc":"x"}})", O::Failed, 0, "" },
        { "text 2000", false, R"({"mobileRespHeader":{"respCode":"2000"},"mobileRespBody":{"data":[1]}})", O::Success, 2000, "" },
        { "number 2000", false, R"({"mobileRespHeader":{"respCode":2000,"respDesc":"ok"},"mobileRespBody":{"data":{"a":1}}})", O::Success, 2000, "ok" },
        { "service error", false, R"({"mobileRespHeader":{"respCode":3001,"respDesc":"用户名或密码错误"}})", O::ServiceError, 3001, "用户名或密码错误" },
        { "error without text", false, R"({"mobileRespHeader":{"respCode":"3002"}})", O::ServiceError, 3002, "" },
    };
    // The judgement that keeps only the data judges alike.
    for (auto judge : { judgeReply, judgeReplyData }) {
        for (const auto& c : cases) {
            auto judged = judge(c.transportFailed, c.reply, "");
            EXPECT_EQ(judged.outcome, c.outcome) << c.name;
            EXPECT_EQ(judged.code, c.code) << c.name;
            EXPECT_EQ(judged.description, c.description) << c.name;
        }
        // Rows 4 and 5 are the two successful replies, picked by position, so a new row added
        // above them means adjusting these indices.
        EXPECT_EQ(judge(false, cases[4].reply, "").data, fnd::Value::array({ 1 }));
        EXPECT_EQ(judge(false, cases[5].reply, "").data, (fnd::Value { { "a", 1 } }));
    }
    EXPECT_EQ(judgeReply(false, cases[5].reply, "").reply["mobileRespBody"]["data"], (fnd::Value { { "a", 1 } }))
        << "the whole reply keeps its data";
}
