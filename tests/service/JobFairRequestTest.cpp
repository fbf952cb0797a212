#include "core/UserDataManager.h"
#include "platform/foundation/Clock.h"
#include "service/JobFairRequest.h"
#include "service/RequestCall.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using loopback::Reply;

enum class Outcome { Success, Refused, NotJson, NoCode, Offline };

const char* outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Success: return "Success";
    case Outcome::Refused: return "Refused";
    case Outcome::NotJson: return "NotJson";
    case Outcome::NoCode: return "NoCode";
    case Outcome::Offline: return "Offline";
    }
    return "";
}

constexpr const char* kRefusalText = "已收藏过该招聘会";
constexpr const char* kStaleText = "an earlier error";

// The service on loopback as the service root, and the traffic table of the packaged database.
class JobFairRequestService : public testing::Test {
protected:
    void SetUp() override
    {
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

    static std::vector<NetWorkForFlow> trafficRows()
    {
        return SQLiteUtil::sharedInstance().getNetworkFlow().value_or(std::vector<NetWorkForFlow> {});
    }

    static std::shared_ptr<UserDataManager> session() { return UserDataManager::sharedUserDataManager(); }

    loopback::LoopbackService service { testing_support::kTestCipherKey };
};

fnd::Value result(long long value)
{
    return value;
}

fnd::Value result(const std::optional<fnd::Value>& value)
{
    return value ? *value : fnd::Value();
}

// One row of the results table: what the call sends and what each outcome gives.
struct Case {
    std::string name;
    std::string method;
    fnd::Value parameter;
    fnd::Value data; // sent with respCode 2000
    std::function<fnd::Value()> call;
    fnd::Value success;
    fnd::Value refused;
    fnd::Value unreadable; // not JSON, or no respCode
    fnd::Value offline;
    bool storesText = false;
};

const fnd::Value kNone;

Case record(std::string name, std::string method, fnd::Value parameter, fnd::Value data,
            std::function<fnd::Value()> call)
{
    fnd::Value success = data;
    return { .name = std::move(name), .method = std::move(method), .parameter = std::move(parameter),
             .data = std::move(data), .call = std::move(call), .success = std::move(success), .refused = kNone,
             .unreadable = kNone, .offline = kNone };
}

const fnd::Value kFair = { { "recruitId", "9" },       { "recruitName", "春季招聘会" }, { "startTime", "2099-06-01" },
                           { "cityName", "北京" },      { "address", "国展中心" },     { "isCollected", "1" } };

std::vector<Case> cases()
{
    std::vector<Case> list;
    list.push_back(record("SearchJobFairs", "/recruit/search",
                          { { "keyWord", "" }, { "cityCode", "1101" }, { "startDate", "" }, { "beginIndex", "1" },
                            { "endIndex", "20" } },
                          { { "recruitList", { kFair } } }, [] {
                              return result(JobFairRequest::searchJobFairs(
                                  { { "endIndex", "20" }, { "beginIndex", "1" }, { "cityCode", "1101" }, { "keyWord", "" } }));
                          }));
    list.push_back(record("JobFairDetail", "/recruit/detail", { { "recruitId", "9" }, { "userId", "7" } }, kFair,
                          [] { return result(JobFairRequest::getJobFairDetailWithUser("9", "7")); }));
    list.push_back(record("JobFairDetailSignedOut", "/recruit/detail", { { "recruitId", "9" }, { "userId", "" } }, kFair,
                          [] { return result(JobFairRequest::getJobFairDetailWithUser("9", std::nullopt)); }));
    // Never 0 for a failure: the detail screen shows "收藏成功" for 0.
    list.push_back({ .name = "CollectJobFair", .method = "/recruit/collect",
                     .parameter = { { "recruitId", "9" }, { "userId", "7" } },
                     .call = [] { return result(JobFairRequest::collectJobFairWithUser("9", "7")); },
                     .success = 0, .refused = -3001, .unreadable = -1, .offline = -1, .storesText = true });
    list.push_back({ .name = "CheckJobFairExpire", .method = "/recruit/detail",
                     .parameter = { { "recruitId", "9" }, { "userId", "7" } }, .data = kFair,
                     .call = [] { return result(JobFairRequest::checkJobFairExpireWithUser("9", "7")); },
                     .success = 0, .refused = -1, .unreadable = -1, .offline = -1 });
    return list;
}

class JobFairRequestTable : public JobFairRequestService,
                            public testing::WithParamInterface<std::tuple<Case, Outcome>> { };

TEST_P(JobFairRequestTable, GivesTheTableValueStoresItsTextAndRecordsOneExchange)
{
    testing_support::useSystemClock();
    const auto& [row, outcome] = GetParam();
    fnd::Value expected;
    std::string expectedText = kStaleText;
    switch (outcome) {
    case Outcome::Success:
        service.on(row.method, Reply::success(row.data));
        expected = row.success;
        break;
    case Outcome::Refused:
        service.on(row.method, Reply::envelope(3001, kRefusalText));
        expected = row.refused;
        if (row.storesText)
            expectedText = kRefusalText;
        break;
    case Outcome::NotJson:
        service.on(row.method, Reply::raw("<html>busy</html>"));
        expected = row.unreadable;
        if (row.storesText)
            expectedText = RequestCall::kNetworkErrorText;
        break;
    case Outcome::NoCode:
        service.on(row.method, Reply::raw(R"({"mobileRespBody": {"data": {"recruitId": "9"}}})", "application/json"));
        expected = row.unreadable;
        if (row.storesText)
            expectedText = RequestCall::kNetworkErrorText;
        break;
    case Outcome::Offline:
        service.stop();
        expected = row.offline;
        if (row.storesText)
            expectedText = RequestCall::kNetworkErrorText;
        break;
    }
    session()->setErrMsg(kStaleText);

    EXPECT_EQ(row.call(), expected);
    EXPECT_EQ(session()->getErrMsg(), expectedText);

    auto rows = trafficRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].downBytes() == "0", outcome == Outcome::Offline);
    if (outcome != Outcome::Offline) {
        auto received = service.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].serviceMethod, row.method);
        EXPECT_TRUE(received[0].parameterWasEnciphered);
        ASSERT_TRUE(received[0].parameter);
        EXPECT_EQ(*received[0].parameter, row.parameter);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, JobFairRequestTable,
                         testing::Combine(testing::ValuesIn(cases()),
                                          testing::Values(Outcome::Success, Outcome::Refused, Outcome::NotJson,
                                                          Outcome::NoCode, Outcome::Offline)),
                         [](const testing::TestParamInfo<JobFairRequestTable::ParamType>& info) {
                             return std::get<0>(info.param).name + "_" + outcomeName(std::get<1>(info.param));
                         });

// Expiry against a virtual clock in a zone eight hours east of GMT without summer time.
class JobFairExpiry : public JobFairRequestService {
protected:
    void SetUp() override
    {
        JobFairRequestService::SetUp();
        if (const char* tz = std::getenv("TZ"))
            savedZone_ = tz;
        ::setenv("TZ", "CST-8", 1);
        ::tzset();
    }

    void TearDown() override
    {
        if (savedZone_)
            ::setenv("TZ", savedZone_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        JobFairRequestService::TearDown();
    }

    std::optional<std::string> savedZone_;
};

TEST_F(JobFairExpiry, AFairExpiresFromTheFirstMomentAfterItsStartDayBegins)
{
    ASSERT_TRUE(testing_support::virtualClock());
    service.on("/recruit/detail", Reply::success({ { "recruitId", "9" }, { "startTime", "2014-06-01" } }));
    struct {
        const char* moment;
        double seconds;
        long long expected;
    } const rows[] = {
        { "2014-05-31 23:59", 1401551940, 0 },
        { "2014-06-01 00:00", 1401552000, 0 },
        { "2014-06-01 10:00", 1401588000, -1 },
    };
    for (const auto& row : rows) {
        testing_support::virtualClock()->setNow(row.seconds);
        EXPECT_EQ(JobFairRequest::checkJobFairExpireWithUser("9", "7"), row.expected) << row.moment;
    }
}

TEST_F(JobFairExpiry, AFairWithoutAStartDayIsOpenAndOneThatCannotBeFetchedIsExpired)
{
    ASSERT_TRUE(testing_support::virtualClock());
    testing_support::virtualClock()->setNow(1401588000);
    for (fnd::Value data : { fnd::Value({ { "recruitId", "9" } }), fnd::Value({ { "startTime", "2014/06/01" } }),
                             fnd::Value({ { "startTime", "2014-06-01 09:00" } }) }) {
        service.on("/recruit/detail", Reply::success(data));
        EXPECT_EQ(JobFairRequest::checkJobFairExpireWithUser("9", "7"), 0) << data;
    }
    service.on("/recruit/detail", Reply::envelope(3001, kRefusalText));
    EXPECT_EQ(JobFairRequest::checkJobFairExpireWithUser("9", "7"), -1);
    service.on("/recruit/detail", Reply::success());
    EXPECT_EQ(JobFairRequest::checkJobFairExpireWithUser("9", "7"), -1);
}

} // namespace
