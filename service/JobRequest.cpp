/*
 * Turns job, favourite, praise, subscription and read-mark actions into RequestCall exchanges. The
 * RequestCall function and the row chosen decide what the returned number means: a plain status
 * gives 0 for success, while the travel and subscription rows give 1. Moving a method to another
 * row therefore changes what its callers must compare with. The read-mark calls return nothing,
 * and the expiry check reuses the detail call and judges its reply against the clock.
 */
#include "service/JobRequest.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"
#include "service/RequestCall.h"

namespace {

using ValueRow = RequestCall::ValueRow;

// Marks whose answer nobody reads; still, a failure is never reported as success.
const ValueRow kMarkRow { .success = RequestCall::fixed(0) };
// The travel-job favourite and praise: 1 or 0, as the travel screen reads them.
const ValueRow kTravelRow { .success = RequestCall::fixed(1), .refused = 0, .unreadable = 0, .transport = 0 };
// The subscriptions: the screens compare with 1.
const ValueRow kBookRow { .success = RequestCall::fixed(1), .refused = 0 };

// Length of a text in the form "yyyy-MM-dd": 4 + 1 + 2 + 1 + 2 = 10. checkJobExpire uses it to
// recognise an expiry without a time of day.
constexpr std::size_t kDateOnlyLength = 10;

} // namespace

std::optional<fnd::Value> JobRequest::jobSearch(const fnd::Value& request)
{
    // Uses the same path as JobForumRequest::jobSearch, but sends "entScale" where that one sends
    // "workMode", "geoCoord" and "range", and returns the raw data instead of records.
    return RequestCall::record("/job/search",
                               RequestCall::pick(request, { "keyWord", "cityCode", "industryCode", "entTypeCode",
                                                            "entScale", "updateTime", "beginIndex", "endIndex" }));
}

std::optional<fnd::Value> JobRequest::getJobDetails(const std::string& jobId)
{
    return RequestCall::record("/job/detail", { { "jobId", jobId } });
}

std::optional<fnd::Value> JobRequest::jobStatusFromUser(long long jobId, const std::optional<std::string>& userId)
{
    // A missing user id is sent as the empty text, so the key is present in each request.
    return RequestCall::record("/job/iscollect",
                               { { "jobId", std::to_string(jobId) }, { "userId", userId.value_or("") } });
}

long long JobRequest::setJobUsefulUserId(long long jobId, long long)
{
    return RequestCall::value("/job/mark", { { "jobId", std::to_string(jobId) } }, kMarkRow);
}

long long JobRequest::applyJobLogFromUserWithType(long long jobId, long long userId, long long applyType)
{
    return RequestCall::value("/job/apply/log",
                              { { "jobId", std::to_string(jobId) },
                                { "userId", std::to_string(userId) },
                                { "applyType", std::to_string(applyType) } },
                              kMarkRow);
}

long long JobRequest::applyJobFromUserAndResuID(long long jobId, long long userId, const std::string& resumeId)
{
    return RequestCall::status(
        "/newresume/applyjob",
        { { "jobId", std::to_string(jobId) }, { "userId", std::to_string(userId) }, { "resumeId", resumeId } });
}

namespace {

// A success returns the reply's own isMember number, so an isMember of 1 gives 1; a refusal gives
// -1. Both membership checks share this row, which keeps their numbers the same.
const RequestCall::StatusRow kClubRow { .success = RequestCall::int64Field("isMember"), .refused = -1 };

} // namespace

long long JobRequest::checkIsJoinQuorl(const std::string& userId)
{
    return RequestCall::status("/travel/mClubAuth", { { "userId", userId } }, kClubRow);
}

std::optional<long long> JobRequest::checkIsJoinQuorlAnswer(const std::string& userId)
{
    // Same path and row as checkIsJoinQuorl; the optional adds an empty state that the plain
    // number has no room for.
    return RequestCall::answeredStatus(RequestCall::send("/travel/mClubAuth", { { "userId", userId } }), kClubRow);
}

long long JobRequest::joinQuorlIDcard(const std::string& userId, const std::string& idCard)
{
    return RequestCall::status("/travel/mClubJoin", { { "userId", userId }, { "idCard", idCard } });
}

long long JobRequest::collectJobFromUser(const std::string& jobId, const std::string& userId)
{
    return RequestCall::status("/job/collect", { { "jobId", jobId }, { "userId", userId } });
}

long long JobRequest::collectCampusTalkFromUser(const std::string& campusId, const std::string& userId)
{
    return RequestCall::status("/campusTalk/collect", { { "campusId", campusId }, { "userId", userId } });
}

long long JobRequest::articleCollectFromUser(const std::string& articleId, const std::string& userId)
{
    return RequestCall::status("/ent/articleCollect", { { "articleId", articleId }, { "userId", userId } });
}

long long JobRequest::collectCancelFromUserToType(const std::string& itemId, const std::string& userId,
                                                  const std::string& type)
{
    // The path has to stay spelled as it is, since another spelling would name another path. The
    // item's id is sent as "jobId" whatever `type` says; "jobType" tells the kinds apart.
    return RequestCall::status("/partTime/cancle", { { "jobId", itemId }, { "userId", userId }, { "jobType", type } });
}

long long JobRequest::collectTJobUserId(const std::string& jobId, const std::string& userId)
{
    // Here 1 means done and 0 means failed, the reverse of collectJobFromUser, where 0 is the
    // success. The two results cannot share one test.
    return RequestCall::value("/travel/collect", { { "jobId", jobId }, { "userId", userId } }, kTravelRow);
}

long long JobRequest::setTJobUsefulTypeUserId(const std::string& targetId, const std::string& type,
                                              const std::string& userId)
{
    return RequestCall::value("/ent/articlePraise", { { "targetId", targetId }, { "type", type }, { "userId", userId } },
                              kTravelRow);
}

long long JobRequest::BookEntUserID(const std::string& entId, const std::string& userId)
{
    // kBookRow gives 1 for a success and 0 for a refusal; its other failures keep the row's
    // defaults. Comparing with 1 is thus the right test, not comparing with 0.
    return RequestCall::value("/like/subEnt", { { "entId", entId }, { "userId", userId } }, kBookRow);
}

long long JobRequest::BookEntCancelUserID(const std::string& entId, const std::string& userId)
{
    return RequestCall::value("/like/unsubEnt", { { "entId", entId }, { "userId", userId } }, kBookRow);
}

long long JobRequest::BookChannelUserIDType(const std::string&, const std::string& userId, const std::string& type)
{
    return RequestCall::value("/column/sub", { { "userId", userId }, { "type", type } }, kBookRow);
}

long long JobRequest::BookChannelCancelUserIDType(const std::string& entId, const std::string& userId,
                                                  const std::string& type)
{
    // Unlike BookChannelUserIDType, this request carries the "entId" as well.
    return RequestCall::value("/column/unsub", { { "entId", entId }, { "userId", userId }, { "type", type } },
                              kBookRow);
}

void JobRequest::setMsgReadedType(const std::string& userId, const std::string& type)
{
    // The outcome is dropped, so a caller cannot learn whether the mark was accepted, though it
    // still waits for the exchange to end.
    RequestCall::send("/like/msgSetReaded", { { "userId", userId }, { "type", type } });
}

void JobRequest::setMsgReadedUserIDTypeSubType(const std::string& entId, const std::string& userId,
                                               const std::string& type, const std::string& subType)
{
    // Same path as setMsgReadedType, with "entId" and "subType" added to the parameters.
    RequestCall::send("/like/msgSetReaded",
                      { { "entId", entId }, { "userId", userId }, { "type", type }, { "subType", subType } });
}

void JobRequest::setMessageReaded(const std::string& messageId)
{
    RequestCall::send("/user/msgReaded", { { "id", messageId } });
}

long long JobRequest::checkJobExpire(const std::string& jobId)
{
    auto posting = getJobDetails(jobId);
    // Each doubt counts as expired here: no detail, no expiry text or an unreadable one gives -1.
    // JobFairRequest's check differs, giving 0 when the start day is missing or unreadable.
    if (!posting)
        return -1;
    const fnd::Value* expireTime = fnd::member(*posting, "expireTime");
    if (!expireTime || !expireTime->is_string())
        return -1;
    const auto& text = expireTime->get_ref<const std::string&>();
    // A bare date has 10 units and stops here with -1, even when that day is still ahead; a full
    // "yyyy-MM-dd HH:mm:ss" text has 19 and goes on to be parsed.
    if (fnd::utf16Length(text) <= kDateOnlyLength)
        return -1;
    auto expiry = fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").dateFromString(text);
    if (!expiry)
        return -1;
    // The comparison is strict: with an expiry of 18:00:00 the result is 0 a second earlier and -1
    // at exactly 18:00:00.
    return *expiry > fnd::Date::now() ? 0 : -1;
}
