#include "core/UserDataManager.h"
#include "service/EntPicRequest.h"
#include "service/RequestCall.h"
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

constexpr const char* kRefusalText = "评论不存在";
constexpr const char* kStaleText = "an earlier error";

// The service on loopback as the service root, and the traffic table of the packaged database.
class EntPicRequestTable : public testing::TestWithParam<Outcome> {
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

TEST_P(EntPicRequestTable, CommentPraiseSendsTheCommentAloneAndGivesTheStatusOfItsOutcome)
{
    struct Expected {
        long long result;
        std::string text;
    } expected;
    switch (GetParam()) {
    case Outcome::Success:
        service.on("/ent/praiseComment", Reply::success({ { "praiseNum", 3 } }));
        expected = { 0, kStaleText };
        break;
    case Outcome::Refused:
        service.on("/ent/praiseComment", Reply::envelope(3001, kRefusalText));
        expected = { -3001, kRefusalText };
        break;
    case Outcome::NotJson:
        service.on("/ent/praiseComment", Reply::raw("<html>busy</html>"));
        expected = { -1, RequestCall::kNetworkErrorText };
        break;
    case Outcome::NoCode:
        service.on("/ent/praiseComment", Reply::raw(R"({"mobileRespBody": {"data": {}}})", "application/json"));
        expected = { -1, RequestCall::kNetworkErrorText };
        break;
    case Outcome::Offline:
        service.stop();
        expected = { -1, RequestCall::kNetworkErrorText };
        break;
    }
    auto session = UserDataManager::sharedUserDataManager();
    session->setErrMsg(kStaleText);

    EXPECT_EQ(EntPicRequest::articlePriseTargetid("7", "31"), expected.result);
    EXPECT_EQ(session->getErrMsg(), expected.text);

    auto rows = SQLiteUtil::sharedInstance().getNetworkFlow().value_or(std::vector<NetWorkForFlow> {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].downBytes() == "0", GetParam() == Outcome::Offline);
    if (GetParam() != Outcome::Offline) {
        auto received = service.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].serviceMethod, "/ent/praiseComment");
        EXPECT_TRUE(received[0].parameterWasEnciphered);
        EXPECT_EQ(received[0].parameter, fnd::Value({ { "commentId", "31" } }));
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, EntPicRequestTable,
                         testing::Values(Outcome::Success, Outcome::Refused, Outcome::NotJson, Outcome::NoCode,
                                         Outcome::Offline));

} // namespace
