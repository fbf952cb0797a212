#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class FitManJob;
class HotJobLectureList;
class IndustryJob;
class JobComment;
class JobDetail;
class SearchJob;

// The job-lecture forum requests. Each call is one blocking exchange on the calling thread,
// recorded as traffic whatever its outcome.
//
// Records made from a reply entry get their values on the main thread (see
// WXBaseModel::setAttributes); the list calls give an empty list on every failure, as for an
// empty page, and store no text. Their ...Outcome twins give nothing instead when the service
// could not be reached or sent no readable reply, so that a screen can tell a failure from an
// empty answer; a refusal gives what the plain call gives.
class JobForumRequest {
public:
    static constexpr const char* kCommentNumChargeNotification = "CommentNumCharge";
    static constexpr const char* kLectureCommentType = "4";
    static constexpr const char* kArticleCommentType = "26";

    // A suited job, or the heading text that ends the list.
    using FitManJobEntry = std::variant<std::shared_ptr<FitManJob>, std::string>;

    // The lecture detail: its lecture ("HOTJOB") and one page of its comments ("COMMENTLIST");
    // the empty dictionary (no lecture, no comments) after a failure.
    struct HotJobDetail {
        std::shared_ptr<JobDetail> hotJob;
        std::vector<std::shared_ptr<JobComment>> commentList;
    };

    // The first hot lecture; an empty record when the service lists none and on any failure,
    // never null. The outcome is nothing only when the service was not reached.
    static std::shared_ptr<HotJobLectureList> HotJob(long long userId);
    static std::optional<std::shared_ptr<HotJobLectureList>> hotJobOutcome(long long userId);
    // The suited jobs in reply order, then the reply's "platename" heading (left out when the
    // reply has none).
    static std::vector<FitManJobEntry> FitManJobListEndIndex(const std::string& beginIndex, const std::string& endIndex);
    static std::optional<std::vector<FitManJobEntry>> fitManJobListOutcome(const std::string& beginIndex,
                                                                           const std::string& endIndex);
    static std::vector<std::shared_ptr<IndustryJob>> HotJobIndustryList();
    static std::optional<std::vector<std::shared_ptr<IndustryJob>>> hotJobIndustryListOutcome();
    // Each lecture's `jobName` is set once more on the calling thread.
    static std::vector<std::shared_ptr<JobDetail>> HotJobListBeginIndexEndIndex(const std::string& industryJobCode,
                                                                                 const std::string& beginIndex,
                                                                                 const std::string& endIndex);
    static std::optional<std::vector<std::shared_ptr<JobDetail>>> hotJobListOutcome(const std::string& industryJobCode,
                                                                                    const std::string& beginIndex,
                                                                                    const std::string& endIndex);
    // The lecture made on the calling thread from `data`, and the comments listed beside
    // `data` in the reply body, their text, time, picture and author set once more on the
    // calling thread. The empty dictionary on any failure.
    static HotJobDetail HotJobDetailIDUserIDBeginIndexEndIndex(const std::string& jobId,
                                                                              long long userId,
                                                                              const std::string& beginIndex,
                                                                              const std::string& endIndex);
    // `praiseType` "1" praises, "2" takes the praise back. The new praise count; -1 on every
    // failure, storing no text.
    static long long praiseForLectureIdUserIDPraiseType(const std::string& lectureId, const std::string& userId,
                                                        const std::string& praiseType);
    // `type` kLectureCommentType comments on a lecture, kArticleCommentType on a company article;
    // another type sends nothing and gives false. On success posts
    // kCommentNumChargeNotification on the main thread (at once when called there, else queued
    // to the main run loop before this returns), its object a fnd::Value holding the new comment
    // count (null object when the reply has none) and its user info {"type": `type`,
    // "targetId": `lectureId`}, so that a counter changes only for its own target; then gives
    // true. A refusal stores respDesc as the session's last error text; a failure to reach the
    // service or to read its reply stores a network error text.
    static bool CommentForContentTextLectureIdUserIDPraiseType(const std::string& content,
                                                               const std::string& lectureId,
                                                               const std::string& userId, const std::string& type);
    // `type` 0 subscribes to the job lectures; any other value ends the subscription. 0 on
    // success; the negated respCode after storing respDesc as the session's last error text;
    // -1 after storing a network error text when the service could not be reached or sent no
    // readable reply.
    static long long collectJobForumType(const std::string& userId, long long type);
    // Sends "keyWord", "cityCode", "industryCode", "entTypeCode", "updateTime", "workMode",
    // "beginIndex", "endIndex", "geoCoord", "range" of the request (a missing one as the
    // empty text); the hits made on the calling thread.
    static std::vector<std::shared_ptr<SearchJob>> jobSearch(const fnd::Value& request);
};
