/*
 * Checks the job fair requests against the loopback service. A table describes each call by its
 * method, parameter, reply data and expected results, and the shared row runner tries it under
 * each outcome. Separate tests then move a virtual clock to find the moment at which a fair counts
 * as expired, and feed in start dates that are missing or cannot be read.
 */
#include "platform/foundation/Clock.h"
#include "service/JobFairRequest.h"
#include "tests/service/RequestTable.h"

#include <gtest/gtest.h>

namespace {

using namespace request_table;
using JobFairRequestService = RequestService;

using loopback::Reply;

constexpr const char* kJobFairRequestRefusalText = "已收藏过该招聘会";

// The start date lies far ahead so that the expiry row of the table sees an open fair.
const fnd::Value kFair = { { "recruitId", "9" },       { "recruitName", "春季招聘会" }, { "startTime", "2099-06-01" },
                           { "cityName", "北京" },      { "address", "国展中心" },     { "isCollected", "1" } };

std::vector<Case> jobFairRequestCases()
{
    std::vector<Case> list;
    // The caller gives no startDate, yet the expected parameter holds an empty one: the request
    // fills in the missing key itself.
    list.push_back(record("SearchJobFairs", "/recruit/search",
                          { { "keyWord", "" }, { "cityCode", "1101" }, { "startDate", "" }, { "beginIndex", "1" },
                            { "endIndex", "20" } },
                          { { "recruitList", { kFair } } }, [] {
                              return result(JobFairRequest::searchJobFairs(
                                  { { "endIndex", "20" }, { "beginIndex", "1" }, { "cityCode", "1101" }, { "keyWord", "" } }));
                          }));
    list.push_back(record("JobFairDetail", "/recruit/detail", { { "recruitId", "9" }, { "userId", "7" } }, kFair,
                          [] { return result(JobFairRequest::getJobFairDetailWithUser("9", "7")); }));
    // A missing user is sent as an empty userId, not left out.
    list.push_back(record("JobFairDetailSignedOut", "/recruit/detail", { { "recruitId", "9" }, { "userId", "" } }, kFair,
                          [] { return result(JobFairRequest::getJobFairDetailWithUser("9", std::nullopt)); }));
    // Never 0 for a failure: the detail screen shows "收藏成功" for 0.
    list.push_back({ .name = "CollectJobFair", .method = "/recruit/collect",
                     .parameter = { { "recruitId", "9" }, { "userId", "7" } },
                     .call = [] { return result(JobFairRequest::collectJobFairWithUser("9", "7")); },
                     .success = 0, .refused = -3001, .unreadable = -1, .offline = -1, .storesText = true });
    // The expiry check asks for the fair's detail and reduces the reply to open or expired. A
    // refusal therefore gives -1, not the negated code as for collecting, and no error text is
    // stored.
    list.push_back({ .name = "CheckJobFairExpire", .method = "/recruit/detail",
                     .parameter = { { "recruitId", "9" }, { "userId", "7" } }, .data = kFair,
                     .call = [] { return result(JobFairRequest::checkJobFairExpireWithUser("9", "7")); },
                     .success = 0, .refused = -1, .unreadable = -1, .offline = -1, .storesText = false });
    return list;
}

class JobFairRequestTable : public JobFairRequestService,
                            public testing::WithParamInterface<Param> { };

TEST_P(JobFairRequestTable, GivesTheTableValueStoresItsTextAndRecordsOneExchange)
{
    const auto& [row, outcome] = GetParam();
    // The last argument is a reply with data but no header, so no code can be read from it.
    runRow(service, row, outcome, kJobFairRequestRefusalText, R"({"mobileRespBody": {"data": {"recruitId": "9"}}})");
}

// Combine pairs each row with each outcome, so a row added to the list is tested under all of them
// without further code.
INSTANTIATE_TEST_SUITE_P(Rows, JobFairRequestTable, testing::Combine(testing::ValuesIn(jobFairRequestCases()), allOutcomes()), paramName);

using JobFairExpiry = ExpiryService;

TEST_F(JobFairExpiry, AFairExpiresFromTheFirstMomentAfterItsStartDayBegins)
{
    // The clock is dereferenced in the loop, so the test stops here if none is installed.
    ASSERT_TRUE(testing_support::virtualClock());
    service.on("/recruit/detail", Reply::success({ { "recruitId", "9" }, { "startTime", "2014-06-01" } }));
    // The seconds are for a day starting at UTC+8: 1401552000 is 16:00 UTC on 31 May. The first
    // row is 60 seconds earlier and the last 36000 seconds later. Midnight itself still counts as
    // open, so the comparison with the start is strict.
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
    // This is 10:00 on 1 June 2014, when a readable "2014-06-01" is already expired. A result of 0
    // below can thus only come from the date not being accepted.
    testing_support::virtualClock()->setNow(1401588000);
    // No date, slashes instead of hyphens, and a date with a time after it: the expected form is
    // the bare day, and anything else here leaves the fair open.
    for (fnd::Value data : { fnd::Value({ { "recruitId", "9" } }), fnd::Value({ { "startTime", "2014/06/01" } }),
                             fnd::Value({ { "startTime", "2014-06-01 09:00" } }) }) {
        service.on("/recruit/detail", Reply::success(data));
        EXPECT_EQ(JobFairRequest::checkJobFairExpireWithUser("9", "7"), 0) << data;
    }
    service.on("/recruit/detail", Reply::envelope(3001, kJobFairRequestRefusalText));
    EXPECT_EQ(JobFairRequest::checkJobFairExpireWithUser("9", "7"), -1);
    // A successful reply without any data counts as a fair that could not be fetched, unlike a
    // fair that merely lacks its date.
    service.on("/recruit/detail", Reply::success());
    EXPECT_EQ(JobFairRequest::checkJobFairExpireWithUser("9", "7"), -1);
}

} // namespace
