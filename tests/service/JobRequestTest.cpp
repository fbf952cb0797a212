/*
 * Checks the values JobRequest's calls give for a success, a refusal, an unreadable reply and a
 * lost connection, together with the parameters they send. The table rows are built by small
 * helpers, one for each pattern of results, and runRow plays them against a loopback service. The
 * single tests add what depends on more than one reply: refusal codes that could pass for success,
 * expiry times against a clock set by the test, and the calls that return an optional. That last
 * test also covers one call each of UserRequest and ResumeRequest, because they follow the same
 * rule.
 */
#include "platform/foundation/Clock.h"
#include "service/JobRequest.h"
#include "service/ResumeRequest.h"
#include "service/UserRequest.h"
#include "tests/service/RequestTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using loopback::Reply;
using namespace request_table;

// Sent with the refused replies, both by the table and by the expiry test.
constexpr const char* kJobRequestRefusalText = "职位已下线";

using JobRequestService = RequestService;

// A call that stores no text and gives fixed values.
Case fixed(std::string name, std::string method, fnd::Value parameter, std::function<fnd::Value()> call,
           fnd::Value success, fnd::Value refused, fnd::Value unreadable, fnd::Value offline)
{
    // The reply's data isn't set here. A row whose call reads the answer has to add it afterwards,
    // as CheckJobExpire does, or its success value can't come about.
    return { .name = std::move(name), .method = std::move(method), .parameter = std::move(parameter),
             .call = std::move(call), .success = std::move(success), .refused = std::move(refused),
             .unreadable = std::move(unreadable), .offline = std::move(offline), .storesText = false };
}

// Three results: 1 for a success, 0 for a refusal, and -1 when there was no readable reply or no
// connection. A caller can tell "the service said no" from "nobody answered".
Case flag(std::string name, std::string method, fnd::Value parameter, std::function<fnd::Value()> call)
{
    return fixed(std::move(name), std::move(method), std::move(parameter), std::move(call), 1, 0, -1, -1);
}

// The call returns nothing, so it is wrapped to give null, the form the table needs. With the same
// value for all four outcomes, such a row mainly tests the path and parameters. The call is moved
// into the lambda because the row runs long after this function has returned.
Case readMark(std::string name, std::string method, fnd::Value parameter, std::function<void()> call)
{
    return fixed(std::move(name), std::move(method), std::move(parameter),
                 [call = std::move(call)] {
                     call();
                     return fnd::Value();
                 },
                 kNone, kNone, kNone, kNone);
}

std::vector<Case> jobRequestCases()
{
    std::vector<Case> list;
    // The keys sent are a fixed set: entScale isn't given by the caller and goes out empty, while
    // "other" is given and must not be sent.
    list.push_back(record("JobSearch", "/job/search",
                          { { "keyWord", "Java" }, { "cityCode", "1101" }, { "industryCode", "12" },
                            { "entTypeCode", "3" }, { "entScale", "" }, { "updateTime", "7" },
                            { "beginIndex", "1" }, { "endIndex", "20" } },
                          { { "jobList", { { { "jobId", "1" } } } } }, [] {
                              return result(JobRequest::jobSearch({ { "keyWord", "Java" }, { "cityCode", "1101" },
                                                                    { "industryCode", "12" }, { "entTypeCode", "3" },
                                                                    { "updateTime", "7" }, { "beginIndex", "1" },
                                                                    { "endIndex", "20" }, { "other", "not sent" } }));
                          }));
    list.push_back(record("GetJobDetails", "/job/detail", { { "jobId", "42" } },
                          { { "jobId", "42" }, { "expireTime", "2099-01-01 00:00:00" } },
                          [] { return result(JobRequest::getJobDetails("42")); }));
    list.push_back(record("JobStatus", "/job/iscollect", { { "jobId", "42" }, { "userId", "7" } },
                          { { "collectFlag", "1" }, { "applyFlag", 1 } },
                          [] { return result(JobRequest::jobStatusFromUser(42, "7")); }));
    // A signed-out user is nullopt on the way in and an empty userId in the request; the key
    // itself stays. In both status rows the numeric job id 42 is sent as "42".
    list.push_back(record("JobStatusSignedOut", "/job/iscollect", { { "jobId", "42" }, { "userId", "" } },
                          { { "collectFlag", "0" }, { "applyFlag", 0 } },
                          [] { return result(JobRequest::jobStatusFromUser(42, std::nullopt)); }));
    // Here 0 means success and each kind of failure gives -1, the opposite of reading the result
    // as a flag. The user id is an argument of the call but isn't among the parameters sent.
    list.push_back(fixed("SetJobUseful", "/job/mark", { { "jobId", "42" } },
                         [] { return result(JobRequest::setJobUsefulUserId(42, 7)); }, 0, -1, -1, -1));
    list.push_back(fixed("ApplyJobLog", "/job/apply/log", { { "jobId", "42" }, { "userId", "7" }, { "applyType", "2" } },
                         [] { return result(JobRequest::applyJobLogFromUserWithType(42, 7, 2)); }, 0, -1, -1, -1));
    // The id is 4294967296 + 42, just past 32 bits. If it were narrowed on the way, the request
    // would carry "42" and name another job.
    list.push_back(status("ApplyJob", "/newresume/applyjob",
                          { { "jobId", "4294967338" }, { "userId", "7" }, { "resumeId", "r-9" } },
                          [] { return result(JobRequest::applyJobFromUserAndResuID(4294967338LL, 7, "r-9")); }));
    // Starts from a status row and then replaces what differs: the reply says isMember "1", which
    // is returned as the number 1, and a refusal gives -1. The 0 stays free for "not a member".
    auto member = status("CheckIsJoinQuorl", "/travel/mClubAuth", { { "userId", "7" } },
                         [] { return result(JobRequest::checkIsJoinQuorl("7")); });
    member.data = { { "isMember", "1" } };
    member.success = 1;
    member.refused = -1;
    list.push_back(member);
    list.push_back(status("JoinQuorl", "/travel/mClubJoin", { { "userId", "7" }, { "idCard", "11010519491231002X" } },
                          [] { return result(JobRequest::joinQuorlIDcard("7", "11010519491231002X")); }));
    list.push_back(status("CollectJob", "/job/collect", { { "jobId", "42" }, { "userId", "7" } },
                          [] { return result(JobRequest::collectJobFromUser("42", "7")); }));
    list.push_back(status("CollectCampusTalk", "/campusTalk/collect", { { "campusId", "5" }, { "userId", "7" } },
                          [] { return result(JobRequest::collectCampusTalkFromUser("5", "7")); }));
    list.push_back(status("ArticleCollect", "/ent/articleCollect", { { "articleId", "8" }, { "userId", "7" } },
                          [] { return result(JobRequest::articleCollectFromUser("8", "7")); }));
    list.push_back(status("CollectCancel", "/partTime/cancle", { { "jobId", "5" }, { "userId", "7" }, { "jobType", "2" } },
                          [] { return result(JobRequest::collectCancelFromUserToType("5", "7", "2")); }));
    // These two give 1 or 0 and nothing else, so a refusal and a lost connection look the same to
    // the caller, unlike in the flag rows that follow.
    list.push_back(fixed("CollectTJob", "/travel/collect", { { "jobId", "9" }, { "userId", "7" } },
                         [] { return result(JobRequest::collectTJobUserId("9", "7")); }, 1, 0, 0, 0));
    list.push_back(fixed("SetTJobUseful", "/ent/articlePraise", { { "targetId", "9" }, { "type", "3" }, { "userId", "7" } },
                         [] { return result(JobRequest::setTJobUsefulTypeUserId("9", "3", "7")); }, 1, 0, 0, 0));
    list.push_back(flag("BookEnt", "/like/subEnt", { { "entId", "3" }, { "userId", "7" } },
                        [] { return result(JobRequest::BookEntUserID("3", "7")); }));
    list.push_back(flag("BookEntCancel", "/like/unsubEnt", { { "entId", "3" }, { "userId", "7" } },
                        [] { return result(JobRequest::BookEntCancelUserID("3", "7")); }));
    // The first argument is empty in both channel rows, yet they differ: subscribing sends no
    // entId at all, while cancelling sends it as an empty string.
    list.push_back(flag("BookChannel", "/column/sub", { { "userId", "7" }, { "type", "4" } },
                        [] { return result(JobRequest::BookChannelUserIDType("", "7", "4")); }));
    list.push_back(flag("BookChannelCancel", "/column/unsub", { { "entId", "" }, { "userId", "7" }, { "type", "4" } },
                        [] { return result(JobRequest::BookChannelCancelUserIDType("", "7", "4")); }));
    // Two overloads share one path. The short one sends userId, even when empty, and type; the
    // long one adds entId and subType.
    list.push_back(readMark("SetMsgReaded", "/like/msgSetReaded", { { "userId", "" }, { "type", "3" } },
                            [] { JobRequest::setMsgReadedType("", "3"); }));
    list.push_back(readMark("SetEntMsgReaded", "/like/msgSetReaded",
                            { { "entId", "3" }, { "userId", "7" }, { "type", "4" }, { "subType", "1" } },
                            [] { JobRequest::setMsgReadedUserIDTypeSubType("3", "7", "4", "1"); }));
    list.push_back(readMark("SetMessageReaded", "/user/msgReaded", { { "id", "77" } },
                            [] { JobRequest::setMessageReaded("77"); }));
    // Uses the same path as GetJobDetails but reduces the answer to 0 for an open posting and -1
    // otherwise. It needs an expiry time far ahead in the reply, since a success without one would
    // give -1 as well.
    auto expire = fixed("CheckJobExpire", "/job/detail", { { "jobId", "42" } },
                        [] { return result(JobRequest::checkJobExpire("42")); }, 0, -1, -1, -1);
    expire.data = { { "expireTime", "2099-01-01 00:00:00" } };
    list.push_back(expire);
    return list;
}

class JobRequestTable : public RequestService, public testing::WithParamInterface<Param> { };

TEST_P(JobRequestTable, GivesTheTableValueStoresItsTextAndRecordsOneExchange)
{
    const auto& [row, outcome] = GetParam();
    // This body has data but no header. Its isMember of 1 is what a real member gets, so a call
    // that skipped the header check would report a membership.
    runRow(service, row, outcome, kJobRequestRefusalText, R"({"mobileRespBody": {"data": {"isMember": 1}}})");
}

INSTANTIATE_TEST_SUITE_P(Rows, JobRequestTable, testing::Combine(testing::ValuesIn(jobRequestCases()), allOutcomes()), paramName);

TEST_F(JobRequestService, ClubMembershipIsReadFromTheAnswerAndNeverFromAFailure)
{
    testing_support::useSystemClock();
    service.on("/travel/mClubAuth", Reply::success({ { "isMember", 0 } }));
    // An answered "no" is 0 and differs from the -1 of a failure, so the two can't be swapped.
    EXPECT_EQ(JobRequest::checkIsJoinQuorl("7"), 0);
    // A refusal with a code that would negate to success is still a failure.
    service.on("/travel/mClubAuth", Reply::envelope(0, "odd"));
    // The negative of code 0 is 0, which here would read as "not a member", so the result has to
    // be a plain -1.
    EXPECT_EQ(JobRequest::checkIsJoinQuorl("7"), -1);
    service.on("/job/collect", Reply::envelope(0, "odd"));
    EXPECT_EQ(JobRequest::collectJobFromUser("42", "7"), -1);
}

// The constant is 02:00 UTC on that day, so the zone is eight hours ahead of UTC. The expiry
// strings below are chosen around it and have to move along if it changes.
class JobExpiry : public ExpiryService {
protected:
    // 2014-06-01 10:00:00 in that zone.
    static constexpr double kTenOClock = 1401588000;
};

TEST_F(JobExpiry, APostingIsOpenOnlyWhileItsFullExpiryTimeLiesAhead)
{
    // Asserted because the next line uses the pointer.
    ASSERT_TRUE(testing_support::virtualClock());
    testing_support::virtualClock()->setNow(kTenOClock);
    // With the clock at 10:00, 11:00 is open and 09:00 is over. An expiry of exactly 10:00 counts
    // as over, so the time must be strictly later. The date "2014-06-02" lies ahead but has no
    // time of day and gives -1, as do unreadable text and a missing expireTime.
    struct {
        fnd::Value data;
        long long expected;
    } const rows[] = {
        { { { "expireTime", "2014-06-01 11:00:00" } }, 0 },
        { { { "expireTime", "2014-06-01 09:00:00" } }, -1 },
        { { { "expireTime", "2014-06-01 10:00:00" } }, -1 },
        { { { "expireTime", "2014-06-02" } }, -1 },
        { { { "expireTime", "tomorrow at noon" } }, -1 },
        { { { "jobId", "42" } }, -1 },
    };
    for (const auto& row : rows) {
        service.on("/job/detail", Reply::success(row.data));
        EXPECT_EQ(JobRequest::checkJobExpire("42"), row.expected) << row.data;
    }
    service.on("/job/detail", Reply::envelope(3001, kJobRequestRefusalText));
    EXPECT_EQ(JobRequest::checkJobExpire("42"), -1);
    // One traffic row per check, the final refusal included: six table rows and one more make
    // seven. Replies that can't be parsed as a time are recorded too.
    EXPECT_EQ(trafficRows().size(), std::size(rows) + 1);
}

} // namespace

// The apply flow's checks must tell a missing answer from a negative one.
TEST_F(JobRequestService, CheckTwinsGiveNothingWithoutAReadableAnswer)
{
    testing_support::useSystemClock();
    // answer is the value for a readable success and refused the one for a refusal. The two
    // remaining cases have no field, because they must give nullopt in all the checks.
    struct Check {
        const char* method;
        fnd::Value data;
        std::function<std::optional<long long>()> call;
        long long answer;
        long long refused;
    };
    // The replies are all negative ones, the hardest to tell from a failure. For the phone and
    // resume checks a refusal gives the same number as the negative answer, -1 and 0; for
    // membership they differ, 0 against -1.
    const Check checks[] = {
        { "/join/isPhoneAccount", { { "status", 0 }, { "phone", "" } },
          [] { return UserRequest::checkIsPhoneUserOutcome("7"); }, -1, -1 },
        { "/newresume/iscompleted", { { "result", 0 } }, [] { return ResumeRequest::checkResumePerfectAnswer(9001); },
          0, 0 },
        { "/travel/mClubAuth", { { "isMember", 0 } }, [] { return JobRequest::checkIsJoinQuorlAnswer("7"); }, 0, -1 },
    };
    for (const auto& check : checks) {
        // The checks share the same expectation lines, so a failure message needs the path to show
        // which one it was.
        SCOPED_TRACE(check.method);
        service.on(check.method, Reply::success(check.data));
        EXPECT_EQ(check.call(), check.answer);
        service.on(check.method, Reply::envelope(3001, "no"));
        EXPECT_EQ(check.call(), check.refused);
        service.on(check.method, Reply::raw("<html/>"));
        EXPECT_EQ(check.call(), std::nullopt);
        service.on(check.method, Reply::dropConnection());
        EXPECT_EQ(check.call(), std::nullopt);
    }
    // The plain calls keep their readings.
    EXPECT_EQ(UserRequest::CheckIsPhoneUser("7"), -1);
    // The last reply scripted on each path drops the connection, so these calls run in the case
    // where their twins give nothing. The resume check then gives 0, the same as a real "not
    // completed", which is why a caller that must know the difference needs the optional form.
    EXPECT_EQ(ResumeRequest::checkResumePerfect(9001), 0);
    EXPECT_EQ(JobRequest::checkIsJoinQuorl("7"), -1);
}
