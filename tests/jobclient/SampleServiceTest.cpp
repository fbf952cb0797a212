#include "core/UserDataManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HttpRequest.h"
#include "service/RecommendJobRequest.h"
#include "service/RequestCall.h"
#include "service/UserRequest.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/sample-service/SampleService.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using sample::SampleData;
using sample::SampleService;

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

fnd::Value numbered(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 1; i <= count; ++i)
        list.push_back({ { "jobId", std::to_string(i) } });
    return list;
}

std::vector<std::string> jobIds(const fnd::Value& list)
{
    std::vector<std::string> ids;
    for (const auto& entry : list)
        ids.push_back(fnd::stringValue(entry["jobId"]));
    return ids;
}

std::vector<std::string> logLines(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

TEST(SampleDataPaging, CutsTheWindowTheRequestAsksFor)
{
    struct Case {
        const char* begin;
        const char* end;
        std::vector<std::string> ids;
    };
    // Lists of the client count windows from 0 ("0"-"20", "20"-"40") or from 1 ("1"-"20", "21"-"40").
    const Case cases[] = {
        { "0", "3", { "1", "2", "3" } },
        { "1", "3", { "1", "2", "3" } },
        { "0", "10", { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" } },
        { "10", "20", { "11", "12" } },
        { "11", "20", { "11", "12" } },
        { "4", "6", { "4", "5", "6" } },
        { "20", "40", {} },
        { "21", "40", {} },
    };
    auto data = numbered(12);
    for (const auto& row : cases) {
        fnd::Value parameter = { { "beginIndex", row.begin }, { "endIndex", row.end } };
        EXPECT_EQ(jobIds(SampleData::page(data, parameter)), row.ids) << row.begin << "-" << row.end;
        // A list inside the reply's data pages the same way; the other members stay.
        auto paged = SampleData::page({ { "jobList", data }, { "total", 12 } }, parameter);
        EXPECT_EQ(jobIds(paged["jobList"]), row.ids);
        EXPECT_EQ(paged["total"], 12);
    }
    EXPECT_EQ(SampleData::page(data, { { "beginIndex", "1" } }).size(), 12u) << "one bound is no window";
    EXPECT_EQ(SampleData::page(data, { { "beginIndex", "x" }, { "endIndex", "2" } }).size(), 12u);
}

TEST(SampleDataFiles, NamesNeverLeaveTheirFolder)
{
    SampleData data("/srv/data");
    EXPECT_EQ(data.fileFor("/job/jobReco"), std::filesystem::path("/srv/data/job/jobReco.json"));
    EXPECT_EQ(data.fileFor("/user/login"), std::filesystem::path("/srv/data/user/login.json"));
    for (const char* name : { "", "/", "/../accounts", "/job/../../etc/passwd", "/job//search", "/job/./search",
                              "/job/se arch", "/job\\search" })
        EXPECT_FALSE(data.fileFor(name)) << name;

    sample::WebRoot web("/srv/web");
    EXPECT_EQ(web.fileFor("/touch/zt/zdlm/"), std::filesystem::path("/srv/web/touch/zt/zdlm/index.html"));
    EXPECT_EQ(web.fileFor("/about.html"), std::filesystem::path("/srv/web/about.html"));
    for (const char* path : { "/../secret.html", "/a/../../b", "/a/<b>" })
        EXPECT_FALSE(web.fileFor(path)) << path;
    // A page that has no file names its address, escaped.
    auto page = web.page("/x/<script>");
    EXPECT_NE(page.body.find("&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);
}

TEST(RequestLogMasking, SecretsNeverReachTheLog)
{
    fnd::Value parameter = { { "userName", "13800138000" }, { "password", "s3cret!" },
                             { "nested", { { "newPassword", "x" }, { "keep", "y" } } }, { "validCode", "1234" } };
    auto masked = sample::RequestLog::masked(parameter);
    EXPECT_EQ(masked["userName"], "13800138000");
    EXPECT_EQ(masked["password"], "***");
    EXPECT_EQ(masked["nested"]["newPassword"], "***");
    EXPECT_EQ(masked["nested"]["keep"], "y");
    EXPECT_EQ(masked["validCode"], "***");
}

// The sample service over a real socket, asked by the client's own request classes.
class SampleServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = testing_support::tempDir() / "sample";
        writeFile(root / "accounts.json", R"([{"userName": "13800138000", "password": "demo2015", "userId": "10001"}])");
        writeFile(root / "data/join/getBaseInfo.json", R"({"userId": "10001", "userName": "13800138000", "realName": "李明"})");
        writeFile(root / "data/resume/edu/list.json", R"({"list": [{"school": "北京大学"}]})");
        writeFile(root / "data/logs/adds.json", "null");
        writeFile(root / "web/touch/zt/zdlm/index.html", "<html><head><title>求职指导</title></head></html>");
        auto settings = SampleService::Settings::inFolder(root);
        settings.cipherKey = testing_support::kTestCipherKey;
        settings.logFile = root / "requests.log";
        service = std::make_unique<SampleService>(settings);
        ASSERT_TRUE(service->start());
        testing_support::writeClientPackage({ { "serviceRoot", service->baseURL() }, { "webRoot", service->baseURL() } });
    }

    std::filesystem::path root;
    std::unique_ptr<SampleService> service;
};

TEST_F(SampleServiceTest, ListsComeFromDataFilesPagedAndInTheSuccessEnvelope)
{
    writeFile(root / "data/job/recommand.json", fnd::jsonText({ { "jobList", numbered(25) }, { "total", 25 } }));
    auto first = RecommendJobRequest::searchRecommendJobs({ { "keyWord", "" }, { "beginIndex", "1" }, { "endIndex", "20" } });
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["jobList"].size(), 20u);
    EXPECT_EQ((*first)["total"], 25);
    auto second = RecommendJobRequest::searchRecommendJobs({ { "keyWord", "" }, { "beginIndex", "21" }, { "endIndex", "40" } });
    ASSERT_TRUE(second);
    EXPECT_EQ(jobIds((*second)["jobList"]), (std::vector<std::string> { "21", "22", "23", "24", "25" }));
}

TEST_F(SampleServiceTest, TheDemoAccountSignsInAndAWrongPasswordIsRefused)
{
    auto session = UserDataManager::create();
    EXPECT_EQ(session->userLoginWithUserNamePassword("13800138000", "wrong123"), -SampleService::kWrongPasswordCode);
    EXPECT_EQ(UserDataManager::sharedUserDataManager()->getErrMsg(), SampleService::kWrongPasswordText);
    EXPECT_FALSE(session->isLogin());

    EXPECT_EQ(session->userLoginWithUserNamePassword("13800138000", "demo2015"), 10001);
    EXPECT_TRUE(session->isLogin());
    EXPECT_EQ(session->getUserData()["realName"], "李明");
    EXPECT_EQ(session->getUserEduData()["list"][0]["school"], "北京大学");

    // The log has one line per request, the password masked.
    auto lines = logLines(root / "requests.log");
    ASSERT_GE(lines.size(), 3u);
    auto first = fnd::parseJson(lines.front());
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["method"], "/user/login");
    EXPECT_EQ((*first)["parameter"]["password"], "***");
    EXPECT_EQ((*first)["code"], SampleService::kWrongPasswordCode);
    for (const auto& line : lines)
        EXPECT_EQ(line.find("demo2015"), std::string::npos) << line;
}

TEST_F(SampleServiceTest, AMethodWithoutDataIsAnsweredWithAnErrorThatNamesIt)
{
    auto outcome = RequestCall::send("/job/nothingHere", fnd::Value::object());
    EXPECT_EQ(outcome.kind, RequestCall::Outcome::Kind::ServiceError);
    EXPECT_EQ(outcome.code, SampleService::kNoDataCode);
    EXPECT_NE(outcome.description.find("/job/nothingHere"), std::string::npos);
    // A data file holding null answers success without data (statistics calls).
    EXPECT_TRUE(RequestCall::send("/logs/adds", fnd::Value::object()).succeeded());
}

TEST_F(SampleServiceTest, UploadsAreAcceptedAndLoggedWithoutTheirContent)
{
    auto picture = fnd::Sandbox::tmp() / "head.jpg";
    writeFile(picture, std::string(300, 'J'));
    UserRequest::userUploadAvatar({ { "userId", "10001" }, { "file", picture.string() } });

    auto request = service->loopback().lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/personal/upload/avatar");
    auto line = fnd::parseJson(logLines(root / "requests.log").back());
    ASSERT_TRUE(line);
    EXPECT_EQ((*line)["code"], 2000);
    bool fileLogged = false;
    for (const auto& part : (*line)["parts"]) {
        if (part["name"] == "file") {
            fileLogged = true;
            EXPECT_EQ(part["size"], 300);
            EXPECT_EQ(part["fileName"], "head.jpg");
        }
    }
    EXPECT_TRUE(fileLogged);
    EXPECT_EQ(logLines(root / "requests.log").back().find("JJJJ"), std::string::npos);
}

TEST_F(SampleServiceTest, TheWebRootServesItsPagesAndAPageForAnyOtherAddress)
{
    auto get = [&](const std::string& path, int status = 200) {
        auto request = net::HttpRequest::create(service->baseURL() + path);
        request->startSynchronous();
        EXPECT_FALSE(request->error()) << path;
        EXPECT_EQ(request->responseStatusCode(), status) << path;
        return request->responseString();
    };
    EXPECT_NE(get("/touch/zt/zdlm/").find("<title>求职指导</title>"), std::string::npos);
    EXPECT_NE(get("/touch/job/detail.html").find("/touch/job/detail.html"), std::string::npos);
    EXPECT_NE(get("/resume/mynewresume").find("示例页面"), std::string::npos);
    // A picture that is not there is missing, not a page.
    get("/images/none.png", 404);
}

} // namespace
