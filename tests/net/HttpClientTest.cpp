/*
 * Posts through the HTTP client to a loopback service and checks which callback runs, on which
 * thread and with what. The callbacks arrive on the main loop, so a test has to run that loop:
 * post() stores what they bring in outcome, and waitForOutcome() spins the loop until one has been
 * called. The service picks its reply by the method named in the request body for on(), or by the
 * URL path for onPath().
 */
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "tests/net/LocalPorts.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

using loopback::Reply;
using net::ErrorCode;

namespace {

struct Outcome {
    std::optional<fnd::Value> reply;
    std::optional<net::Error> error;
    int calls = 0;
    // Starts true and is combined with each call's thread, so one callback on another thread
    // leaves it false for good.
    bool onMainThread = true;
};

class HttpClientTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }

    std::shared_ptr<net::HttpClient> makeClient()
    {
        // The base URL ends in a slash and most paths are given without a leading one, so "html"
        // is requested as /html and an empty path as /.
        auto client = net::HttpClient::create(service.baseURL() + "/");
        client->requestSerializer().setValueForHTTPHeaderField("application/json", "Accept");
        client->requestSerializer().setValueForHTTPHeaderField("application/json; encoding=utf-8", "Content-Type");
        client->requestSerializer().setTimeoutInterval(5);
        return client;
    }

    void post(net::HttpClient& client, const std::string& path, const fnd::Value& parameters)
    {
        client.post(
            path, parameters,
            [this](const fnd::Value& reply) {
                outcome.reply = reply;
                ++outcome.calls;
                outcome.onMainThread = outcome.onMainThread && fnd::isMainThread();
            },
            [this](const net::Error& error) {
                outcome.error = error;
                ++outcome.calls;
                outcome.onMainThread = outcome.onMainThread && fnd::isMainThread();
            });
    }

    bool waitForOutcome()
    {
        bool told = testing_support::runUntil([&] { return outcome.calls > 0; }, 10);
        // Runs what is still queued after the first callback, so that a second one would raise
        // calls above 1 and fail the tests that expect exactly one.
        testing_support::runUntilIdle();
        return told;
    }

    loopback::LoopbackService service{net_test::kTestCipherKey};
    Outcome outcome;
};

TEST_F(HttpClientTest, JsonReplyReachesSuccessParsedOnTheMainThread)
{
    service.on("/home/banner", Reply::success(fnd::Value::array({"a", "b"})));
    // The request goes to the root path, and the method inside the envelope is what selects the
    // reply registered above.
    fnd::Value envelope = {{"mobileReqBody", {{"servReqInfo", {{"method", "/home/banner"}}}}}};
    post(*makeClient(), "", envelope);

    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.reply) << outcome.error->message;
    EXPECT_EQ((*outcome.reply)["mobileRespHeader"]["respCode"], 2000);
    EXPECT_EQ((*outcome.reply)["mobileRespBody"]["data"], fnd::Value::array({"a", "b"}));
    EXPECT_TRUE(outcome.onMainThread);

    auto received = service.lastRequest();
    EXPECT_EQ(received->path, "/");
    EXPECT_EQ(received->body, fnd::jsonText(envelope)); // compact JSON
    EXPECT_EQ(received->header("Content-Type"), "application/json; encoding=utf-8");
    EXPECT_EQ(received->header("Accept"), "application/json");
}

TEST_F(HttpClientTest, EveryOtherOutcomeReachesFailure)
{
    service.onPath("/html", Reply::raw("<html>"));
    // The body is proper JSON, so only the status 503 can cause the failure.
    service.onPath("/status", Reply::raw(R"({"ok":true})", "application/json", 503));
    service.onPath("/drop", Reply::dropConnection());
    // A local port on which nothing listens, so the connection is refused without leaving the
    // machine.
    net_test::LocalPort refused(/*listening=*/false);
    struct Case {
        std::string path;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"html", ErrorCode::BadReply},
        {"status", ErrorCode::BadStatus},
        {"drop", ErrorCode::ConnectionLost},
        {refused.url(), ErrorCode::ConnectionFailed},
    };
    for (const auto& c : cases) {
        // Cleared for each case, since waitForOutcome() would otherwise return at once on the
        // calls counted in the one before.
        outcome = {};
        post(*makeClient(), c.path, fnd::Value::object());
        ASSERT_TRUE(waitForOutcome()) << c.path;
        EXPECT_EQ(outcome.calls, 1) << c.path;
        EXPECT_FALSE(outcome.reply) << c.path;
        ASSERT_TRUE(outcome.error) << c.path;
        EXPECT_EQ(outcome.error->code, c.expected) << c.path << ": " << outcome.error->message;
        EXPECT_TRUE(outcome.onMainThread);
    }
}

TEST_F(HttpClientTest, CancellingReportsACancelErrorToFailure)
{
    // The long delay keeps the reply from arriving before the cancellation.
    service.onPath("/slow", Reply::success().after(30));
    auto client = makeClient();
    post(*client, "slow", fnd::Value::object());
    // Waits until the service has the request, so that an operation in flight is cancelled and not
    // one that has yet to be sent.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestCount() == 1; }));
    EXPECT_EQ(client->operationCount(), 1u);

    client->cancelAllOperations();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, ErrorCode::Cancelled);
    // The cancelled operation has left the client by the time its failure has been reported.
    EXPECT_EQ(client->operationCount(), 0u);
}

TEST_F(HttpClientTest, PostsGoOnWhenTheClientIsReleased)
{
    service.on("/logs/share", Reply::success());
    // The pointer from makeClient() is a temporary, so the test's own reference ends with this
    // statement, before the loop has run to deliver a reply.
    post(*makeClient(), "", fnd::Value{{"mobileReqBody", {{"servReqInfo", {{"method", "/logs/share"}}}}}});
    ASSERT_TRUE(waitForOutcome());
    EXPECT_TRUE(outcome.reply);
}

TEST_F(HttpClientTest, PlainSerializerSendsFormFieldsAndTheTimeOutIsItsOwn)
{
    service.onPath("/form", Reply::success());
    auto client = net::HttpClient::create(service.baseURL());
    // Replaces the JSON serializer, so the parameters go out as form fields, in the order given
    // and not sorted by name.
    client->setRequestSerializer(net::RequestSerializer::plain());
    EXPECT_EQ(client->requestSerializer().timeoutInterval(), net::RequestSerializer::kDefaultTimeoutInterval);
    post(*client, "/form", fnd::Value{{"b", "2"}, {"a", "1"}});
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(service.lastRequest()->formFields, (loopback::Fields{{"b", "2"}, {"a", "1"}}));
}

TEST_F(HttpClientTest, MultipartPostPutsParametersBeforeTheBuiltParts)
{
    service.onPath("/job/uploadvideo", Reply::success());
    auto client = makeClient();
    // The parameters become the first parts and the builder's parts follow in the order they were
    // added, which gives userId, json and then the file.
    client->post(
        "job/uploadvideo", fnd::Value{{"userId", "42"}},
        [](net::FormData& form) {
            form.addField("json", R"({"mobileReqBody":{}})");
            form.addFileData("file", fnd::Bytes{1, 2, 3}, "clip.mp4", "video/mp4");
        },
        [this](const fnd::Value& reply) { outcome.reply = reply, ++outcome.calls; },
        [this](const net::Error& error) { outcome.error = error, ++outcome.calls; });
    ASSERT_TRUE(waitForOutcome());
    ASSERT_TRUE(outcome.reply);
    auto parts = service.lastRequest()->parts;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "userId");
    EXPECT_EQ(parts[1].name, "json");
    EXPECT_EQ(parts[2].fileName, "clip.mp4");
}

} // namespace
