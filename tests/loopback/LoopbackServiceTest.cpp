/*
 * Checks the loopback service by sending it real HTTP requests and reading both the replies and
 * its record of what came in. A test registers replies by service method or URL path, sends an
 * envelope, and then looks at lastRequest. Sending is mostly synchronous, so the record is
 * complete when send returns. Parameters are enciphered here without the service's own code, and
 * the ParameterDecipher and BodyParser classes are also tested directly.
 */
#include "platform/net/FormData.h"
#include "platform/net/HttpRequest.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/BodyParser.h"
#include "tools/loopback/LoopbackService.h"
#include "tools/loopback/ParameterDecipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

using loopback::LoopbackService;
using loopback::Reply;

namespace {

const std::string kTestKey = "9c2f4e6a8b0d1f3e5a7c9e1b3d5f7a9c";

// The client's cipher, written here straight on OpenSSL so that the service is checked
// against an independent encryption.
std::string encipher(const std::string& plain, const std::string& keyText)
{
    // The cipher reads 24 bytes of key and does not look at the length, so keyText must have at
    // least that many characters.
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_des_ede3_ecb(), nullptr,
                       reinterpret_cast<const unsigned char*>(keyText.data()), nullptr);
    // Padding adds 1 to 8 bytes, filling the last block or adding a whole one, so 8 spare bytes
    // are enough for any text.
    std::vector<unsigned char> out(plain.size() + 8);
    int length = 0;
    int finalLength = 0;
    EVP_EncryptUpdate(context, out.data(), &length, reinterpret_cast<const unsigned char*>(plain.data()),
                      static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(context, out.data() + length, &finalLength);
    EVP_CIPHER_CTX_free(context);
    // Every 3 bytes started give 4 characters, and EVP_EncodeBlock also writes a closing zero,
    // hence the extra 1. The plain text {} becomes 8 cipher bytes, so 13 characters are reserved
    // and 12 remain after the resize.
    std::string base64(4 * ((length + finalLength + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), out.data(), length + finalLength);
    base64.resize(static_cast<std::size_t>(written));
    return "sec-" + base64;
}

// The service method travels inside the envelope and not in the URL, so requests for different
// methods can all go to the path \"/\".
std::string envelopeText(const std::string& method, const fnd::Value& parameter)
{
    fnd::Value envelope = {
        {"mobileReqHeader", {{"appInfo", {{"appCode", "kvd"}}}}},
        {"mobileReqBody", {{"servReqInfo", {{"intVer", "v1.0.0"}, {"method", method}}}, {"parameter", parameter}}},
    };
    return fnd::jsonText(envelope, /*pretty=*/true);
}

class LoopbackServiceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }

    std::shared_ptr<net::HttpRequest> send(const std::string& body, const std::string& path = "/")
    {
        auto request = net::HttpRequest::create(service.url(path));
        request->addRequestHeader("Content-Type", "application/json; encoding=utf-8");
        request->appendPostData(body);
        request->setTimeOutSeconds(10);
        request->startSynchronous();
        return request;
    }

    static fnd::Value replyOf(const net::HttpRequest& request)
    {
        // A reply that is not JSON becomes a null value.
        return fnd::parseJson(request.responseString()).value_or(fnd::Value());
    }

    LoopbackService service{kTestKey};
};

TEST_F(LoopbackServiceTest, DeciphersAnIndependentlyEncipheredParameterAndRecordsIt)
{
    fnd::Value parameter = {{"keyword", "重庆 软件"}, {"pageNo", "1"}};
    service.on("/job/search", Reply::success());
    send(envelopeText("/job/search", {{"json", encipher(fnd::jsonText(parameter), kTestKey)}}));

    auto received = service.lastRequest();
    ASSERT_TRUE(received);
    EXPECT_TRUE(received->handled);
    EXPECT_EQ(received->path, "/");
    EXPECT_EQ(received->serviceMethod, "/job/search");
    EXPECT_TRUE(received->parameterWasEnciphered);
    EXPECT_FALSE(received->decipherFailed);
    // The record holds the deciphered parameter itself and no longer the wrapper with its single
    // json entry.
    EXPECT_EQ(received->parameter, parameter);
    EXPECT_EQ(fnd::stringValue((*received->envelope)["mobileReqHeader"]["appInfo"]["appCode"]), "kvd");
}

TEST_F(LoopbackServiceTest, OnlyTheFirstTwentyFourKeyCharactersCount)
{
    struct Case {
        std::string key;
        bool deciphers;
    };
    // The second key shares the first 24 characters and differs only in the last 8, so it still
    // works. The third differs in the very first character and fails.
    const Case cases[] = {
        {kTestKey, true},
        {kTestKey.substr(0, 24) + "00000000", true},
        {"x" + kTestKey.substr(1), false},
    };
    for (const auto& c : cases) {
        // No handler is registered for this method; a request is deciphered and recorded all the
        // same.
        send(envelopeText("/user/login", {{"json", encipher(R"({"u":"a"})", c.key)}}));
        auto received = service.lastRequest();
        EXPECT_EQ(received->decipherFailed, !c.deciphers) << c.key;
        EXPECT_EQ(received->parameter.has_value(), c.deciphers) << c.key;
    }
}

TEST(ParameterDecipherTest, RejectsWhatIsNotCipherText)
{
    loopback::ParameterDecipher decipher(kTestKey);
    EXPECT_EQ(decipher.decipher(encipher("{}", kTestKey)), "{}");
    // In turn: nothing, a prefix without content, no prefix, characters outside base64, and four
    // characters that carry 3 bytes where a block needs 8. The last carries exactly 8 bytes, so it
    // passes on size and has to be turned down for what it deciphers to.
    for (const char* text : {"", "sec-", "abc", "sec-@@@@", "sec-QUJD", "sec-AAAAAAAAAAA="})
        EXPECT_FALSE(decipher.decipher(text)) << text;
    // A key below 24 characters deciphers nothing, even if the text itself is well formed.
    EXPECT_FALSE(loopback::ParameterDecipher("short").decipher(encipher("{}", kTestKey)));
}

TEST_F(LoopbackServiceTest, PlainParameterIsRecordedAsItIs)
{
    service.on("/logs/adds", Reply::success());
    send(envelopeText("/logs/adds", {{"anything", "anything"}}));
    auto received = service.lastRequest();
    // Without a json entry there is nothing to decipher, and the parameter is kept exactly as
    // sent.
    EXPECT_FALSE(received->parameterWasEnciphered);
    EXPECT_EQ(received->parameter, (fnd::Value{{"anything", "anything"}}));
}

TEST_F(LoopbackServiceTest, AnswersWithTheReplyOfTheHandlerForTheMethod)
{
    // The handler reads the parsed parameter and sends it back under seen, which shows that
    // parsing comes before the handler is called.
    service.on("/user/login", [](const loopback::ReceivedRequest& request) {
        return Reply::envelope(3001, "密码错误", {{"seen", fnd::stringValue((*request.parameter)["u"])}});
    });
    auto request = send(envelopeText("/user/login", {{"u", "amy"}}));
    auto reply = replyOf(*request);
    EXPECT_EQ(reply["mobileRespHeader"]["respCode"], 3001);
    EXPECT_EQ(reply["mobileRespHeader"]["respDesc"], "密码错误");
    EXPECT_EQ(reply["mobileRespBody"]["data"]["seen"], "amy");
}

TEST_F(LoopbackServiceTest, AUrlPathHandlerWinsAndUnhandledRequestsGetAServiceError)
{
    service.on("/job/uploadvideo", Reply::success("by method"));
    service.onPath("/upload/video", Reply::success("by path"));

    // Both handlers fit this request, one by the method in the envelope and one by the URL path,
    // and only the path's reply may come back.
    auto byPath = send(envelopeText("/job/uploadvideo", {}), "/upload/video");
    EXPECT_EQ(replyOf(*byPath)["mobileRespBody"]["data"], "by path");

    auto unhandled = send(envelopeText("/nobody/home", {}));
    // The failure is told in the envelope's respCode while the HTTP status stays 200, so a client
    // has to read the body to notice it.
    EXPECT_EQ(unhandled->responseStatusCode(), 200);
    EXPECT_EQ(replyOf(*unhandled)["mobileRespHeader"]["respCode"], LoopbackService::kUnhandledCode);
    EXPECT_FALSE(service.lastRequest()->handled);
    EXPECT_EQ(service.requestsFor("/nobody/home").size(), 1u);

    auto notAnEnvelope = send("plain words");
    EXPECT_EQ(replyOf(*notAnEnvelope)["mobileRespHeader"]["respCode"], LoopbackService::kUnhandledCode);
    // A body that cannot be read as an envelope is still recorded, just without one.
    EXPECT_FALSE(service.lastRequest()->envelope);
}

TEST_F(LoopbackServiceTest, TheRecordKeepsTheLatestRequestsAndCountsThemAll)
{
    service.keepLatestRequests(3);
    for (int index = 0; index < 5; ++index)
        send(envelopeText("/logs/adds", {{"index", index}}));
    // The count covers all five requests although only the latest three are kept, so it cannot be
    // taken from the size of the record.
    EXPECT_EQ(service.requestCount(), 5u);
    std::vector<int> kept;
    for (const auto& request : service.requests())
        kept.push_back(fnd::intValue((*request.parameter)["index"]));
    EXPECT_EQ(kept, (std::vector<int>{2, 3, 4}));
    // Looks only through the kept requests: indexes 2, 3 and 4 remain out of five sent.
    EXPECT_EQ(service.requestsFor("/logs/adds").size(), 3u);
    EXPECT_EQ(fnd::intValue((*service.lastRequest()->parameter)["index"]), 4);

    // A smaller bound lets the oldest go at once; a clear empties the record and the count.
    service.keepLatestRequests(1);
    EXPECT_EQ(fnd::intValue((*service.requests().front().parameter)["index"]), 4);
    service.clearRequests();
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_FALSE(service.lastRequest());
}

TEST_F(LoopbackServiceTest, ReadsTheEnvelopeOfAnUploadFromItsJsonPart)
{
    service.onPath("/personal/upload/train", Reply::success());
    net::FormData form;
    // The part has to be named json, as that is where the service looks for the envelope of a
    // multipart body. Its parameter is plain here, so no deciphering is involved.
    form.addField("json", envelopeText("/personal/upload/train", {{"userId", "9"}}));
    form.addFileData("file", fnd::Bytes{'R', 'I', 'F', 'F'}, "voice.mp3", "audio/mpeg");
    auto request = net::HttpRequest::create(service.url("/personal/upload/train"));
    request->setFormData(form);
    request->startSynchronous();

    auto received = service.lastRequest();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->serviceMethod, "/personal/upload/train");
    EXPECT_EQ(received->parameter, (fnd::Value{{"userId", "9"}}));
    ASSERT_EQ(received->parts.size(), 2u);
    EXPECT_EQ(received->part("file")->content, "RIFF");
    EXPECT_NE(received->body.find("RIFF"), std::string::npos); // the raw body is kept too
}

TEST_F(LoopbackServiceTest, StoppingCutsADelayedAnswerShort)
{
    // The delay and the client's timeout are both 120 seconds, and the last check waits for at
    // most 30. If the request ends within that time, stopping the service must have ended it.
    service.onPath("/slow", Reply::success().after(120));
    auto request = net::HttpRequest::create(service.url("/slow"));
    request->setTimeOutSeconds(120);
    bool ended = false;
    request->onCompleted = [&](net::HttpRequest&) { ended = true; };
    request->startAsynchronous();
    // Waits until the request has arrived, so that stop meets an answer already being held back
    // and not a connection still to be made.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestCount() == 1; }));
    service.stop();
    EXPECT_FALSE(service.isRunning());
    EXPECT_TRUE(testing_support::runUntil([&] { return ended; }, 30));
}

TEST(BodyParserTest, ReadsMultipartPartsAndRejectsBrokenBodies)
{
    // The second part has a line break inside its content. Only the break directly before a
    // delimiter belongs to the delimiter, so the content is read as line, break, next.
    std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
                       "--XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x y.txt\"\r\n"
                       "Content-Type: text/plain\r\n\r\nline\r\nnext\r\n--XyZ--\r\n";
    EXPECT_EQ(loopback::BodyParser::boundary("multipart/form-data; boundary=\"XyZ\""), "XyZ");
    auto parts = loopback::BodyParser::multipart(body, "XyZ");
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "a");
    EXPECT_EQ((*parts)[0].fileName, std::nullopt);
    EXPECT_EQ((*parts)[1].fileName, "x y.txt");
    EXPECT_EQ((*parts)[1].content, "line\r\nnext");
    // The first 60 bytes hold the complete first part and the start of the second delimiter, but
    // not the closing one. A body that is cut off is refused as a whole and its readable parts are
    // not returned.
    EXPECT_FALSE(loopback::BodyParser::multipart(body.substr(0, 60), "XyZ"));
    EXPECT_FALSE(loopback::BodyParser::multipart(body, "Other"));
    // A plus sign reads as a space and the three escaped bytes join into one UTF-8 character. A
    // name without an equals sign gets an empty value, and a value without a name is kept under an
    // empty one.
    EXPECT_EQ(loopback::BodyParser::urlEncoded("a=1+2&b=%E9%87%8D&c&=x"),
              (loopback::Fields{{"a", "1 2"}, {"b", "重"}, {"c", ""}, {"", "x"}}));
}

} // namespace
