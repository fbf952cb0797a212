/*
 * Exercises the ways the client talks to its service: the blocking post, the two form posts, the
 * delegate request, the block client and the shared helpers that answer through callbacks. The
 * fixture starts a loopback service and writes a client package that points the client at it. A
 * test then sets a reply, makes the call and inspects both the answer and the request the service
 * received. Calls that answer later are waited for with runUntil, and the callbacks write into
 * locals of the test, so a test must not end while an answer it expects is pending.
 */
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/Error.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "service/ASIBaseNetWork.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"
#include "service/ResumeDeliveryNet.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// HTTP header names are case-insensitive, so the lookup is too. Gives the value of the first
// match, or an empty string when the header is absent, which looks the same as a header sent
// empty.
std::string header(const loopback::ReceivedRequest& request, std::string_view name)
{
    for (const auto& [key, value] : request.headers) {
        // The sizes must be compared first: this form of std::equal takes its length from key
        // alone and would read past the end of a shorter name.
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                // std::tolower is undefined for negative values, which a plain char can hold,
                // hence the casts.
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return value;
    }
    return {};
}

class Transports : public testing::Test {
protected:
    void SetUp() override
    {
        testing_support::useSystemClock();
        // The service has to be running before its address is written into the package below. A
        // failed assertion in SetUp also keeps the test body from running.
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() } });
    }

    // Given the test cipher key so that it can decipher the parameters, which lets tests compare
    // them in the clear.
    loopback::LoopbackService service { testing_support::kTestCipherKey };
};

// Keeps the tags in the order the callbacks arrive. The vectors have no lock, so the callbacks
// must come on the thread that reads them.
struct Delegate : net::HttpRequestDelegate {
    std::vector<int> finishedTags;
    std::vector<int> failedTags;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& r) override { finishedTags.push_back(r->tag()); }
    void requestFailed(const std::shared_ptr<net::HttpRequest>& r) override { failedTags.push_back(r->tag()); }
};

} // namespace

TEST_F(Transports, BlockingPostSendsThePrettyEnvelopeWithJsonHeaders)
{
    service.on("/job/search", loopback::Reply::success({ { "total", 1 } }));
    fnd::Value parameters = { { "keyWord", "java" } };
    auto body = RequestEnvelope::body("/job/search", RequestEnvelope::encipheredParameter(parameters));
    auto protocol = ProtocolBase::postWithLinkPathReqBody(service.baseURL(), body);
    // Returns only when the exchange is over, so the error and the reply can be read straight
    // away.
    protocol->syncPost();

    ASSERT_FALSE(protocol->error());
    auto judged = judgeReply(false, protocol->responseText(), "/job/search");
    EXPECT_TRUE(judged.succeeded());
    EXPECT_EQ(judged.data["total"], 1);

    auto received = service.lastRequest();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->httpMethod, "POST");
    EXPECT_EQ(header(*received, "Content-Type"), "application/json; encoding=utf-8");
    EXPECT_EQ(header(*received, "Accept"), "application/json");
    EXPECT_NE(received->body.find("\n"), std::string::npos); // pretty-printed
    EXPECT_EQ(received->serviceMethod, "/job/search");
    ASSERT_TRUE(received->parameter);
    // The parameter went out enciphered; equality with the original shows that the service could
    // decipher it.
    EXPECT_EQ(*received->parameter, parameters);
    const auto& appInfo = (*received->envelope)["mobileReqHeader"]["appInfo"];
    // The count is exact, so a field added to or removed from appInfo has to be reflected here.
    EXPECT_EQ(appInfo.size(), 6u);
    EXPECT_EQ(appInfo["verCode"], "320");
}

TEST_F(Transports, BlockingPostToARefusedPortReportsAnErrorAndNoReply)
{
    // Nothing is expected to listen on port 9 of the local machine, so the connection is refused
    // at once and the fixture's service is not involved.
    auto protocol = ProtocolBase::postWithLinkPathReqBody("http://127.0.0.1:9", RequestEnvelope::body("/x", std::nullopt));
    protocol->syncPost();
    ASSERT_TRUE(protocol->error());
    EXPECT_FALSE(protocol->responseData());
    // The first argument tells judgeReply that the transport failed, and the outcome must then be
    // Failed.
    EXPECT_EQ(judgeReply(bool(protocol->error()), protocol->responseText(), "/x").outcome, JudgedReply::Outcome::Failed);
}

// Pins the limits in seconds: 10 for a blocking post, 15 for a form and for the delegate request,
// 20 for the block client and 30 for a form with files. The objects are only built, and no request
// is started.
TEST_F(Transports, TimeOutsAreTheClientsOwn)
{
    EXPECT_EQ(ProtocolBase::kPostTimeOutSeconds, 10);
    EXPECT_EQ(ProtocolBase::kFormTimeOutSeconds, 15);
    EXPECT_EQ(ProtocolBase::kFileFormTimeOutSeconds, 30);
    EXPECT_EQ(ProtocolBase(fnd::Value::object()).postRequest()->timeOutSeconds(), 10);
    auto asynchronous = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod({}, fnd::Value::object(), 3, "/x");
    EXPECT_EQ(asynchronous->timeOutSeconds(), 15);
    EXPECT_EQ(CommonReques::newOperationManager()->requestSerializer().timeoutInterval(), 20);
}

TEST_F(Transports, FormPostKeepsTheKeyOrder)
{
    service.onPath("/upload/practice", loopback::Reply::success());
    // The keys are added in an order that sorting would change: sorted, beginDate would come first
    // and userId last. Receiving userId first shows that the order of insertion is kept.
    fnd::Value fields = fnd::Value::object();
    fields["userId"] = "7";
    fields["practiceName"] = "实习 & 实践";
    fields["beginDate"] = "2024-01";
    ProtocolBase protocol(fnd::Value::object());
    protocol.commonPostRequestWith(service.url("/upload/practice"), fields);
    ASSERT_FALSE(protocol.error());
    auto received = service.lastRequest();
    ASSERT_TRUE(received);
    ASSERT_EQ(received->formFields.size(), 3u);
    EXPECT_EQ(received->formFields[0], (std::pair<std::string, std::string> { "userId", "7" }));
    EXPECT_EQ(received->formFields[1], (std::pair<std::string, std::string> { "practiceName", "实习 & 实践" }));
    EXPECT_EQ(received->formFields[2].first, "beginDate");
}

// A field is sent as a file only if its key is file or imgs and its path lies in the sandbox. Here
// imgs meets both conditions, file fails on the path and imgs2 fails on the key.
TEST_F(Transports, FileFormPostReadsOnlySandboxFilesNamedFileOrImgs)
{
    service.onPath("/upload/photo", loopback::Reply::success());
    auto picture = fnd::Sandbox::tmp() / "photo.png";
    ASSERT_TRUE(fnd::FileManager::defaultManager().writeTextAtomically(picture, "PNGDATA"));
    fnd::Value fields = fnd::Value::object();
    fields["userId"] = "7";
    fields["imgs"] = picture.string();
    fields["file"] = "/etc/hostname";
    fields["imgs2"] = picture.string();
    ProtocolBase protocol(fnd::Value::object());
    protocol.commonPostRequestWithFileWithFileData(service.url("/upload/photo"), fields);
    ASSERT_FALSE(protocol.error());
    auto received = service.lastRequest();
    ASSERT_TRUE(received);
    // All four fields become parts, in the order they were added, so the indexes below follow the
    // assignments above.
    ASSERT_EQ(received->parts.size(), 4u);
    EXPECT_FALSE(received->parts[0].fileName);
    EXPECT_EQ(received->parts[1].name, "imgs");
    EXPECT_EQ(received->parts[1].fileName, "photo.png");
    EXPECT_EQ(received->parts[1].content, "PNGDATA");
    EXPECT_EQ(received->parts[2].name, "file");
    EXPECT_FALSE(received->parts[2].fileName);
    // The path itself travels as the value, and the content of the file it names is not sent.
    EXPECT_EQ(received->parts[2].content, "/etc/hostname");
    EXPECT_FALSE(received->parts[3].fileName);
}

TEST_F(Transports, AsynchronousRequestTellsItsDelegateOnTheMainThreadByTag)
{
    service.on("/campusTalk/list", loopback::Reply::success());
    auto delegate = std::make_shared<Delegate>();
    auto parameter = RequestEnvelope::encipheredParameter({ { "beginIndex", "1" } });
    // The returned pointer is dropped at the end of this statement while the request is still
    // running. The delegate is held by the test until the end.
    CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(delegate, parameter, 7, "/campusTalk/list")->startAsynchronous();
    ASSERT_TRUE(testing_support::runUntil([&] { return delegate->finishedTags.size() == 1; }));
    EXPECT_EQ(delegate->finishedTags[0], 7);
    auto received = service.lastRequest();
    EXPECT_EQ(header(*received, "User-Agent"), net::HttpRequest::userAgent());
    EXPECT_EQ((*received->parameter)["beginIndex"], "1");
}

TEST_F(Transports, BlockClientFailsOnAReplyThatIsNotJson)
{
    service.on("/logs/share", loopback::Reply::raw("<html>"));
    service.on("/app/load", loopback::Reply::success({ { "ok", 1 } }));
    std::optional<net::Error> failure;
    std::optional<fnd::Value> success;
    auto client = CommonReques::newOperationManager();
    client->post("", CommonReques::requestParaAndMethodAnd({ { "a", "b" } }, "/logs/share"),
                 [&](const fnd::Value& reply) { success = reply; }, [&](const net::Error& error) { failure = error; });
    // Waits for either block, so a call to the wrong one ends the wait and is reported by the
    // checks below.
    ASSERT_TRUE(testing_support::runUntil([&] { return failure || success; }));
    EXPECT_TRUE(failure);
    EXPECT_FALSE(success);

    // Without the reset the next wait would end at once on the first call's failure.
    failure.reset();
    client->post("", CommonReques::requestParaAndMethodAnd({ { "a", "b" } }, "/app/load"),
                 [&](const fnd::Value& reply) { success = reply; }, [&](const net::Error& error) { failure = error; });
    ASSERT_TRUE(testing_support::runUntil([&] { return failure || success; }));
    ASSERT_TRUE(success);
    EXPECT_EQ((*success)["mobileRespBody"]["data"]["ok"], 1);
    auto received = service.lastRequest();
    EXPECT_EQ(received->body.find('\n'), std::string::npos); // compact JSON
    EXPECT_EQ((*received->parameter)["a"], "b");
    // This client sends its parameter in the clear, unlike the enveloped requests above that use
    // encipheredParameter.
    EXPECT_FALSE(received->parameterWasEnciphered);
}

TEST_F(Transports, VersionCheckGivesEachCallItsOwnReplyAndIgnoresFailures)
{
    // The service answers the two calls on threads of its own, possibly at once.
    std::atomic<int> replies = 0;
    // Numbers the replies, so the two calls get different versions.
    service.on("/getVersion", [&](const loopback::ReceivedRequest&) {
        return loopback::Reply::success({ { "version", std::to_string(++replies) } });
    });
    std::vector<std::string> first, second;
    auto net = ASIBaseNetWork::shareASIBaseNet();
    // Both calls are made before either answer is awaited. If the shared object kept a single
    // callback, the second call would replace the first, and one list would hold two entries and
    // the other none.
    net->getCurrentVersion([&](const fnd::Value& reply) { first.push_back(reply["mobileRespBody"]["data"]["version"]); });
    net->getCurrentVersion([&](const fnd::Value& reply) { second.push_back(reply["mobileRespBody"]["data"]["version"]); });
    ASSERT_TRUE(testing_support::runUntil([&] { return first.size() + second.size() == 2; }));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ((*service.lastRequest()->parameter)["source"], "aaa");

    service.on("/getVersion", loopback::Reply::envelope(3001, "no"));
    bool called = false;
    net->getCurrentVersion([&](const fnd::Value&) { called = true; });
    // The two earlier calls count as well, so the third request is the one made just now.
    testing_support::runUntil([&] { return service.requestCount() == 3; });
    // That a block is not called can only be shown by giving it time after the request has
    // arrived.
    testing_support::runUntilQuiet(0.2);
    EXPECT_FALSE(called);
}

TEST_F(Transports, ResumeChecksSendTheSignedInUserAndAnswerEachCallWithItsOwnReply)
{
    // The checks take no user id: they read it from the stored user data, so it has to be in place
    // before the calls.
    Common::setObjectToUserDefaultsWithKey({ { "userId", "9" } }, UserDataManager::kUserDataKey);
    service.on("/newresume/exist", loopback::Reply::success({ { "isExist", "1" } }));
    service.on("/newresume/list", loopback::Reply::success(fnd::Value::array({ { { "resumeId", "3" } } })));
    std::optional<fnd::Value> exists, list;
    auto net = ResumeDeliveryNet::shareResueDeliverNet();
    net->getIsExistResumeblock([&](const fnd::Value& reply) { exists = reply; });
    net->getResumeListBlock([&](const fnd::Value& reply) { list = reply; });
    ASSERT_TRUE(testing_support::runUntil([&] { return exists && list; }));
    EXPECT_EQ((*exists)["mobileRespBody"]["data"]["isExist"], "1");
    EXPECT_EQ((*list)["mobileRespBody"]["data"][0]["resumeId"], "3");
    for (const auto& request : service.requests())
        EXPECT_EQ(*request.parameter, (fnd::Value { { "userId", "9" } }));
}

// The failure block receives true when the service answered with a refusal, and false both for a
// reply that cannot be read and for a dropped connection.
TEST_F(Transports, ResumeChecksTellFailuresApartInTheirFailureBlock)
{
    Common::setObjectToUserDefaultsWithKey({ { "userId", "9" } }, UserDataManager::kUserDataKey);
    struct Case {
        loopback::Reply reply;
        bool answered;
    };
    const Case cases[] = {
        { loopback::Reply::envelope(3001, "no"), true },
        { loopback::Reply::raw("<html/>"), false },
        { loopback::Reply::dropConnection(), false },
    };
    auto net = ResumeDeliveryNet::shareResueDeliverNet();
    for (const auto& row : cases) {
        service.on("/newresume/exist", row.reply);
        // Empty until the failure block runs, which keeps "not called yet" apart from an answer of
        // false. Declared inside the loop so that each row starts afresh.
        std::optional<bool> failed;
        bool succeeded = false;
        net->getIsExistResumeblock([&](const fnd::Value&) { succeeded = true; }, [&](bool answered) { failed = answered; });
        ASSERT_TRUE(testing_support::runUntil([&] { return failed.has_value(); }));
        EXPECT_EQ(*failed, row.answered);
        EXPECT_FALSE(succeeded);
    }
}

TEST_F(Transports, CommonBuildsTheEncipheredEnvelopeAndShowsTheTipAlert)
{
    fnd::Value parameters = { { "keyWord", "java" } };
    auto envelope = Common::setRequestBodyWithMethod(parameters, "/job/search");
    // Holds only while enciphering the same parameters twice gives the same text.
    EXPECT_EQ(envelope["mobileReqBody"]["parameter"], Common::desEncryptionParma(parameters));
    EXPECT_EQ(envelope["mobileReqBody"]["servReqInfo"]["method"], "/job/search");

    Common::alerViewTip("请检查网络连接！");
    auto& alerts = ui::Application::shared().alerts();
    // Must be fatal, because the first alert is read right below.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "提示");
    EXPECT_EQ(alerts[0]->message(), "请检查网络连接！");
    // Pressing the button has to dismiss the alert, or it would remain in the application's shared
    // list.
    EXPECT_TRUE(ui::Driver::pressAlertButton("确定"));
    EXPECT_TRUE(ui::Application::shared().alerts().empty());
}
