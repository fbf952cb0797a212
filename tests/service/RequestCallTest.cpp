/*
 * Tests RequestCall itself, below the individual service calls. Each test registers replies on a
 * loopback service, calls status, value or record, and checks the result together with the stored
 * error text, which starts as "stale" so that a write can be told from no write. Status calls
 * replace that text when they fail; the value and record calls tested here leave it alone. Further
 * tests cover replies in a wrong encoding and the order of picked keys.
 */
#include "core/UserDataManager.h"
#include "service/MiscRequest.h"
#include "service/RequestCall.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

namespace {

using loopback::Reply;

class RequestCallTest : public testing::Test {
protected:
    void SetUp() override
    {
        testing_support::useSystemClock();
        ASSERT_TRUE(service.start());
        // The service must already be running, since the address written into the package is the
        // one it reports after starting.
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() } });
        session()->setErrMsg("stale");
    }

    static std::shared_ptr<UserDataManager> session() { return UserDataManager::sharedUserDataManager(); }

    loopback::LoopbackService service { testing_support::kTestCipherKey };
};

TEST_F(RequestCallTest, StatusRowsMayGiveTheirOwnRefusalValueAndFailureTexts)
{
    // Sets a different number for each kind of failure, so a result shows which branch was taken.
    // There is no text for a refusal, because that one comes from the reply's description.
    const RequestCall::StatusRow row { .refused = -2, .unreadable = -3, .transport = -4,
                                       .unreadableText = "读不懂", .transportText = "连不上" };
    service.on("/x", Reply::envelope(3001, "不行"));
    // The row's -2 takes the place of the negated code, which would be -3001.
    EXPECT_EQ(RequestCall::status("/x", fnd::Value::object(), row), -2);
    EXPECT_EQ(session()->getErrMsg(), "不行");

    service.on("/x", Reply::raw("<html>"));
    EXPECT_EQ(RequestCall::status("/x", fnd::Value::object(), row), -3);
    EXPECT_EQ(session()->getErrMsg(), "读不懂");

    // A refusal without a description replaces the last text with the empty text.
    service.on("/x", Reply::raw(R"({"mobileRespHeader": {"respCode": "3002"}})", "application/json"));
    // Without a row the default applies: the code is negated, here from the text "3002" to -3002.
    EXPECT_EQ(RequestCall::status("/x", fnd::Value::object()), -3002);
    EXPECT_EQ(session()->getErrMsg(), "");

    service.stop();
    EXPECT_EQ(RequestCall::status("/x", fnd::Value::object(), row), -4);
    EXPECT_EQ(session()->getErrMsg(), "连不上");
}

TEST_F(RequestCallTest, AReplyThatIsNotUtf8IsRefusedWholeAndSaidOncePerMethod)
{
    // The byte e9 is a letter in Latin-1, but in UTF-8 it opens a three-byte sequence, and the
    // quote after it cannot continue one. The code says 2000, so a result of -1 shows that the
    // reply is rejected as a whole and not read in part.
    const std::string latin1 = "{\"mobileRespHeader\": {\"respCode\": \"2000\", \"respDesc\": \"caf\xe9\"}}";
    service.on("/garbled", Reply::raw(latin1, "application/json"));
    service.on("/other-garbled", Reply::raw(latin1, "application/json"));
    service.on("/html", Reply::raw("<html>"));
    // Calls that keep the whole reply build their envelope themselves.
    service.on("/dict/citylist", Reply::raw(latin1, "application/json"));

    // Capturing starts before the first call because the note is written only once for a method.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RequestCall::status("/garbled", fnd::Value::object()), -1);
    EXPECT_EQ(session()->getErrMsg(), RequestCall::kNetworkErrorText);
    // Resetting the text shows that the second call stores the error again, although its note is
    // not repeated.
    session()->setErrMsg("stale");
    EXPECT_EQ(RequestCall::status("/garbled", fnd::Value::object()), -1);
    EXPECT_EQ(session()->getErrMsg(), RequestCall::kNetworkErrorText);
    EXPECT_FALSE(RequestCall::record("/other-garbled", fnd::Value::object()));
    EXPECT_EQ(RequestCall::status("/html", fnd::Value::object()), -1);
    EXPECT_FALSE(MiscRequest::getCityList());
    const auto said = testing::internal::GetCapturedStderr();

    const std::string note = "the service sent an unreadable reply (not UTF-8) to ";
    // Counts occurrences by searching on from one character after each hit.
    auto count = [&](const std::string& text) {
        std::size_t found = 0;
        for (auto at = said.find(text); at != std::string::npos; at = said.find(text, at + 1))
            ++found;
        return found;
    };
    // The newline ends the match at the method's full name, so a longer name beginning the same
    // way would not be counted.
    EXPECT_EQ(count(note + "/garbled\n"), 1U) << said;
    EXPECT_EQ(count(note + "/other-garbled\n"), 1U) << said;
    EXPECT_EQ(count(note + "/dict/citylist\n"), 1U) << said;
    // The six replies give three notes: the repeated /garbled adds none, and neither does /html,
    // which is valid UTF-8 and only fails as JSON.
    EXPECT_EQ(count(note), 3U) << "a reply that is merely not JSON is not called unreadable: " << said;
}

TEST_F(RequestCallTest, SuccessIsCode2000AsNumberOrTextAndFieldsReadAtTheirWidth)
{
    service.on("/count", Reply::raw(
        R"({"mobileRespHeader": {"respCode": "2000"}, "mobileRespBody": {"data": {"big": "4294967301", "small": -5}}})",
        "application/json"));
    const RequestCall::ValueRow big64 { .success = RequestCall::int64Field("big") };
    // 4294967301 is 2^32 + 5, so reading it at 32 bits keeps the low half and gives 5, while the
    // 64-bit row gives the whole number. The value is sent as text and "small" as a number, so
    // both kinds are read.
    const RequestCall::ValueRow big32 { .success = RequestCall::int32Field("big") };
    const RequestCall::ValueRow small32 { .success = RequestCall::int32Field("small") };
    const RequestCall::ValueRow missing { .success = RequestCall::int64Field("absent") };
    EXPECT_EQ(RequestCall::value("/count", fnd::Value::object(), big64), 4294967301LL);
    EXPECT_EQ(RequestCall::value("/count", fnd::Value::object(), big32), 5);
    EXPECT_EQ(RequestCall::value("/count", fnd::Value::object(), small32), -5);
    // An absent field reads as 0 and still counts as a success.
    EXPECT_EQ(RequestCall::value("/count", fnd::Value::object(), missing), 0);
    EXPECT_EQ(session()->getErrMsg(), "stale");
}

TEST_F(RequestCallTest, RecordsAreTheDataOfASuccessOnly)
{
    service.on("/record", Reply::success({ { "userId", "7" } }));
    EXPECT_EQ(RequestCall::record("/record", fnd::Value::object()), fnd::Value({ { "userId", "7" } }));
    // A success that carries no data gives nothing, just as a refusal does.
    service.on("/record", Reply::success());
    EXPECT_FALSE(RequestCall::record("/record", fnd::Value::object()));
    service.on("/record", Reply::envelope(3001, "no"));
    EXPECT_FALSE(RequestCall::record("/record", fnd::Value::object()));
    EXPECT_EQ(session()->getErrMsg(), "stale");
}

TEST_F(RequestCallTest, PickSendsTheListedKeysInOrderAndMissingOnesEmpty)
{
    fnd::Value source = { { "b", "2" }, { "a", 1 }, { "extra", "x" } };
    // Comparing the JSON text also checks the order: a comes first although the source lists b
    // first. The number 1 stays a number, "extra" is dropped and c is added as empty text.
    EXPECT_EQ(fnd::jsonText(RequestCall::pick(source, { "a", "b", "c" })), R"({"a":1,"b":"2","c":""})");
}

} // namespace
