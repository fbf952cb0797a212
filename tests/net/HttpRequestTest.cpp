/*
 * Exercises the HTTP client against a loopback server inside the test process, and the cookie jar
 * and reply cache on their own. A request is built, given headers, a body and a time-out, then
 * started either blocking or asynchronously; the tests compare what the server received with what
 * the request reports afterwards. Asynchronous outcomes arrive through a delegate or a completion
 * callback, so those tests must pump the run loop before they look. The shared cookie store, the
 * shared cache, the reply limit and the stop on transfers outlive a single test, so tests that
 * touch them empty or restore them. The cookie jar tests work mostly from tables of cases, each
 * naming a cookie and what the jar should then send or keep.
 */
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

#include <atomic>
#include <map>
#include <set>
#include <thread>

using loopback::Reply;
using net::ErrorCode;
using net::HttpRequest;

namespace {

// Remembers what it was told, and whether each call came on the main thread.
class RecordingDelegate : public net::HttpRequestDelegate {
public:
    // The tag, not the request, is stored, so recording a call does not keep the request alive.
    void requestFinished(const std::shared_ptr<HttpRequest>& request) override
    {
        finished.push_back(request->tag());
        // Once one call has come on another thread the flag stays false, so a later call on the
        // main thread cannot hide it.
        onMainThread = onMainThread && fnd::isMainThread();
    }
    void requestFailed(const std::shared_ptr<HttpRequest>& request) override
    {
        failed.push_back(request->tag());
        onMainThread = onMainThread && fnd::isMainThread();
    }
    // Success and failure are counted together, so a test can wait for "told at all" and then
    // check which of the two it was.
    std::size_t calls() const { return finished.size() + failed.size(); }

    // No lock guards these fields. The tests read them from the thread that pumps the run loop,
    // and the same thread is expected to make the calls.
    std::vector<int> finished;
    std::vector<int> failed;
    bool onMainThread = true;
};

// Each test gets its own fixture object, and with it a new server with no routes and a request
// count of zero. Cookies, cached replies and the other process-wide settings are not part of the
// fixture and do carry over.
class HttpRequestTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against a
    // server that did not start.
    void SetUp() override { ASSERT_TRUE(service.start()); }

    // Posts to the root path, since the method wanted is named inside the JSON body and not in the
    // URL. Handlers registered with service.on("/job/search", ...) answer these requests, while
    // onPath handlers answer by URL path. The User-Agent has to be added here because a new
    // request has no headers of its own.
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

// The header comparison works on whole sets of names, so a header the client adds unasked fails
// the test just as a missing one does. The first set has no User-Agent and the second no Accept,
// which shows that neither is filled in by default.
TEST_F(HttpRequestTest, BlockingPostCarriesExactlyTheHeadersSetAndTheBodyUnchanged)
{
    service.onPath("/upload", Reply::success({{"total", 3}}));
    std::string body = R"({"x":"重庆)";
    // The length 3 is needed: built from the pointer alone, the string would end at the leading
    // zero byte and be empty.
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
        // Collecting names into a set drops order and duplicates, so only presence matters here;
        // the values were compared one by one above.
        std::set<std::string> receivedNames;
        for (const auto& [name, value] : received->headers)
            receivedNames.insert(name);
        EXPECT_EQ(receivedNames, names);
        // The sent count covers the body alone, without request line or headers, and the read
        // count likewise equals the reply's body.
        EXPECT_EQ(request->totalBytesSent(), body.size());
        EXPECT_EQ(request->totalBytesRead(), request->responseData().size());
        EXPECT_NE(request->responseString().find("\"total\":3"), std::string::npos);
    }
}

// Callers must look at the status code themselves: error() stays empty for a 500, and the body of
// the error page is kept and readable.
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
    // The port accepts connections but nothing answers on them, so the connect succeeds and the
    // wait for a reply is what runs out. With no reply there is no status either, hence the 0
    // expected below.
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

// Stopping has two effects: it ends transfers under way and leaves a state in which new ones fail
// at once with the same code. That state lasts until resumeTransfers is called.
TEST_F(HttpRequestTest, StoppingEveryTransferEndsAWaitingOneAndRefusesLaterOnes)
{
    // What the program does before it exits: a worker waiting on a silent server must not
    // hold the exit until its time-out.
    net_test::LocalPort silent(/*listening=*/true);
    auto waiting = HttpRequest::create(silent.url());
    waiting->appendPostData("{}");
    waiting->setTimeOutSeconds(60);
    // The worker may not have begun its transfer when the stop comes. The outcome is the same in
    // both orders: a transfer already waiting is cut short, and one begun afterwards is refused,
    // so both end as Cancelled well before the 60 seconds.
    std::thread worker([&] { waiting->startSynchronous(); });
    net::stopAllTransfers();
    // Joining before reading the error matters, since the worker thread writes it.
    worker.join();
    ASSERT_TRUE(waiting->error());
    EXPECT_EQ(waiting->error()->code, ErrorCode::Cancelled);

    service.onPath("/later", Reply::success({{"total", 1}}));
    auto later = HttpRequest::create(service.url("/later"));
    later->startSynchronous();
    ASSERT_TRUE(later->error());
    EXPECT_EQ(later->error()->code, ErrorCode::Cancelled);
    // A count of zero shows the refused request never reached the server, rather than being sent
    // and then dropped.
    EXPECT_EQ(service.requestCount(), 0u);

    // The stop applies to the whole process, so without this call the requests of later tests
    // would be refused too.
    net::resumeTransfers();
    auto again = HttpRequest::create(service.url("/later"));
    again->startSynchronous();
    EXPECT_FALSE(again->error());
}

// The limit is inclusive: 65536 bytes pass and 65537 fail. On failure the response data is empty,
// so a caller cannot mistake the first part of a long reply for the whole.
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
    // An announced length lets the client refuse before reading the body, while a chunked reply
    // gives no length and can only be caught by counting bytes as they arrive. The third case is
    // chunked as well, so it checks that this counting does not stop one byte early.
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
    // Zero stands for "back to the default" and not for a limit of no bytes. It also undoes the
    // small limit set above for the tests that follow.
    net::setReplyLimit(0);
    EXPECT_EQ(net::replyLimit(), net::kDefaultReplyLimit);
}

TEST_F(HttpRequestTest, DefaultsAreTheClientsOwnSettings)
{
    auto request = HttpRequest::create(service.baseURL());
    EXPECT_EQ(request->timeOutSeconds(), 10);
    // A user agent string exists but is not attached by itself; the caller adds it as a header.
    EXPECT_TRUE(request->requestHeaders().empty());
    EXPECT_FALSE(HttpRequest::userAgent().empty());
}

// The codes tell apart how far the exchange got: no connection made, a connection made and then
// dropped without a reply, and an address refused before any connection. In each case the response
// data must be empty.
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

// Nobody else holds the request after the reset, so the pending call has to keep it alive. The tag
// is how the receiver knows which request is meant.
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
    // The wait above ends at the first call. Running the loop until idle gives a mistaken second
    // call the chance to arrive, and the comparison with exactly one 7 would then fail.
    testing_support::runUntilIdle();
    EXPECT_EQ(delegate->failed, std::vector<int>{7});
    EXPECT_TRUE(delegate->finished.empty());
    EXPECT_TRUE(delegate->onMainThread);
}

// Each reply is held back 0.05 seconds so that the requests overlap instead of finishing one after
// another as they are started.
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
    // Both outcomes count towards the 50, so a failed request does not make the wait run its full
    // length; the check for failures comes after it.
    ASSERT_TRUE(testing_support::runUntil([&] { return delegate->calls() == 50; }, 30));
    testing_support::runUntilIdle();
    EXPECT_TRUE(delegate->failed.empty());
    // Fifty different tags among the finished calls mean that each request reported its own
    // completion and none was lost behind another's duplicate.
    EXPECT_EQ(std::set<int>(delegate->finished.begin(), delegate->finished.end()).size(), 50u);
    EXPECT_EQ(service.requestCount(), 50u);
    EXPECT_TRUE(delegate->onMainThread);
}

// The two ways of hearing about a request differ on cancel: the delegate is detached and told
// nothing, while onCompleted still runs, with the error Cancelled. Code that must release
// something at the end of a request can therefore rely on onCompleted.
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
    // Waiting until the server has seen the request makes sure the cancel hits a transfer in
    // progress, not one still waiting to start.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestCount() == 1; }));

    request->cancel();
    EXPECT_EQ(request->delegate(), nullptr);
    // The callback writes to a local variable by reference, so the test has to wait for it before
    // returning.
    ASSERT_TRUE(testing_support::runUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(ended->code, ErrorCode::Cancelled);
    EXPECT_EQ(delegate->calls(), 0u);
}

// The test drops its pointer to the delegate straight after the start. The request must still run
// to its end without an error, which onCompleted reports.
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
    // The store is shared by the whole process, so a session left by an earlier test would
    // otherwise show up in the first request.
    net::CookieStore::shared().deleteAllCookies();
    service.onPath("/login", Reply::success().withHeader("Set-Cookie", "session=abc123; Path=/"));
    service.onPath("/me", Reply::success());
    // Returns the Cookie header as the server saw it; nullopt means the header was absent, which
    // is different from an empty one.
    auto send = [&](const std::string& path) {
        auto request = HttpRequest::create(service.url(path));
        request->startSynchronous();
        return service.lastRequest()->header("Cookie");
    };

    EXPECT_EQ(send("/login"), std::nullopt);
    EXPECT_EQ(send("/me"), "session=abc123");
    // The lookup goes by bare host, without the port the server listens on.
    auto stored = net::CookieStore::shared().cookie("127.0.0.1", "session");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value, "abc123");

    net::CookieStore::shared().deleteAllCookies();
    EXPECT_TRUE(net::CookieStore::shared().cookies().empty());
    EXPECT_EQ(send("/me"), std::nullopt);
}

// After 301, 302 and 303 the POST becomes a GET, and the body goes together with the Content-Type
// that described it. After 307 and 308 the method, body and type are repeated. Authorization is
// kept in all five cases because the target is on the same origin.
TEST_F(HttpRequestTest, ARedirectIsFollowedWithTheCookiesItSetsAndTheMethodBrowsersUse)
{
    struct Case {
        int status;
        const char* methodAfter;
        bool bodyKept;
    };
    const Case cases[] = {{301, "GET", false}, {302, "GET", false}, {303, "GET", false},
                          {307, "POST", true}, {308, "POST", true}};
    service.onPath("/home", Reply::success());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        net::CookieStore::shared().deleteAllCookies();
        service.clearRequests();
        // The session value differs per status, for example "s301" and then "s302", so a cookie
        // remembered from the previous case cannot satisfy the check.
        std::string session = "s" + std::to_string(c.status);
        service.onPath("/login", Reply::raw("", "text/plain", c.status)
                                     .withHeader("Location", "/home")
                                     .withHeader("Set-Cookie", "session=" + session + "; Path=/"));
        auto request = HttpRequest::create(service.url("/login"));
        request->addRequestHeader("Authorization", "Bearer own");
        request->addRequestHeader("Content-Type", "application/json");
        request->appendPostData("{\"user\":1}");
        request->startSynchronous();

        ASSERT_FALSE(request->error()) << request->error()->message;
        EXPECT_EQ(request->responseStatusCode(), 200);
        // Two requests, the login and the page it leads to, show that the redirect was followed
        // once. The count is per case because the record is cleared at the top of the loop.
        ASSERT_EQ(service.requestCount(), 2u);
        // The relative Location "/home" is resolved against the address that sent it, and
        // responseURL gives the final address, not the one first asked for.
        EXPECT_EQ(request->responseURL(), service.url("/home"));
        auto home = *service.lastRequest();
        EXPECT_EQ(home.path, "/home");
        EXPECT_EQ(home.httpMethod, c.methodAfter);
        EXPECT_EQ(home.body, c.bodyKept ? "{\"user\":1}" : "");
        EXPECT_EQ(home.header("Content-Type").has_value(), c.bodyKept);
        EXPECT_EQ(home.header("Cookie"), "session=" + session);
        EXPECT_EQ(home.header("Authorization"), "Bearer own");
    }
}

// Credentials belong to the host they were meant for. The cookie is withheld because its domain
// does not match the new host, and the Authorization header, set by the caller for the first
// address, must be removed on the way.
TEST_F(HttpRequestTest, ARedirectToAnotherOriginCarriesNoneOfTheFirstOnesCredentials)
{
    net::CookieStore::shared().deleteAllCookies();
    net::CookieStore::shared().setCookie({.domain = "127.0.0.1", .name = "session", .value = "mine"});
    // The same service by another name, as another site is.
    const std::string elsewhere = "http://localhost:" + std::to_string(service.port());
    service.onPath("/away", Reply::raw("", "text/plain", 302).withHeader("Location", elsewhere + "/landing"));
    service.onPath("/landing", Reply::success());
    auto request = HttpRequest::create(service.url("/away"));
    request->addRequestHeader("Authorization", "Bearer own");
    std::optional<int> status;
    request->onCompleted = [&](HttpRequest& done) { status = done.responseStatusCode(); };
    request->startAsynchronous();
    ASSERT_TRUE(testing_support::runUntil([&] { return status.has_value(); }));

    // The status is that of the landing page; the 302 in between is not reported to the caller.
    EXPECT_EQ(status, 200);
    EXPECT_EQ(request->responseURL(), elsewhere + "/landing");
    auto asked = service.requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].header("Cookie"), "session=mine");
    EXPECT_EQ(asked[1].path, "/landing");
    EXPECT_EQ(asked[1].header("Cookie"), std::nullopt);
    EXPECT_EQ(asked[1].header("Authorization"), std::nullopt);
}

// Each hop is checked as the first address is: a reply that names a file or another protocol is
// not followed, and the exchange ends as refused, that address never read.
TEST_F(HttpRequestTest, ARedirectIsFollowedOnlyToTheWeb)
{
    service.onPath("/plain", Reply::raw("plain", "text/plain"));
    auto plain = HttpRequest::create(service.url("/plain"));
    plain->startSynchronous();
    // Without a redirect, responseURL is simply the address requested.
    EXPECT_EQ(plain->responseURL(), service.url("/plain"));

    // The upper-case variant is there because schemes compare without regard to case, so a check
    // for "file" in lower case alone would let it through.
    for (const std::string location : {"file:///etc/hostname", "FILE:///etc/hostname", "ftp://127.0.0.1/x", "dict://127.0.0.1/"}) {
        SCOPED_TRACE(location);
        service.onPath("/away", Reply::raw("", "text/plain", 302).withHeader("Location", location));
        auto request = HttpRequest::create(service.url("/away"));
        request->startSynchronous();
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->code, ErrorCode::RedirectRefused) << request->error()->message;
        EXPECT_TRUE(request->responseData().empty());
    }
}

TEST_F(HttpRequestTest, ARedirectLoopEndsInAnErrorAfterTenRedirects)
{
    service.onPath("/loop", Reply::raw("", "text/plain", 302).withHeader("Location", "/loop"));
    auto request = HttpRequest::create(service.url("/loop"));
    request->startSynchronous();
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code, ErrorCode::Other);
    // Eleven requests are the first one plus the ten redirects allowed; the next Location is not
    // followed.
    EXPECT_EQ(service.requestCount(), 11u);
}

// The whole path is tested here, from Set-Cookie headers on the wire to the bounds of the shared
// jar. A session cookie that is sent once per round must survive, since use makes it recent.
TEST_F(HttpRequestTest, ManyRepliesOfManyLargeCookiesLeaveTheJarWithinItsBoundsAndTheSessionInPlace)
{
    using Store = net::CookieStore;
    auto& jar = Store::shared();
    jar.deleteAllCookies();
    constexpr int kSites = 20;
    constexpr int kRounds = 4;
    constexpr int kCookiesPerReply = 50;
    const std::string value(3000, 'v');
    // Atomic because the handler runs on the server's side while the test reads the count. The
    // number goes into the cookie names, such as "t5_0", so that each reply adds new cookies
    // instead of replacing old ones.
    std::atomic<int> replies{0};
    service.onPath("/login", Reply::success().withHeader("Set-Cookie", "JSESSIONID=abc; Path=/"));
    service.onPath("/me", Reply::success());
    service.onPath("/track", [&](const loopback::ReceivedRequest&) {
        int reply = replies++;
        auto answer = Reply::raw("ok", "text/plain");
        for (int i = 0; i < kCookiesPerReply; ++i)
            answer.withHeader("Set-Cookie", "t" + std::to_string(reply) + "_" + std::to_string(i) + "=" + value + "; Path=/");
        return answer;
    });
    auto send = [&](const std::string& url) {
        auto request = HttpRequest::create(url);
        request->startSynchronous();
        EXPECT_FALSE(request->error()) << url;
    };

    send(service.url("/login"));
    for (int round = 0; round < kRounds; ++round) {
        for (int site = 0; site < kSites; ++site) {
            // The first site answers three times as often: past its own bound before the jar's.
            for (int repeat = 0; repeat < (site == 0 ? 3 : 1); ++repeat)
                send("http://site" + std::to_string(site) + ".localhost:" + std::to_string(service.port()) + "/track");
        }
        send(service.url("/me")); // the client at work meanwhile
        EXPECT_EQ(service.lastRequest()->header("Cookie"), "JSESSIONID=abc");
    }

    // The first site is asked three times per round and the other 19 once, so 22 requests times 4
    // rounds make 88 replies. If fewer arrived, the checks on the bounds would prove little.
    ASSERT_EQ(replies.load(), (kSites + 2) * kRounds);
    auto kept = jar.cookies();
    EXPECT_EQ(kept.size(), Store::kMaxCookies);
    // Each cookie here is host-only and each site has one host, so counting by domain is counting
    // by site.
    std::map<std::string, std::size_t> perSite;
    for (const auto& cookie : kept)
        ++perSite[cookie.domain];
    for (const auto& [site, count] : perSite)
        EXPECT_LE(count, Store::kMaxCookiesPerSite) << site;
    // The 64 bytes are room for what is counted besides the value: name, domain and path.
    EXPECT_LE(jar.byteCount(), Store::kMaxCookies * (value.size() + 64));
    EXPECT_TRUE(jar.cookie("127.0.0.1", "JSESSIONID"));
}

// With the server stopped, only the cache can give the second answer. Once the cache is emptied
// the same call has to go out again and fails, which shows the bytes came from there.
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

// With room for 10 bytes, "a" and "b" take 8. Looking up "a" makes it newer than "b", so when "c"
// would bring the total to 12, "b" is dropped and 8 remain. An entry of 11 bytes exceeds the
// capacity by itself and is not kept.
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

// The jar in this fixture is a separate object, so these tests neither see nor disturb the shared
// store.
class CookieStoreTest : public testing::Test {
protected:
    // Sets "<prefix><i>=<value>" for i in [first, first + count), the i-th from hosts[i % size].
    void setFrom(const std::vector<std::string>& hosts, int first, int count, const std::string& prefix = "c",
                 const std::string& value = "1")
    {
        // The hosts take turns, so with two hosts the even numbers go to the first and the odd
        // ones to the second. A higher number was set later, which lets tests read a cookie's age
        // from its name.
        for (int i = first; i < first + count; ++i) {
            const auto& host = hosts[static_cast<std::size_t>(i) % hosts.size()];
            ASSERT_TRUE(jar.storeFromReply("http://" + host + "/", prefix + std::to_string(i) + "=" + value));
        }
    }
    bool has(const std::string& domain, const std::string& name) const { return jar.cookie(domain, name).has_value(); }

    static std::vector<std::string> numberedHosts(const std::string& stem, const std::string& suffix, int count)
    {
        std::vector<std::string> hosts;
        for (int i = 0; i < count; ++i)
            hosts.push_back(stem + std::to_string(i) + suffix);
        return hosts;
    }

    // A cookie set by a reply from `from`, and what a fresh jar then sends to `to`.
    struct SentCase {
        const char* what;
        const char* from;
        // A std::string, unlike its neighbours, because one case builds an overlong attribute at
        // run time.
        std::string setCookie;
        const char* to;
        const char* sent;
    };
    static void expectSent(const std::vector<SentCase>& cases)
    {
        for (const auto& c : cases) {
            net::CookieStore fresh;
            // The result is ignored on purpose: some cases expect the cookie to be refused, and
            // for all of them what counts is the header sent, with an empty string for none.
            fresh.storeFromReply(c.from, c.setCookie);
            EXPECT_EQ(fresh.headerForRequest(c.to), c.sent) << c.what;
        }
    }

    net::CookieStore jar;
};

TEST_F(CookieStoreTest, ACookieReachesTheRequestsItsDomainPathAndSchemeAllow)
{
    // In the case of the overlong Path, the slash plus kMaxAttributeBytes letters is one byte past
    // the bound. The attribute is dropped but the cookie is not, so it gets the default path of
    // "/a/b", which is "/a", and is sent to "/a/x". The Secure cases show that plain http may set
    // such a cookie only from this machine's own address.
    const std::vector<SentCase> cases = {
        {"host only", "http://example.com/", "a=1", "http://example.com/x", "a=1"},
        {"host only, not a subdomain", "http://example.com/", "a=1", "http://www.example.com/", ""},
        {"Domain reaches subdomains", "http://www.example.com/", "a=1; Domain=.example.com", "http://shop.example.com/", "a=1"},
        {"Domain of another site", "http://example.com/", "a=1; Domain=other.com", "http://other.com/", ""},
        {"Domain of a public suffix", "http://www.example.com.cn/", "a=1; Domain=com.cn", "http://www.example.com.cn/", ""},
        {"an address has no parent", "http://10.0.0.1/", "a=1; Domain=0.0.1", "http://10.0.0.1/", ""},
        {"default path is the folder", "http://example.com/docs/page", "a=1", "http://example.com/docs/other", "a=1"},
        {"default path, not a sibling", "http://example.com/docs/page", "a=1", "http://example.com/docsx", ""},
        {"Path attribute", "http://example.com/", "a=1; Path=/shop", "http://example.com/shop/cart", "a=1"},
        {"Path longer than the bound is ignored", "http://example.com/a/b",
         "a=1; Path=/" + std::string(net::CookieStore::kMaxAttributeBytes, 'p'), "http://example.com/a/x", "a=1"},
        {"Secure over https", "https://example.com/", "a=1; Secure", "https://example.com/", "a=1"},
        {"Secure, not over http", "https://example.com/", "a=1; Secure", "http://example.com/", ""},
        {"Secure set over http", "http://example.com/", "a=1; Secure", "https://example.com/", ""},
        {"Secure on this machine", "http://127.0.0.1:8080/", "a=1; Secure", "http://127.0.0.1:8080/", "a=1"},
        {"Max-Age=0 deletes", "http://example.com/", "a=1; Max-Age=0", "http://example.com/", ""},
        {"Expires in the past deletes", "http://example.com/", "a=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT",
         "http://example.com/", ""},
        {"no name", "http://example.com/", "=1", "http://example.com/", ""},
        {"a control character", "http://example.com/", "a=1\x01", "http://example.com/", ""},
    };
    expectSent(cases);
}

// A host written with its trailing dot (from the root) is the same host without it: its site, its
// cookies and its bounds are that host's. Read as a name, "127.0.0.2." was the domain "0.2.", one
// site with every address ending in .0.2, and a Domain of "0.2." reached them all.
TEST_F(CookieStoreTest, AHostWithATrailingDotIsTheHostWithoutIt)
{
    struct Site {
        const char* url;
        const char* site;
    };
    // A site is the scheme plus the registrable part of the host, in lower case and without port
    // or path. Under a public suffix such as github.io the label before it belongs to the site,
    // and an address is a site as a whole.
    const Site sites[] = {
        {"http://127.0.0.2./a", "http://127.0.0.2"},
        {"http://127.5.0.2./a", "http://127.5.0.2"},
        {"https://news.example.com.:8443/a", "https://example.com"},
        {"http://LOCALHOST./", "http://localhost"},
        {"http://a.github.io./", "http://a.github.io"},
    };
    for (const auto& [url, site] : sites)
        EXPECT_EQ(net::siteOfURL(url), site) << url;

    const std::vector<SentCase> cases = {
        {"set with the dot, sent without", "http://127.0.0.2./", "a=1", "http://127.0.0.2/x", "a=1"},
        {"set without the dot, sent with", "http://example.com/", "a=1", "http://example.com./x", "a=1"},
        {"an address with a dot has no parent", "http://127.0.0.2./", "a=1; Domain=0.2.", "http://127.5.0.2./", ""},
        {"nor does it reach its own parent", "http://127.0.0.2./", "a=1; Domain=0.2.", "http://127.0.0.2./", ""},
        {"another address ending alike", "http://127.0.0.2./", "a=1", "http://127.5.0.2./", ""},
        {"a Domain with the dot reaches subdomains", "http://www.example.com./", "a=1; Domain=example.com.",
         "http://shop.example.com/", "a=1"},
        {"a public suffix with the dot", "http://www.example.com.cn./", "a=1; Domain=com.cn.", "http://other.com.cn/", ""},
        {"this machine with the dot", "http://localhost.:8080/", "a=1; Secure", "http://localhost:8080/", "a=1"},
    };
    expectSent(cases);

    // Set by the client's own hand, the dot goes as it goes from a reply's host.
    struct SetCase {
        const char* domain;
        const char* to;
        const char* sent;
    };
    // A leading dot makes the cookie reach the host and its subdomains; a domain without one is
    // that host alone. The trailing dot changes neither meaning.
    const SetCase set[] = {
        {"127.0.0.2.", "http://127.0.0.2/x", "b=2"},
        {"127.0.0.2.", "http://127.0.0.2./x", "b=2"},
        {"127.0.0.2.", "http://127.5.0.2/x", ""},
        {".example.com.", "http://shop.example.com/", "b=2"},
        {".example.com.", "http://example.com./", "b=2"},
        {".example.com.", "http://other.com/", ""},
    };
    for (const auto& [domain, to, sent] : set) {
        net::CookieStore fresh;
        ASSERT_TRUE(fresh.setCookie({.domain = domain, .name = "b", .value = "2"})) << domain;
        EXPECT_EQ(fresh.headerForRequest(to), sent) << domain << " to " << to;
        ASSERT_EQ(fresh.cookies().size(), 1u);
        EXPECT_FALSE(fresh.cookies().front().domain.ends_with('.')) << domain;
    }

    // Each address is a site of its own for the jar's bound, with its dot or without.
    setFrom({"127.0.0.2.", "127.5.0.2."}, 0, 2 * 200);
    EXPECT_EQ(jar.cookies().size(), 2 * std::size_t{180});
    EXPECT_TRUE(jar.cookie("127.0.0.2", "c398"));
    EXPECT_TRUE(jar.cookie("127.0.0.2.", "c398"));
}

// Cookies with longer paths are sent first. Among equal paths "a" stays ahead of "c" although it
// was set again later, so replacing a value does not move the cookie.
TEST_F(CookieStoreTest, LaterRepliesReplaceAndRemoveCookiesAndLongerPathsGoFirst)
{
    jar.storeFromReply("http://example.com/", "a=1");
    jar.storeFromReply("http://example.com/", "b=2; Path=/shop");
    jar.storeFromReply("http://example.com/", "c=3; Max-Age=60");
    jar.storeFromReply("http://example.com/", "a=4");
    EXPECT_EQ(jar.headerForRequest("http://example.com/shop/x"), "b=2; a=4; c=3");

    jar.storeFromReply("http://example.com/", "a=gone; Expires=Thu, 01 Jan 1970 00:00:00 GMT");
    // One second past the Max-Age of 60, so "c" has expired without any reply removing it. The
    // past Expires above removed "a" at once.
    testing_support::advance(61);
    EXPECT_EQ(jar.headerForRequest("http://example.com/shop/x"), "b=2");
    ASSERT_EQ(jar.cookies().size(), 1u);
    // A cookie's size is its name, value, domain and path together: 1 + 1 + 11 + 5 = 18 bytes. The
    // removed and expired cookies must no longer be counted.
    EXPECT_EQ(jar.byteCount(), std::string("b2example.com/shop").size());
}

// The bound applies to name and value added together: a 1-byte name leaves room for kBound - 1
// bytes of value. Each name is first stored with an empty value, so a refused replacement can be
// told from an accepted one by the value left behind.
TEST_F(CookieStoreTest, ACookieWhoseNameAndValuePassTheByteBoundIsRefusedAndTheOldOneStays)
{
    struct Case {
        std::size_t nameBytes;
        std::size_t valueBytes;
        bool kept;
    };
    constexpr auto kBound = net::CookieStore::kMaxCookieBytes;
    const Case cases[] = {{1, kBound - 1, true}, {1, kBound, false}, {kBound, 0, true}, {kBound + 1, 0, false},
                          {kBound / 2, kBound / 2, true}, {kBound / 2, kBound / 2 + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nameBytes << " + " << c.valueBytes);
        const std::string name(c.nameBytes, 'n');
        const std::string value(c.valueBytes, 'v');
        const bool nameFits = c.nameBytes <= kBound;
        net::CookieStore fresh;
        EXPECT_EQ(fresh.storeFromReply("http://example.com/", name + "="), nameFits);
        EXPECT_EQ(fresh.storeFromReply("http://example.com/", name + "=" + value), c.kept);
        auto stored = fresh.cookie("example.com", name);
        ASSERT_EQ(stored.has_value(), nameFits);
        if (stored) {
            EXPECT_EQ(stored->value, c.kept ? value : "");
        }
        // Cookies set directly by the client are held to the same bound as those from a reply.
        EXPECT_EQ(fresh.setCookie({.domain = "other.com", .name = name, .value = value}), c.kept);
        EXPECT_EQ(fresh.cookie("other.com", name).has_value(), c.kept);
    }
}

TEST_F(CookieStoreTest, ASiteAndTheWholeJarKeepNoMoreThanTheirBoundsAndTheNewestStay)
{
    using Store = net::CookieStore;
    struct Case {
        const char* what;
        std::vector<std::string> hosts;
        int set;
        std::size_t kept;
    };
    // In the last case each of the 20 hosts gets 170 cookies, fewer than a site may keep, so only
    // the bound on the whole jar can apply. The second case fills two sites exactly to their bound
    // and must lose nothing.
    const Case cases[] = {
        {"one site over its subdomains", {"a.example.com", "b.example.com", "example.com"}, 200, Store::kMaxCookiesPerSite},
        {"hosts under a public suffix are sites apart", {"a.github.io", "b.github.io"}, 2 * 180, 2 * Store::kMaxCookiesPerSite},
        {"addresses are sites apart", {"10.0.0.1", "10.0.0.2"}, 2 * 200, 2 * Store::kMaxCookiesPerSite},
        {"the whole jar", numberedHosts("site", ".com", 20), 20 * 170, Store::kMaxCookies},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        jar.deleteAllCookies();
        setFrom(c.hosts, 0, c.set);
        auto kept = jar.cookies();
        EXPECT_EQ(kept.size(), c.kept);
        std::set<std::string> names;
        for (const auto& cookie : kept)
            names.insert(cookie.name);
        // The newest are the ones kept, whichever bound applied.
        for (int i = c.set - static_cast<int>(c.kept); i < c.set; ++i)
            EXPECT_TRUE(names.contains("c" + std::to_string(i))) << i;
    }
}

TEST_F(CookieStoreTest, PastASitesBoundExpiredCookiesGoFirstThenTheLeastRecentlyUsed)
{
    // c0 is the site's oldest cookie and the only one a.example.com is sent.
    struct Case {
        const char* what;
        std::function<void(net::CookieStore&)> meanwhile;
        const char* gone;
    };
    // Sending a cookie counts as use just as setting it does. In the expiry case c150 is set again
    // and is thus among the most recent, yet it goes first once its 30 seconds are over. In the
    // removal case the newcomer takes the free place and no other cookie is lost.
    const Case cases[] = {
        {"the least recently set", [](net::CookieStore&) {}, "c0"},
        {"a cookie sent since stays",
         [](net::CookieStore& jar) { EXPECT_EQ(jar.headerForRequest("http://a.example.com/"), "c0=1"); }, "c1"},
        {"a cookie set again stays",
         [](net::CookieStore& jar) { jar.storeFromReply("http://a.example.com/", "c0=2"); }, "c1"},
        {"an expired cookie goes before any live one, however recent",
         [](net::CookieStore& jar) {
             jar.storeFromReply("http://example.com/", "c150=1; Max-Age=30");
             testing_support::advance(31);
         },
         "c150"},
        {"a cookie its site removed frees its place",
         [](net::CookieStore& jar) { jar.storeFromReply("http://example.com/", "c7=; Max-Age=0"); }, "c7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        jar.deleteAllCookies();
        ASSERT_TRUE(jar.storeFromReply("http://a.example.com/", "c0=1"));
        // Together with c0 this fills the site exactly, so the newcomer is the cookie that passes
        // the bound.
        setFrom({"example.com"}, 1, static_cast<int>(net::CookieStore::kMaxCookiesPerSite) - 1);
        c.meanwhile(jar);
        ASSERT_TRUE(jar.storeFromReply("http://example.com/", "newcomer=1"));

        EXPECT_EQ(jar.cookies().size(), net::CookieStore::kMaxCookiesPerSite);
        for (const char* name : {"c0", "c1", "c7", "c150", "newcomer"}) {
            const bool gone = std::string(name) == c.gone;
            // Presence must be the opposite of "gone", so this fails both when the expected cookie
            // stayed and when one of the others was lost.
            EXPECT_NE(has("a.example.com", name) || has("example.com", name), gone) << name;
        }
    }
}

// The two cookies of the service differ only in use. The session is sent on each check inside the
// loop, while "unused" is limited to /settings, is never sent, and ages out with the oldest of the
// flood.
TEST_F(CookieStoreTest, TheSessionOfTheServiceOutlivesAFloodFromOtherSitesWhileItIsUsed)
{
    const std::string service = "http://127.0.0.1:8080";
    ASSERT_TRUE(jar.storeFromReply(service + "/login", "JSESSIONID=abc; Path=/"));
    ASSERT_TRUE(jar.storeFromReply(service + "/login", "unused=1; Path=/settings"));
    const auto sites = numberedHosts("site", ".com", 20);
    const int flood = static_cast<int>(net::CookieStore::kMaxCookies) + 500;
    for (int first = 0; first < flood; first += 100) {
        setFrom(sites, first, 100, "t");
        // This is a check and also the use that keeps the session recent. It comes after each 100
        // new cookies, long before the jar could turn over completely.
        EXPECT_EQ(jar.headerForRequest(service + "/job/search"), "JSESSIONID=abc");
    }

    EXPECT_EQ(jar.cookies().size(), net::CookieStore::kMaxCookies);
    EXPECT_TRUE(has("127.0.0.1", "JSESSIONID"));
    EXPECT_FALSE(has("127.0.0.1", "unused"));
    EXPECT_FALSE(has("site0.com", "t0"));
}

// Unlike a request, which hands over the body of an error status, the plain loader treats a 404 as
// nothing. The caller cannot tell it from a refused connection.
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
