#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

// The job and favourite requests: search, postings and their per-user state, applying, the
// travel club, favourites, praise, subscriptions and read marks. Each call is one blocking
// exchange on the calling thread, recorded as traffic whatever its outcome.
//
// Status calls give 0 on success and a negative value on failure: the negated respCode after
// storing respDesc as the session's last error text, or -1 after storing a network error text
// when the service could not be reached or sent no readable reply. Flag calls give 1 on
// success and store no text. Record calls give `data` or nothing and store no text.
class JobRequest {
public:
    // Sends "keyWord", "cityCode", "industryCode", "entTypeCode", "entScale", "updateTime",
    // "beginIndex", "endIndex" of the request (a missing one as the empty text). The hits are
    // under "jobList" of the result.
    static std::optional<fnd::Value> jobSearch(const fnd::Value& request);
    static std::optional<fnd::Value> getJobDetails(const std::string& jobId);
    // "collectFlag" and "applyFlag" of the result. A signed-out user (no id) asks as "".
    static std::optional<fnd::Value> jobStatusFromUser(long long jobId, const std::optional<std::string>& userId);
    // Read marks whose answer no screen reads: 0 on success, -1 on every failure, no text.
    // The user id is not sent.
    static long long setJobUsefulUserId(long long jobId, long long userId);
    static long long applyJobLogFromUserWithType(long long jobId, long long userId, long long applyType);
    static long long applyJobFromUserAndResuID(long long jobId, long long userId, const std::string& resumeId);
    // data.isMember (1 for a club member, 0 for anyone else); -1 on every failure, so that a
    // failure never reads as an answer. A refusal stores its text.
    static long long checkIsJoinQuorl(const std::string& userId);
    // The same answer; nothing (and no stored text) when the service could not be reached or
    // sent no readable reply.
    static std::optional<long long> checkIsJoinQuorlAnswer(const std::string& userId);
    static long long joinQuorlIDcard(const std::string& userId, const std::string& idCard);
    static long long collectJobFromUser(const std::string& jobId, const std::string& userId);
    static long long collectCampusTalkFromUser(const std::string& campusId, const std::string& userId);
    static long long articleCollectFromUser(const std::string& articleId, const std::string& userId);
    // `type` is the kind of favourite: "0" a job posting, "2" a career talk, "3" a job fair,
    // "9" a travel job.
    static long long collectCancelFromUserToType(const std::string& itemId, const std::string& userId,
                                                 const std::string& type);
    // 1 on success, 0 on every failure.
    static long long collectTJobUserId(const std::string& jobId, const std::string& userId);
    static long long setTJobUsefulTypeUserId(const std::string& targetId, const std::string& type,
                                             const std::string& userId);
    // 1 on success, 0 on a refusal, -1 when the service could not be reached or sent no
    // readable reply.
    static long long BookEntUserID(const std::string& entId, const std::string& userId);
    static long long BookEntCancelUserID(const std::string& entId, const std::string& userId);
    // The first argument is not sent.
    static long long BookChannelUserIDType(const std::string& entId, const std::string& userId,
                                           const std::string& type);
    static long long BookChannelCancelUserIDType(const std::string& entId, const std::string& userId,
                                                 const std::string& type);
    // Read marks: a failure has no effect and is not reported.
    static void setMsgReadedType(const std::string& userId, const std::string& type);
    static void setMsgReadedUserIDTypeSubType(const std::string& entId, const std::string& userId,
                                              const std::string& type, const std::string& subType);
    static void setMessageReaded(const std::string& messageId);
    // 0 while the posting's "expireTime" ("yyyy-MM-dd HH:mm:ss", device time zone) lies ahead;
    // -1 once it has come, when it is no full date and time, or when the posting cannot be had.
    static long long checkJobExpire(const std::string& jobId);
};
