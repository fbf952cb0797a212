#include "core/UserDataManager.h"
#include "service/RecommendJobRequest.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using loopback::Reply;

enum class Outcome { Success, Refused, NotJson, NoCode, Offline };

constexpr const char* kStaleText = "an earlier error";

// The service on loopback as the service root, and the traffic table of the packaged database.
class RecommendJobRequestTable : public testing::TestWithParam<Outcome> {
protected:
    void SetUp() override
    {
        testing_support::useSystemClock();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() } });
        auto& store = SQLiteUtil::sharedInstance();
        ASSERT_TRUE(store.openDataBase());
        std::ifstream schema(std::filesystem::path(__FILE__).parent_path() / "../../resources/job-schema.sql");
        std::stringstream text;
        text << schema.rdbuf();
        std::string statement;
        while (std::getline(text, statement, ';')) {
            if (statement.find_first_not_of(" \t\r\n") != std::string::npos) {
                ASSERT_EQ(store.exec(statement), 1) << statement;
            }
        }
    }

    void TearDown() override { SQLiteUtil::sharedInstance().closeDataBase(); }

    loopback::LoopbackService service { testing_support::kTestCipherKey };
};

TEST_P(RecommendJobRequestTable, APageOfRecommendationsIsTheDataOfASuccessOnly)
{
    const fnd::Value page = { { "jobList", { { { "jobId", "1" }, { "jobName", "Java 工程师" } } } } };
    std::optional<fnd::Value> expected;
    switch (GetParam()) {
    case Outcome::Success:
        service.on("/job/recommand", Reply::success(page));
        expected = page;
        break;
    case Outcome::Refused:
        service.on("/job/recommand", Reply::envelope(3001, "没有推荐"));
        break;
    case Outcome::NotJson:
        service.on("/job/recommand", Reply::raw("<html>busy</html>"));
        break;
    case Outcome::NoCode:
        service.on("/job/recommand", Reply::raw(R"({"mobileRespBody": {"data": {}}})", "application/json"));
        break;
    case Outcome::Offline:
        service.stop();
        break;
    }
    auto session = UserDataManager::sharedUserDataManager();
    session->setErrMsg(kStaleText);

    // The first page asks with the empty keyword; a key the request lacks goes as the empty text.
    EXPECT_EQ(RecommendJobRequest::searchRecommendJobs({ { "keyWord", "" }, { "beginIndex", "1" }, { "other", "x" } }),
              expected);
    EXPECT_EQ(session->getErrMsg(), kStaleText);

    auto rows = SQLiteUtil::sharedInstance().getNetworkFlow().value_or(std::vector<NetWorkForFlow> {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].downBytes() == "0", GetParam() == Outcome::Offline);
    if (GetParam() != Outcome::Offline) {
        auto received = service.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].serviceMethod, "/job/recommand");
        EXPECT_TRUE(received[0].parameterWasEnciphered);
        EXPECT_EQ(received[0].parameter,
                  fnd::Value({ { "keyWord", "" }, { "beginIndex", "1" }, { "endIndex", "" } }));
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RecommendJobRequestTable,
                         testing::Values(Outcome::Success, Outcome::Refused, Outcome::NotJson, Outcome::NoCode,
                                         Outcome::Offline));

} // namespace
