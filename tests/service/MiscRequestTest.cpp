/*
 * Checks the MiscRequest calls, which hand back part of the service's reply as a plain value, or
 * nothing on failure. Four rows are run against five outcomes; each test prepares the reply, makes
 * the call and then checks value, traffic row and the envelope the service received. The envelope
 * is examined here because the rows differ in interface version and in whether a parameter is sent
 * at all. A last test fixes where the version information may be read from.
 */
#include "service/MiscRequest.h"
#include "tests/service/RequestTable.h"

#include <gtest/gtest.h>

namespace {

using request_table::kStaleText;
using request_table::Outcome;
using request_table::outcomeName;
using MiscRequestService = request_table::RequestService;

using loopback::Reply;

// One row: what the call sends, the reply of a success and what the call makes of it. Every
// failure gives nothing.
struct MiscCase {
    std::string name;
    std::string method;
    std::optional<fnd::Value> parameter; // nothing: the body has no "parameter" at all
    // The interface version expected in servReqInfo; UpdateCheck replaces it with the "v2" it
    // passes to the call.
    std::string intVer = "v1.0.0";
    // Holds the whole reply as text, because UpdateCheck finds its value in the reply's header and
    // not in the data.
    std::string successReply;
    std::function<std::optional<fnd::Value>()> call;
    fnd::Value success;
};

// Wraps data in a reply whose code is the number 2000. The UpdateCheck row writes the code as the
// text "2000", so both forms are exercised.
std::string successReply(const fnd::Value& data)
{
    return fnd::jsonText({ { "mobileRespHeader", { { "respCode", 2000 }, { "respDesc", "success" } } },
                           { "mobileRespBody", { { "data", data } } } });
}

const fnd::Value kUniversities = fnd::Value::array({ { { "universityId", "10001" }, { "universityName", "北京大学" } } });
const fnd::Value kMajors = fnd::Value::array({ { { "majorId", "080901" }, { "majorName", "计算机" } } });
const fnd::Value kCities = { { "cityList", fnd::Value::array({ { { "cityCode", "1101" }, { "cityName", "北京" } } }) } };
const fnd::Value kVersion = { { "verName", "3.3.0" }, { "url", "https://example.invalid/app" } };

// MajorList sends an empty object while CityList sends no parameter; these are different
// expectations, told apart by whether the optional is set. In UpdateCheck the data is null, so the
// version can only come from lastVerInfo in the header.
std::vector<MiscCase> miscRequestCases()
{
    return {
        { .name = "UniversityList", .method = "/dict/university/list", .parameter = fnd::Value({ { "provCode", "11" } }),
          .successReply = successReply(kUniversities), .call = [] { return MiscRequest::getUniversityList("11"); },
          .success = kUniversities },
        { .name = "MajorList", .method = "/dict/major/list", .parameter = fnd::Value::object(),
          .successReply = successReply(kMajors), .call = [] { return MiscRequest::getMajorList(); }, .success = kMajors },
        { .name = "CityList", .method = "/dict/citylist", .successReply = successReply(kCities),
          .call = [] { return MiscRequest::getCityList(); }, .success = kCities },
        { .name = "UpdateCheck", .method = "/app/updatecheck", .intVer = "v2",
          .successReply = fnd::jsonText({ { "mobileRespHeader",
                                            { { "respCode", "2000" }, { "respDesc", "success" }, { "lastVerInfo", kVersion } } },
                                          { "mobileRespBody", { { "data", nullptr } } } }),
          .call = [] { return MiscRequest::updateCheck("v2"); }, .success = kVersion },
    };
}

class MiscRequestTable : public MiscRequestService, public testing::WithParamInterface<std::tuple<MiscCase, Outcome>> { };

TEST_P(MiscRequestTable, GivesTheReplysValueOnSuccessOnlyAndRecordsOneExchange)
{
    const auto& [row, outcome] = GetParam();
    // Stays empty unless the outcome is Success, which states the rule that each failure gives
    // nothing.
    std::optional<fnd::Value> expected;
    switch (outcome) {
    case Outcome::Success:
        service.on(row.method, Reply::raw(row.successReply, "application/json"));
        expected = row.success;
        break;
    case Outcome::Refused:
        service.on(row.method, Reply::envelope(3001, "暂无数据"));
        break;
    case Outcome::NotJson:
        service.on(row.method, Reply::raw("<html>busy</html>"));
        break;
    case Outcome::NoCode:
        // Both places a value could come from are present but empty. A call that overlooked the
        // missing code would return an empty object or list, which differs from nothing.
        service.on(row.method, Reply::raw(R"({"mobileRespHeader": {"lastVerInfo": {}}, "mobileRespBody": {"data": []}})",
                                          "application/json"));
        break;
    case Outcome::Offline:
        service.stop();
        break;
    }
    auto session = UserDataManager::sharedUserDataManager();
    // Set just before the call, so the check after it shows that these calls leave the stored
    // error text alone, on failures as well.
    session->setErrMsg(kStaleText);

    EXPECT_EQ(row.call(), expected);
    EXPECT_EQ(session->getErrMsg(), kStaleText);

    auto rows = trafficRows();
    ASSERT_EQ(rows.size(), 1u);
    // An exchange that fails to connect is still recorded, with "0" bytes received; the other
    // outcomes, refusals included, must count some.
    EXPECT_EQ(rows[0].downBytes() == "0", outcome == Outcome::Offline);
    // The stopped service has received nothing, so the request checks below apply only to the
    // other outcomes.
    if (outcome == Outcome::Offline)
        return;
    auto received = service.requests();
    ASSERT_EQ(received.size(), 1u);
    ASSERT_TRUE(received[0].envelope);
    const fnd::Value& body = received[0].envelope->at("mobileReqBody");
    EXPECT_EQ(body.at("servReqInfo"), fnd::Value({ { "intVer", row.intVer }, { "method", row.method } }));
    // Checks presence separately, since an empty parameter and a missing one are not the same
    // request.
    EXPECT_EQ(body.contains("parameter"), row.parameter.has_value());
    if (row.parameter) {
        EXPECT_TRUE(received[0].parameterWasEnciphered);
        EXPECT_EQ(received[0].parameter, row.parameter);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MiscRequestTable,
                         testing::Combine(testing::ValuesIn(miscRequestCases()), request_table::allOutcomes()),
                         [](const testing::TestParamInfo<MiscRequestTable::ParamType>& info) {
                             // Gives names such as CityList_Offline. GoogleTest needs them unique
                             // and made of letters, digits and underscores, so row names must keep
                             // to that.
                             return std::get<0>(info.param).name + "_" + outcomeName(std::get<1>(info.param));
                         });

TEST_F(MiscRequestService, TheVersionIsReadFromTheReplyHeaderOnly)
{
    // The reply succeeds but carries lastVerInfo inside the data, where updateCheck must not look,
    // so the result is nothing.
    service.on("/app/updatecheck", Reply::success({ { "lastVerInfo", kVersion } }));
    EXPECT_FALSE(MiscRequest::updateCheck("v2"));
}

} // namespace
