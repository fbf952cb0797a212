/*
 * Runs searchRecommendJobs against the five outcomes and checks that the reply's data comes back
 * on success and nothing otherwise. Each run prepares the service, stores an old error text, makes
 * the call, and then looks at the result, the untouched text, the single traffic row and the
 * parameter received.
 */
#include "service/RecommendJobRequest.h"
#include "tests/service/RequestTable.h"

#include <gtest/gtest.h>

namespace {

using namespace request_table;

using loopback::Reply;

class RecommendJobRequestTable : public RequestService, public testing::WithParamInterface<Outcome> { };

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
        // The data is an empty object, so ignoring the missing code would return that object
        // instead of nothing.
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
    // Going offline still leaves a row, with "0" bytes received.
    EXPECT_EQ(rows[0].downBytes() == "0", GetParam() == Outcome::Offline);
    if (GetParam() != Outcome::Offline) {
        auto received = service.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].serviceMethod, "/job/recommand");
        EXPECT_TRUE(received[0].parameterWasEnciphered);
        // The request is reduced to the three known keys: "other" is dropped and the missing
        // endIndex is filled in as empty text.
        EXPECT_EQ(received[0].parameter,
                  fnd::Value({ { "keyWord", "" }, { "beginIndex", "1" }, { "endIndex", "" } }));
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RecommendJobRequestTable, allOutcomes());

} // namespace
