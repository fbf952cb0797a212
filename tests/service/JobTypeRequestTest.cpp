/*
 * Runs the JobTypeRequest calls against a loopback service, with user 7 stored as the signed-in
 * user. Table rows made by fetch or status state what a call sends and what it gives for a
 * success, a refusal, an unreadable reply and no connection; runRow prepares the reply, makes the
 * call and checks value, error text, traffic row and received parameter. The result overloads turn
 * numbers, texts, records and lists of records into one comparable value. Separate tests cover
 * malformed lists, a missing sign-in, a call from a worker thread and a call that returns before
 * its reply.
 */
#include "core/Common.h"
#include "model/CampusTalk.h"
#include "model/EntDetails.h"
#include "model/Intern.h"
#include "model/JobDetails.h"
#include "model/PartTime.h"
#include "service/JobTypeRequest.h"
#include "tests/service/RequestTable.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace request_table;

// Signed in as user 7, as the campus screens are when they ask.
class JobTypeRequestService : public RequestService {
protected:
    // The base fixture has to run first, because it starts the service, writes its address into
    // the client package and creates the tables. The stored user matters to getWebTicks, which
    // takes no argument although its row expects userId 7 to be sent.
    void SetUp() override
    {
        RequestService::SetUp();
        Common::setObjectToUserDefaultsWithKey({ { "userId", "7" } }, UserDataManager::kUserDataKey);
    }
};
using request_table::result;

using loopback::Reply;

constexpr const char* kJobTypeRequestRefusalText = "订阅失败";

// The two overloads declared here would hide those that arrive through the using-directive, so the
// using-declaration above names result again to keep the number, text and optional versions in the
// same overload set.
fnd::Value result(const WXBaseModel& record)
{
    return recordValue(record);
}

// Record is deduced from the element type, so one overload serves talks, part-time jobs and
// internships alike. A null entry would show up as null in the array rather than being dropped.
template <class Record>
fnd::Value result(const std::vector<std::shared_ptr<Record>>& records)
{
    return recordListValue(records);
}

// List calls fail with an empty list, not with null, so a failure compares equal to an array
// without elements.
const fnd::Value kEmptyTypeList = fnd::Value::array();
// Record calls still return a record on failure, one with no property set. That is why the rows
// below can dereference the returned pointer for every outcome.
const fnd::Value kEmptyTypeRecord = fnd::Value::object();

// Serves both as the entry sent and as the record expected back, so each key here must also be a
// property name of the talk record. A key that is no property belongs in the reply only, added
// through with().
const fnd::Value kTalk = { { "campusTalkId", "11" },       { "campusTalkName", "宣讲会" }, { "startTime", "2014-06-01 14:00" },
                           { "cityName", "北京" },          { "universityName", "北京大学" }, { "infoSource", "官网" },
                           { "cityCode", "1101" },          { "firstCityName", "北京" },   { "campusTalkAddr", "百周年纪念讲堂" },
                           { "entName", "某公司" },         { "campusTalkContent", "招聘" }, { "contactPerson", "王" },
                           { "contactPhone", "010-1234" },  { "isCollect", 1 } };

// Takes the object by value, so adding a member to kTalk changes a copy and leaves the shared
// constant as the expected result.
fnd::Value with(fnd::Value object, const char* key, fnd::Value value)
{
    object[key] = std::move(value);
    return object;
}

// Builds ten rows, which the five outcomes turn into fifty tests. In a fetch row the arguments
// run: name, method, parameter sent, reply data, value on success, value on any failure, call.
std::vector<Case> jobTypeRequestCases()
{
    std::vector<Case> list;
    const fnd::Value page = { { "beginIndex", "1" }, { "endIndex", "20" } };
    // A member without a property is ignored; a member the entry lacks leaves its field nil.
    list.push_back(fetch("CampusTalkList", "/campusTalk/search",
                         { { "keyWord", "" }, { "cityCode", "1101" }, { "beginIndex", "1" }, { "endIndex", "20" } },
                         { { "campusTalkList", { with(kTalk, "cityList", "x"), { { "campusTalkId", "12" } } } } },
                         { kTalk, { { "campusTalkId", "12" } } }, kEmptyTypeList, [] {
                             return result(JobTypeRequest::campusTalkListCityCodeBeginIndexEndIndex("", "1101", "1", "20"));
                         }));
    // Job fairs come back under the talk's property names: recruitId 9 is read as campusTalkId 9
    // and university as universityName. The name is taken from the key recuritName, spelled that
    // way; the texts marked "not read" must not reach the result.
    list.push_back(fetch("JobFairList", "/recruit/search",
                         { { "keyWord", "春季" }, { "cityCode", "1101" }, { "beginIndex", "1" }, { "endIndex", "20" } },
                         { { "recruitList",
                             { { { "recruitId", "9" }, { "recuritName", "春季招聘会" }, { "recruitName", "not read" },
                                 { "startTime", "2014-06-01" }, { "cityName", "北京" }, { "university", "北京大学" },
                                 { "address", "not read" } } } } },
                         { { { "campusTalkId", "9" }, { "campusTalkName", "春季招聘会" }, { "startTime", "2014-06-01" },
                             { "cityName", "北京" }, { "universityName", "北京大学" } } },
                         kEmptyTypeList, [] {
                             return result(JobTypeRequest::JobFairListCityCodeBeginIndexEndIndex("春季", "1101", "1", "20"));
                         }));
    const fnd::Value partTime = { { "partTimeId", "5" }, { "partTimeName", "家教" }, { "entName", "某机构" },
                                  { "updateDate", "2014-05-30" }, { "jobType", "1" }, { "isTutor", "0" },
                                  { "cityName", "北京" }, { "cityCode", "1101" } };
    // The absent keyword and city must travel as empty texts, not be left out of the parameter.
    // The caller passes no jobType; the call adds "1" itself.
    list.push_back(fetch("PartTimeListWithoutKeywordOrCity", "/partTime/search",
                         { { "partTimeKey", "" }, { "partTimeCity", "" }, { "beginIndex", "1" }, { "endIndex", "20" },
                           { "jobType", "1" } },
                         { { "partTimeList", { partTime } } }, { partTime }, kEmptyTypeList, [] {
                             return result(JobTypeRequest::partTimeListCityCodeBeginIndexEndIndex(std::nullopt, std::nullopt,
                                                                                                  "1", "20"));
                         }));
    const fnd::Value intern = { { "internId", "6" }, { "internName", "实习生" }, { "entName", "某公司" },
                                { "updateDate", "2014-05-30" }, { "jobType", "2" }, { "isTutor", 1 },
                                { "cityName", "上海" }, { "cityCode", "3101" } };
    // Same shape as the part-time search, but the call adds jobType "2". isTutor is a number here
    // and a text in the row above, and each must come back in the kind it was sent.
    list.push_back(fetch("InternList", "/intern/search",
                         { { "internKey", "Java" }, { "internCity", "3101" }, { "beginIndex", "21" }, { "endIndex", "40" },
                           { "jobType", "2" } },
                         { { "internList", { intern } } }, { intern }, kEmptyTypeList, [] {
                             return result(JobTypeRequest::internListCityCodeBeginIndexEndIndex("Java", "3101", "21", "40"));
                         }));
    // The second argument picks the method: 0 subscribes and sends the region code. A refusal with
    // code 3001 makes the call return -3001.
    list.push_back(status("SubscribeRegion", "/like/subCampustalk", { { "userId", "7" }, { "regionCode", "1101" } },
                          [] { return result(JobTypeRequest::collectJobTypeTypeCityCode("7", 0, "1101")); }));
    // With 1 the call unsubscribes and sends the user alone; the city code 1101 is passed in but
    // must not appear in the parameter.
    list.push_back(status("UnsubscribeRegion", "/like/unsubCampustalk", { { "userId", "7" } },
                          [] { return result(JobTypeRequest::collectJobTypeTypeCityCode("7", 1, "1101")); }));
    // The user id is read from the stored user data. A failure gives the empty text, the same
    // value as when nobody is signed in.
    list.push_back(fetch("GetWebTicks", "/inviteCode/getTicks", { { "userId", "7" } }, { { "ticks", "T-123" } }, "T-123", "",
                         [] { return result(JobTypeRequest::getWebTicks()); }));
    // The state arrives as the text "2" and is returned as the number 2. Failures give -1, and the
    // fixed code is supplied by the call.
    list.push_back(fetch("GetActivityStatus", "/inviteCode/getActiveState", { { "code", "TOVRIS" } },
                         { { "activeState", "2" } }, 2, -1, [] { return result(JobTypeRequest::getActivityStatus()); }));
    // The id is sent as text while the reply holds the number 42, which stays a number in the
    // record. cityList has no property and is dropped.
    list.push_back(fetch("GetJobDetails", "/job/detail", { { "jobId", "42" } },
                         { { "jobId", 42 }, { "jobName", "Java 工程师" }, { "entId", "3" }, { "cityList", "x" } },
                         { { "jobId", 42 }, { "jobName", "Java 工程师" }, { "entId", "3" } }, kEmptyTypeRecord,
                         [] { return result(*JobTypeRequest::getJobDetails("42")); }));
    // The key entDescrption is used with this spelling in the reply and in the record, so
    // correcting it on one side only would lose the text.
    list.push_back(fetch("GetEntDetails", "/partTime/entDetail", { { "entId", "3" } },
                         { { "entId", "3" }, { "entName", "某公司" }, { "entDescrption", "简介" } },
                         { { "entId", "3" }, { "entName", "某公司" }, { "entDescrption", "简介" } }, kEmptyTypeRecord,
                         [] { return result(*JobTypeRequest::getEntDetails("3")); }));
    return list;
}

class JobTypeRequestTable : public JobTypeRequestService,
                            public testing::WithParamInterface<Param> { };

TEST_P(JobTypeRequestTable, GivesTheTableValueStoresItsTextAndRecordsOneExchange)
{
    const auto& [row, outcome] = GetParam();
    // The last argument is a reply without a code that still carries activeState 2. If
    // GetActivityStatus ignored the missing code it would give 2 instead of the expected -1.
    runRow(service, row, outcome, kJobTypeRequestRefusalText, R"({"mobileRespBody": {"data": {"activeState": 2}}})");
}

INSTANTIATE_TEST_SUITE_P(Rows, JobTypeRequestTable, testing::Combine(testing::ValuesIn(jobTypeRequestCases()), allOutcomes()), paramName);

TEST_F(JobTypeRequestService, ACampusListWhoseListIsMissingOrNoListIsAnEmptyPage)
{
    // The data is in turn null, an object without the list, a text in place of the list, and a
    // list holding no objects. Each must give an empty page rather than null entries or an
    // exception.
    for (fnd::Value data : { fnd::Value(), fnd::Value::object(), fnd::Value({ { "campusTalkList", "none" } }),
                             fnd::Value({ { "campusTalkList", { "not an entry", 3 } } }) }) {
        service.on("/campusTalk/search", Reply::success(data));
        EXPECT_TRUE(JobTypeRequest::campusTalkListCityCodeBeginIndexEndIndex("", "1101", "1", "20").empty()) << data;
    }
    service.on("/partTime/search", Reply::success({ { "partTimeList", nullptr } }));
    EXPECT_TRUE(JobTypeRequest::partTimeListCityCodeBeginIndexEndIndex("家教", "1101", "1", "20").empty());
}

TEST_F(JobTypeRequestService, NobodySignedInGetsNoWebTicketAndAsksNothing)
{
    // A null value takes away the user that SetUp stored.
    Common::setObjectToUserDefaultsWithKey(nullptr, UserDataManager::kUserDataKey);
    // A good reply is prepared on purpose: a request sent by mistake would return T-123, so the
    // empty text and the zero count show that the call stops before sending.
    service.on("/inviteCode/getTicks", Reply::success({ { "ticks", "T-123" } }));
    EXPECT_EQ(JobTypeRequest::getWebTicks(), "");
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(trafficRows().empty());
}

// Called from a worker thread, the posting's entId is set once more on that thread; the rest
// of the record is filled on the main thread.
TEST_F(JobTypeRequestService, APostingsEntIdHoldsTheReplysValueOnTheCallingWorker)
{
    service.on("/job/detail", Reply::success({ { "jobId", "42" }, { "entId", "3" } }));
    std::shared_ptr<JobDetails> posting;
    fnd::Value seenOnWorker;
    std::thread worker([&] {
        posting = JobTypeRequest::getJobDetails("42");
        // The snapshot is taken on the worker before the main thread can process its queue, so
        // only entId is set at this point and jobId is still absent.
        seenOnWorker = recordValue(*posting);
    });
    // Joining before the main loop runs keeps the queued filling from getting ahead of the
    // snapshot, and makes it legal to read both variables here.
    worker.join();
    EXPECT_EQ(seenOnWorker, fnd::Value({ { "entId", "3" } }));
    // Lets the main thread carry out the queued filling, after which jobId appears too.
    testing_support::runUntilIdle();
    EXPECT_EQ(recordValue(*posting), fnd::Value({ { "jobId", "42" }, { "entId", "3" } }));
}

TEST_F(JobTypeRequestService, CareerTalkDetailIsSentWithoutWaitingAndCountedWhenItEnds)
{
    service.on("/campusTalk/detail", Reply::success({ { "campusTalkId", "11" } }).after(0.2));
    JobTypeRequest::campusTalkDetailUserID("11", std::nullopt);
    // The reply is held back, so an empty table here shows that the call returned without waiting
    // for it.
    EXPECT_TRUE(trafficRows().empty());
    ASSERT_TRUE(testing_support::runUntil([&] { return !trafficRows().empty(); }));

    auto received = service.requestsFor("/campusTalk/detail");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].parameterWasEnciphered);
    // An absent user id is sent as the empty text, not left out.
    EXPECT_EQ(received[0].parameter, fnd::Value({ { "campusTalkId", "11" }, { "userId", "" } }));
    auto rows = trafficRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].downBytes(), "0");
}

} // namespace
