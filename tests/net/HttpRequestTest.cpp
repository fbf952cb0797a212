#include "platform/foundation/RunLoop.h"
#include "platform/net/CookieStore.h"
#include "platform/net/DataLoader.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Transfer.h"
#include "platform/net/URLCache.h"
#include "tests/net/LocalPorts.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using loopback::Reply;
using net::ErrorCode;
using net::HttpRequest;

namespace {

// Remembers what it was told, and whether each call came on the main thread.
class RecordingDelegate : public net::HttpRequestDelegate {
public:
    void requestFinished(const std::shared_ptr<HttpRequest>& request) override
    {
        finished.push_back(request->tag());
        onMainThread = onMainThread && fnd::isMainThread();
    }
    void requestFailed(const std::shared_ptr<HttpRequest>& request) override
    {
        failed.push_back(request->tag());
        onMainThread = onMainThread && fnd::isMainThread();
    }
    std::size_t calls() const { return finished.size() + failed.size(); }

    std::vector<int> finished;
    std::vector<int> failed;
    bool onMainThread = true;
};

class HttpRequestTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }

    std::shared_ptr<HttpRequest> envelopePost(const std::string& body)
    {
        auto request = HttpRequest::create(service.baseURL() + "/");
        request->addRequestHeader("User-Agent", HttpRequest::userAgent());
        request->addRequestHeader("Content-Type", "application/json; encoding=utf-8");
        request->appendPostData(body);
        return request;
    }

    loopback::LoopbackService service{net_test::kTestCipherKey};
};

TEST_F(HttpRequestTest, BlockingPostCarriesExactlyTheHeadersSetAndTheBodyUnchanged)
{
    service.onPath("/upload", Reply::success({{"total", 3}}));
    std::string body = R"({"x":"重庆)";
    body += std::string("\0\xff\x01", 3); // bytes that are not text stay as they are
    body += "\"}";
    using Headers = std::vector<std::pair<std::string, std::string>>;
    const Headers headerSets[] = {
        {{"Content-Type", "application/json; encoding=utf-8"}, {"Accept", "application/json"}},
        {{"User-Agent", HttpRequest::userAgent()}, {"Content-Type", "application/json; encoding=utf-8"}},
    };
    for (const auto& headers : headerSets) {
        auto request = HttpRequest::create(service.url("/upload"));
        for (const auto& [name, value] : headers)
            request->addRequestHeader(name, value);
        request->appendPostData(body);
        request->startSynchronous();

        ASSERT_FALSE(request->error()) << request->error()->message;
        EXPECT_EQ(request->responseStatusCode(), 200);
        auto received = service.lastRequest();
        ASSERT_TRUE(received);
        EXPECT_EQ(received->httpMethod, "POST");
        EXPECT_EQ(received->body, body);
        std::set<std::string> names{"Content-Length", "Host"}; // the transport's own
        for (const auto& [name, value] : headers) {
            names.insert(name);
            EXPECT_EQ(received->header(name), value);
        }
        std::set<std::string> receivedNames;
        for (const auto& [name, value] : received->headers)
            receivedNames.insert(name);
        EXPECT_EQ(receivedNames, names);
        EXPECT_EQ(request->totalBytesSent(), body.size());
        EXPECT_EQ(request->totalBytesRead(), request->responseData().size());
        EXPECT_NE(request->responseString().find("\"total\":3"), std::string::npos);
    }
}

TEST_F(HttpRequestTest, AnHttpErrorStatusIsAReplyNotAnError)
{
    service.onPath("/broken", Reply::raw("<html>oops</html>", "text/html", 500));
    auto request = HttpRequest::create(service.url("/broken"));
    request->startSynchronous();
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->responseStatusCode(), 500);
    EXPECT_EQ(request->responseString(), "<html>oops</html>");
}

TEST_F(HttpRequestTest, SilentServerEndsWithTimeOutAndNoReplyBytes)
{
    net_test::LocalPort silent(/*listening=*/true);
    auto request = HttpRequest::create(silent.url());
    request->appendPostData("{}");
    request->setTimeOutSeconds(2);
    request->startSynchronous();
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code, ErrorCode::TimedOut);
    EXPECT_TRUE(request->responseData().empty());
    EXPECT_EQ(request->responseStatusCode(), 0);
}

TEST_F(HttpRequestTest, StoppingEveryTransferEndsAWaitingOneAndRefusesLaterOnes)
{
    // What the program does before it exits: a worker waiting on a silent server must not
    // hold the exit until its time-out.
    net_test::LocalPort silent(/*listening=*/true);
    auto waiting = HttpRequest::create(silent.url());
    waiting->appendPostData("{}");
    waiting->setTimeOutSeconds(60);
    std::thread worker([&] { waiting->startSynchronous(); });
    net::stopAllTransfers();
    worker.join();
    ASSERT_TRUE(waiting->error());
    EXPECT_EQ(waiting->error()->code, ErrorCode::Cancelled);

    service.onPath("/later", Reply::success({{"total", 1}}));
    auto later = HttpRequest::create(service.url("/later"));
    later->startSynchronous();
    ASSERT_TRUE(later->error());
    EXPECT_EQ(later->error()->code, ErrorCode::Cancelled);
    EXPECT_EQ(service.requestCount(), 0u);

    net::resumeTransfers();
    auto again = HttpRequest::create(service.url("/later"));
    again->startSynchronous();
    EXPECT_FALSE(again->error());
}

TEST_F(HttpRequestTest, AReplyPastTheLimitIsATransportFailureAndNothingOfItIsKept)
{
    net::setReplyLimit(64 * 1024);
    const std::string big(64 * 1024 + 1, 'x');
    const std::string fits(64 * 1024, 'y');
    struct Case {
        const char* name;
        loopback::Reply reply;
        std::optional<ErrorCode> error;
    };
    Case cases[] = {
        {"length announced", Reply::raw(big), ErrorCode::ReplyTooLarge},
        {"chunked, no length", Reply::raw(big).chunked(), ErrorCode::ReplyTooLarge},
        {"exactly the limit", Reply::raw(fits).chunked(), std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.onPath("/big", c.reply);
        auto request = HttpRequest::create(service.url("/big"));
        request->startSynchronous();
        if (!c.error) {
            EXPECT_FALSE(request->error());
            EXPECT_EQ(request->responseString(), fits);
            continue;
        }
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->code, *c.error);
        EXPECT_TRUE(request->responseData().empty());
    }
    EXPECT_EQ(net::replyLimit(), 64u * 1024);
    net::setReplyLimit(0);
    EXPECT_EQ(net::replyLimit(), net::kDefaultReplyLimit);
}

TEST_F(HttpRequestTest, DefaultsAreTheClientsOwnSettings)
{
    auto request = HttpRequest::create(service.baseURL());
    EXPECT_EQ(request->timeOutSeconds(), 10);
    EXPECT_TRUE(request->requestHeaders().empty());
    EXPECT_FALSE(HttpRequest::userAgent().empty());
}

TEST_F(HttpRequestTest, TransportFailuresHaveDistinctCodes)
{
    net_test::LocalPort refused(/*listening=*/false);
    service.onPath("/drop", Reply::dropConnection());
    struct Case {
        std::string url;
        ErrorCode expected;
    };
    const Case cases[] = {
        {refused.url(), ErrorCode::ConnectionFailed},
        {service.url("/drop"), ErrorCode::ConnectionLost},
        {"file:///etc/hostname", ErrorCode::InvalidURL}, // never a local file
        {"not a url", ErrorCode::InvalidURL},
    };
    for (const auto& c : cases) {
        auto request = HttpRequest::create(c.url);
        request->setTimeOutSeconds(5);
        request->startSynchronous();
        ASSERT_TRUE(request->error()) << c.url;
        EXPECT_EQ(request->error()->code, c.expected) << c.url << ": " << request->error()->message;
        EXPECT_TRUE(request->responseData().empty()) << c.url;
    }
}

TEST_F(HttpRequestTest, AsynchronousFailureIsToldOnceOnTheMainThreadWithItsTag)
{
    net_test::LocalPort refused(/*listening=*/false);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto request = HttpRequest::create(refused.url());
    request->setTag(7);
    request->setDelegate(delegate);
    request->appendPostData("{}");
    request->startAsynchronous();
    request.reset(); // the request keeps itself alive until it has been told

    ASSERT_TRUE(testing_support::runUntil([&] { return delegate->calls() > 0; }));
    testing_support::runUntilIdle();
    EXPECT_EQ(delegate->failed, std::vector<int>{7});
    EXPECT_TRUE(delegate->finished.empty());
    EXPECT_TRUE(delegate->onMainThread);
}

TEST_F(HttpRequestTest, FiftyConcurrentRequestsAllFinish)
{
    service.on("/job/search", [](const loopback::ReceivedRequest&) { return Reply::success().after(0.05); });
    auto delegate = std::make_shared<RecordingDelegate>();
    for (int tag = 0; tag < 50; ++tag) {
        auto request = envelopePost(R"({"mobileReqBody":{"servReqInfo":{"method":"/job/search"}}})");
        request->setTag(tag);
        request->setDelegate(delegate);
        request->startAsynchronous();
    }
    ASSERT_TRUE(testing_support::runUntil([&] { return delegate->calls() == 50; }, 30));
    testing_support::runUntilIdle();
    EXPECT_TRUE(delegate->failed.empty());
    EXPECT_EQ(std::set<int>(delegate->finished.begin(), delegate->finished.end()).size(), 50u);
    EXPECT_EQ(service.requestCount(), 50u);
    EXPECT_TRUE(delegate->onMainThread);
}

TEST_F(HttpRequestTest, CancelSilencesTheDelegateButStillEndsTheRequest)
{
    service.onPath("/slow", Reply::success().after(30));
    auto delegate = std::make_shared<RecordingDelegate>();
    auto request = HttpRequest::create(service.url("/slow"));
    request->setTimeOutSeconds(60);
    request->setDelegate(delegate);
    std::optional<net::Error> ended;
    request->onCompleted = [&](HttpRequest& done) { ended = done.error(); };
    request->startAsynchronous();
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestCount() == 1; }));

    request->cancel();
    EXPECT_EQ(request->delegate(), nullptr);
    ASSERT_TRUE(testing_support::runUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(ended->code, ErrorCode::Cancelled);
    EXPECT_EQ(delegate->calls(), 0u);
}

TEST_F(HttpRequestTest, ADelegateThatWentAwayHearsNothing)
{
    service.on("/job/search", Reply::success());
    auto delegate = std::make_shared<RecordingDelegate>();
    auto request = envelopePost(R"({"mobileReqBody":{"servReqInfo":{"method":"/job/search"}}})");
    request->setDelegate(delegate);
    bool completed = false;
    request->onCompleted = [&](HttpRequest& done) { completed = !done.error(); };
    request->startAsynchronous();
    delegate.reset();
    EXPECT_TRUE(testing_support::runUntil([&] { return completed; }));
}

TEST_F(HttpRequestTest, CookiesAreSharedUntilTheStoreIsEmptied)
{
    net::CookieStore::shared().deleteAllCookies();
    service.onPath("/login", Reply::success().withHeader("Set-Cookie", "session=abc123; Path=/"));
    service.onPath("/me", Reply::success());
    auto send = [&](const std::string& path) {
        auto request = HttpRequest::create(service.url(path));
        request->startSynchronous();
        return service.lastRequest()->header("Cookie");
    };

    EXPECT_EQ(send("/login"), std::nullopt);
    EXPECT_EQ(send("/me"), "session=abc123");
    auto stored = net::CookieStore::shared().cookie("127.0.0.1", "session");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value, "abc123");

    net::CookieStore::shared().deleteAllCookies();
    EXPECT_TRUE(net::CookieStore::shared().cookies().empty());
    EXPECT_EQ(send("/me"), std::nullopt);
}

TEST_F(HttpRequestTest, CachedGetIsAnsweredFromMemoryUntilTheCacheIsEmptied)
{
    net::URLCache::shared().removeAllCachedResponses();
    service.onPath("/logo.png", Reply::raw("PNGBYTES", "image/png"));
    auto load = [&] {
        auto request = HttpRequest::create(service.url("/logo.png"));
        request->setUsesCache(true);
        request->setTimeOutSeconds(3);
        request->startSynchronous();
        return request->error() ? std::string("error") : request->responseString();
    };

    EXPECT_EQ(load(), "PNGBYTES");
    service.stop();
    EXPECT_EQ(load(), "PNGBYTES");
    EXPECT_EQ(service.requestCount(), 1u);
    net::URLCache::shared().removeAllCachedResponses();
    EXPECT_EQ(net::URLCache::shared().currentMemoryUsage(), 0u);
    EXPECT_EQ(load(), "error");
}

TEST(URLCacheTest, DropsTheLeastRecentlyUsedReplyWhenFull)
{
    net::URLCache cache;
    cache.setMemoryCapacity(10);
    cache.storeData("a", fnd::Bytes(4, 'a'));
    cache.storeData("b", fnd::Bytes(4, 'b'));
    ASSERT_TRUE(cache.cachedData("a")); // "a" is now the most recent
    cache.storeData("c", fnd::Bytes(4, 'c'));
    EXPECT_TRUE(cache.cachedData("a"));
    EXPECT_FALSE(cache.cachedData("b"));
    EXPECT_TRUE(cache.cachedData("c"));
    EXPECT_EQ(cache.currentMemoryUsage(), 8u);
    cache.storeData("huge", fnd::Bytes(11, 'h'));
    EXPECT_FALSE(cache.cachedData("huge"));
}

TEST_F(HttpRequestTest, PlainLoadGivesTheBytesOrNothing)
{
    net_test::LocalPort refused(/*listening=*/false);
    service.onPath("/photo.jpg", Reply::raw("JPEGDATA", "image/jpeg"));
    service.onPath("/missing.jpg", Reply::raw("not found", "text/plain", 404));
    auto loaded = net::DataLoader::load(service.url("/photo.jpg"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::string(loaded->begin(), loaded->end()), "JPEGDATA");
    EXPECT_FALSE(net::DataLoader::load(service.url("/missing.jpg")));
    EXPECT_FALSE(net::DataLoader::load(refused.url()));
}

} // namespace
