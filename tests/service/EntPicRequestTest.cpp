/*
 * Runs one comment praise request against the loopback service for each outcome a request can
 * have. The switch prepares the service's reply and the expected values, then a single call is
 * made and its result, the stored error text, the traffic record and the received request are
 * compared with them.
 */
#include "service/EntPicRequest.h"
#include "service/RequestCall.h"
#include "tests/service/RequestTable.h"

#include <gtest/gtest.h>

namespace {

using namespace request_table;

using loopback::Reply;

constexpr const char* kRefusalText = "评论不存在";

class EntPicRequestTable : public RequestService, public testing::WithParamInterface<Outcome> { };

TEST_P(EntPicRequestTable, CommentPraiseSendsTheCommentAloneAndGivesTheStatusOfItsOutcome)
{
    // The result is 0 for success, the negated service code for a refusal, so 3001 gives -3001,
    // and -1 when no usable reply came.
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
    // A known text is stored before the call, so the success case can show that the error text is
    // left alone.
    session->setErrMsg(kStaleText);

    EXPECT_EQ(EntPicRequest::articlePriseTargetid("7", "31"), expected.result);
    EXPECT_EQ(session->getErrMsg(), expected.text);

    auto rows = SQLiteUtil::sharedInstance().getNetworkFlow().value_or(std::vector<NetWorkForFlow> {});
    ASSERT_EQ(rows.size(), 1u);
    // Compares two truths: the received byte count is "0" when the service is offline and must be
    // something else otherwise. The row itself is expected in both cases.
    EXPECT_EQ(rows[0].downBytes() == "0", GetParam() == Outcome::Offline);
    if (GetParam() != Outcome::Offline) {
        auto received = service.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].serviceMethod, "/ent/praiseComment");
        EXPECT_TRUE(received[0].parameterWasEnciphered);
        // The whole parameter is compared, so the first argument, "7", must not be sent.
        EXPECT_EQ(received[0].parameter, fnd::Value({ { "commentId", "31" } }));
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, EntPicRequestTable, allOutcomes());

} // namespace
