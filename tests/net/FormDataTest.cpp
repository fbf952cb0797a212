/*
 * Posts forms to a loopback service and checks what arrives there. post() sends one synchronously
 * and returns the request as the service received it, or nothing after storing the error in
 * lastError. The form's content decides the encoding: with a file it goes as multipart, without
 * one as URL encoded fields.
 */
#include "platform/net/FormData.h"
#include "platform/net/HttpRequest.h"
#include "tests/net/LocalPorts.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <fstream>

using loopback::Reply;

namespace {

class FormDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        // An assertion that fails in SetUp() keeps the test body from running, so no test goes on
        // without a service.
        ASSERT_TRUE(service.start());
        service.onPath("/upload", Reply::success());
    }

    std::optional<loopback::ReceivedRequest> post(net::FormData form)
    {
        auto request = net::HttpRequest::create(service.url("/upload"));
        // Set for every form, but the type sent depends on the form: a boundary is added for a
        // multipart body, and a form without files goes out as URL encoded.
        request->addRequestHeader("Content-Type", "multipart/form-data");
        request->setFormData(std::move(form));
        request->startSynchronous();
        // Copied into the fixture because the request is gone when this function returns.
        lastError = request->error();
        return lastError ? std::nullopt : service.lastRequest();
    }

    loopback::LoopbackService service{net_test::kTestCipherKey};
    std::optional<net::Error> lastError;
};

TEST_F(FormDataTest, MultipartKeepsPartsInOrderWithRepeatedNamesAndStreamedFile)
{
    auto path = testing_support::tempDir() / "upload-7f.tmp";
    std::string fileBytes = "line one\nline two\n";
    // The explicit length is needed, since a string made from the bare literal would end at the
    // zero byte. Together with 0x80 it shows that the content is sent as bytes and not as text.
    fileBytes += std::string("\0\x80", 2);
    std::ofstream(path, std::ios::binary) << fileBytes;

    net::FormData form;
    form.addField("json", R"({"a":1})");
    form.addField("json", R"({"b":"重庆"})");
    form.addFile("file", path, "log.txt", "text/plain");
    auto received = post(std::move(form));

    // The message is read only when the assertion fails, and post() returns nothing only when it
    // has stored an error.
    ASSERT_TRUE(received) << lastError->message;
    ASSERT_EQ(received->parts.size(), 3u);
    EXPECT_EQ(received->parts[0].name, "json");
    EXPECT_EQ(received->parts[0].content, R"({"a":1})");
    EXPECT_EQ(received->parts[1].name, "json");
    EXPECT_EQ(received->parts[1].content, R"({"b":"重庆"})");
    EXPECT_EQ(received->parts[2].name, "file");
    EXPECT_EQ(received->parts[2].fileName, "log.txt");
    EXPECT_EQ(received->parts[2].contentType, "text/plain");
    EXPECT_EQ(received->parts[2].content, fileBytes);
    EXPECT_TRUE(received->header("Content-Type")->starts_with("multipart/form-data; boundary="));
}

TEST_F(FormDataTest, FileGivenAsBytesTakesTheDefaultTypeWhenNoneIsGiven)
{
    net::FormData form;
    form.addFileData("imgs", fnd::Bytes{'J', 'P', 'G'}, "photo.jpg");
    auto received = post(std::move(form));
    ASSERT_TRUE(received);
    ASSERT_EQ(received->parts.size(), 1u);
    EXPECT_EQ(received->parts[0].fileName, "photo.jpg");
    EXPECT_EQ(received->parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(received->parts[0].content, "JPG");
}

TEST_F(FormDataTest, WithoutAFileTheFieldsGoUrlEncodedInTheOrderGiven)
{
    net::FormData form;
    // The names are out of alphabetical order to show that the given order is kept. The value with
    // a space, & and = comes back whole only if it is escaped, and an empty value still sends its
    // field.
    form.addFields(*fnd::parseJson(R"({"zeta":"1","alpha":"a b&c=d","名字":"重庆","zeta2":""})"));
    auto received = post(std::move(form));
    ASSERT_TRUE(received);
    EXPECT_TRUE(received->header("Content-Type")->starts_with("application/x-www-form-urlencoded"));
    EXPECT_EQ(received->formFields, (loopback::Fields{{"zeta", "1"}, {"alpha", "a b&c=d"}, {"名字", "重庆"}, {"zeta2", ""}}));
    EXPECT_TRUE(received->parts.empty());
}

TEST_F(FormDataTest, AFilePartThatCannotBeReadFailsTheRequest)
{
    net::FormData form;
    form.addField("json", "{}");
    form.addFile("file", testing_support::tempDir() / "absent.txt");
    EXPECT_FALSE(post(std::move(form)));
    ASSERT_TRUE(lastError);
    EXPECT_EQ(lastError->code, net::ErrorCode::FileUnreadable);
    // The unreadable file is found before anything reaches the service.
    EXPECT_EQ(service.requestCount(), 0u);
}

} // namespace
