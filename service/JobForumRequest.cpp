/*
 * Sends the job-lecture forum requests and turns their replies into model records. Where a call
 * has an ...Outcome twin, the plain call only replaces the twin's nothing with an empty result, so
 * a change to sending or reading belongs in the twin. Records come about in two ways:
 * filledRecords hands a reply entry to the record, whose values then arrive on the main thread,
 * while copyFields sets them on the calling thread, so they can be read on return. No state is
 * kept here; a posted comment alone is announced beyond its caller, by a notification.
 */
#include "service/JobForumRequest.h"

#include "core/AppConfig.h"
#include "model/FitManJob.h"
#include "model/HotJobLectureList.h"
#include "model/IndustryJob.h"
#include "model/JobComment.h"
#include "model/JobDetail.h"
#include "model/SearchJob.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

#include <initializer_list>
#include <string_view>

namespace {

// The list `key` of `data`; nullptr when it is missing or no list.
const fnd::Value* listIn(const fnd::Value& data, std::string_view key)
{
    const fnd::Value* list = fnd::member(data, key);
    // Callers loop over the result or take its front, so another type must not get through: a text
    // under `key` gives nullptr just as a missing member does.
    return list && list->is_array() ? list : nullptr;
}

// One record per object entry of the list `key` in `data`, filled by name; the properties
// `again` are set once more on the calling thread.
template <class Record>
std::vector<std::shared_ptr<Record>> filledRecords(const fnd::Value& data, std::string_view key,
                                                   std::initializer_list<std::string_view> again = {})
{
    std::vector<std::shared_ptr<Record>> made;
    if (const fnd::Value* list = listIn(data, key)) {
        for (const auto& entry : *list) {
            // Entries that are no objects are skipped and the order of the rest is kept, so the
            // result can be shorter than the list: an object, a null and an object give two
            // records.
            if (entry.is_object())
                made.push_back(Record::create(entry, again));
        }
    }
    return made;
}

// The service could not be reached or sent nothing readable: the twins give nothing.
bool unanswered(const RequestCall::Outcome& outcome)
{
    using Kind = RequestCall::Outcome::Kind;
    // A refusal is not counted here, because the service did answer; callers handle it afterwards
    // through succeeded().
    return outcome.kind == Kind::TransportFailed || outcome.kind == Kind::Unreadable;
}

// Sorts an outcome into three results: nothing when unanswered, an empty list after a refusal, the
// records after a success. The unanswered test has to come first, since the succeeded() test after
// it would turn those failures into an empty list as well.
template <class Record>
std::optional<std::vector<std::shared_ptr<Record>>> answeredRecords(std::string_view path,
                                                                    const fnd::Value& parameters,
                                                                    std::string_view key,
                                                                    std::initializer_list<std::string_view> again = {})
{
    auto outcome = RequestCall::send(path, parameters);
    if (unanswered(outcome))
        return std::nullopt;
    if (!outcome.succeeded())
        return std::vector<std::shared_ptr<Record>> {};
    return filledRecords<Record>(outcome.data, key, again);
}

// Sets each listed property from the same-named member of `source`, on the calling thread.
void copyFields(WXBaseModel& record, const fnd::Value& source, std::initializer_list<std::string_view> keys)
{
    for (auto key : keys) {
        // A key missing from `source` leaves the property as the record was created.
        if (const fnd::Value* value = fnd::member(source, key))
            record.setValueForKey(key, *value);
    }
}

// RequestCall::send, keeping the whole reply: the lecture detail reads a list beside `data`.
JudgedReply sendKeepingReply(std::string_view path, const fnd::Value& parameters)
{
    auto body = RequestEnvelope::body(path, RequestEnvelope::encipheredParameter(parameters));
    auto protocol = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), std::move(body));
    // The error and the response text are read only after the blocking post has returned. Traffic
    // is recorded before the reply is judged, so a failed exchange is recorded too.
    protocol->syncPost();
    protocol->recordTraffic();
    // `body` was moved into the protocol above, so the method is read back from the protocol's own
    // copy of the request.
    return judgeReply(protocol->error().has_value(), protocol->responseText(),
                      RequestEnvelope::methodOf(protocol->mobileReqBody()));
}

// A comment succeeds with true; every failure gives false.
const RequestCall::StatusRow kCommentRow { .success = RequestCall::fixed(1), .refused = 0, .unreadable = 0,
                                           .transport = 0 };

} // namespace

std::shared_ptr<HotJobLectureList> JobForumRequest::HotJob(long long userId)
{
    // value_or evaluates its argument in every case, so a spare empty record is made even when the
    // outcome holds one.
    return hotJobOutcome(userId).value_or(HotJobLectureList::create());
}

std::optional<std::shared_ptr<HotJobLectureList>> JobForumRequest::hotJobOutcome(long long userId)
{
    auto outcome = RequestCall::send("/jobLecture/hotList", { { "userId", std::to_string(userId) } });
    if (unanswered(outcome))
        return std::nullopt;
    if (!outcome.succeeded())
        return HotJobLectureList::create();
    const fnd::Value* list = listIn(outcome.data, "hotJobLectureList");
    // front() below needs a non-empty list. When several lectures are listed, only the first is
    // used.
    if (!list || list->empty())
        return HotJobLectureList::create();
    return HotJobLectureList::create(list->front());
}

std::vector<JobForumRequest::FitManJobEntry> JobForumRequest::FitManJobListEndIndex(const std::string& beginIndex,
                                                                                     const std::string& endIndex)
{
    return fitManJobListOutcome(beginIndex, endIndex).value_or(std::vector<FitManJobEntry> {});
}

std::optional<std::vector<JobForumRequest::FitManJobEntry>>
JobForumRequest::fitManJobListOutcome(const std::string& beginIndex, const std::string& endIndex)
{
    auto outcome = RequestCall::send("/jobLecture/manJobList", { { "beginIndex", beginIndex }, { "endIndex", endIndex } });
    if (unanswered(outcome))
        return std::nullopt;
    std::vector<FitManJobEntry> entries;
    if (!outcome.succeeded())
        return entries;
    // The temporary vector lives until the loop ends and nobody else uses it, so its pointers can
    // be moved into the entries.
    for (auto& job : filledRecords<FitManJob>(outcome.data, "manjobList"))
        entries.emplace_back(std::move(job));
    // The heading goes in last and does not depend on the jobs: two jobs and a heading give three
    // entries, and no jobs with a heading still give one. A caller that counts jobs or pages by
    // size must therefore check which alternative an entry holds.
    const fnd::Value* heading = fnd::member(outcome.data, "platename");
    // A numeric heading is turned into text; a value of another type, such as an object, is left
    // out.
    if (heading && (heading->is_string() || heading->is_number()))
        entries.emplace_back(fnd::stringValue(*heading));
    return entries;
}

std::vector<std::shared_ptr<IndustryJob>> JobForumRequest::HotJobIndustryList()
{
    return hotJobIndustryListOutcome().value_or(std::vector<std::shared_ptr<IndustryJob>> {});
}

std::optional<std::vector<std::shared_ptr<IndustryJob>>> JobForumRequest::hotJobIndustryListOutcome()
{
    return answeredRecords<IndustryJob>("/jobLecture/industryList", fnd::Value::object(), "industryJobList");
}

std::vector<std::shared_ptr<JobDetail>> JobForumRequest::HotJobListBeginIndexEndIndex(const std::string& industryJobCode,
                                                                                      const std::string& beginIndex,
                                                                                      const std::string& endIndex)
{
    return hotJobListOutcome(industryJobCode, beginIndex, endIndex).value_or(std::vector<std::shared_ptr<JobDetail>> {});
}

std::optional<std::vector<std::shared_ptr<JobDetail>>> JobForumRequest::hotJobListOutcome(
    const std::string& industryJobCode, const std::string& beginIndex, const std::string& endIndex)
{
    // The list key is the same as in hotJobIndustryListOutcome, but here the entries are read as
    // JobDetail records. The path and the record type must be changed together.
    return answeredRecords<JobDetail>(
        "/jobLecture/industryJobList",
        { { "industryJobCode", industryJobCode }, { "beginIndex", beginIndex }, { "endIndex", endIndex } },
        "industryJobList", { "jobName" });
}

JobForumRequest::HotJobDetail JobForumRequest::HotJobDetailIDUserIDBeginIndexEndIndex(
    const std::string& jobId, long long userId, const std::string& beginIndex, const std::string& endIndex)
{
    // RequestCall::send would hand back only the outcome, and the comments are not in its `data`,
    // hence sendKeepingReply. The lecture type is fixed and equals kLectureCommentType.
    auto judged = sendKeepingReply("/jobLecture/hotJobDetail", { { "jobId", jobId },
                                                                 { "userId", std::to_string(userId) },
                                                                 { "beginIndex", beginIndex },
                                                                 { "endIndex", endIndex },
                                                                 { "lectureType", "4" } });
    // Starts with a null `hotJob` and no comments, and is returned like that after a failure; a
    // caller must test `hotJob` before using it.
    HotJobDetail detail;
    if (!judged.succeeded())
        return detail;
    // Created empty and then filled by copyFields, so that the lecture's values are in place when
    // this method returns, without waiting for the main thread.
    detail.hotJob = JobDetail::create();
    copyFields(*detail.hotJob, judged.data,
               { "jobDesc", "commentNum", "isPraise", "jobId", "jobName", "jobTags", "praiseNum" });
    // The comments lie in the reply body beside `data`, not inside it.
    if (const fnd::Value* body = fnd::member(judged.reply, "mobileRespBody"))
        detail.commentList = filledRecords<JobComment>(
            *body, "commentList", { "commContent", "commentTime", "headImage", "userId", "userName" });
    return detail;
}

long long JobForumRequest::praiseForLectureIdUserIDPraiseType(const std::string& lectureId, const std::string& userId,
                                                             const std::string& praiseType)
{
    // Only the success column is given here: a reply with a praiseNum of 12 returns 12. The
    // columns left out keep the row's defaults, which supply the result for failures.
    return RequestCall::value("/jobLecture/praise",
                              { { "lectureId", lectureId }, { "userId", userId }, { "praiseType", praiseType } },
                              { .success = RequestCall::int32Field("praiseNum") });
}

bool JobForumRequest::CommentForContentTextLectureIdUserIDPraiseType(const std::string& content,
                                                                     const std::string& lectureId,
                                                                     const std::string& userId, const std::string& type)
{
    // Declared before the branches because the reply is needed twice later: for the status and for
    // the new comment count.
    RequestCall::Outcome outcome;
    if (type == kLectureCommentType) {
        outcome = RequestCall::send("/jobLecture/addComment", { { "lectureId", lectureId },
                                                                { "commContent", content },
                                                                { "userId", userId },
                                                                { "lectureType", type } });
    } else if (type == kArticleCommentType) {
        // The same argument carries an article's id in this branch, so it is sent under
        // "articleId", and the type under "articleType".
        outcome = RequestCall::send("/ent/articleComment", { { "articleId", lectureId },
                                                             { "commContent", content },
                                                             { "userId", userId },
                                                             { "articleType", type } });
    } else {
        // Leaves before any exchange, so no traffic is recorded, no error text is stored and no
        // notification is posted.
        return false;
    }
    // kCommentRow gives 1 for a success and 0 for every failure, so nothing is announced unless
    // the comment was accepted. Going through status() instead of asking succeeded() is what
    // stores the error text for the session.
    if (RequestCall::status(outcome, kCommentRow) != 1)
        return false;
    // The pointer type is erased for the notification; an observer has to cast it back to
    // fnd::Value, and to test for null first.
    std::shared_ptr<void> count;
    if (const fnd::Value* commentNum = fnd::member(outcome.data, "commentNum"))
        count = std::make_shared<fnd::Value>(*commentNum);
    // Off the main thread the queued block takes its own copy of this notification, because this
    // method may have returned before the main loop runs the block.
    fnd::Notification changed { kCommentNumChargeNotification, std::move(count),
                                fnd::Value { { "type", type }, { "targetId", lectureId } } };
    // Counters are views: they hear of the change on the main thread, before the caller's own
    // result reaches it.
    if (fnd::isMainThread())
        fnd::NotificationCenter::defaultCenter().post(changed);
    else
        fnd::DispatchQueue::main().async([changed] { fnd::NotificationCenter::defaultCenter().post(changed); });
    return true;
}

long long JobForumRequest::collectJobForumType(const std::string& userId, long long type)
{
    return RequestCall::status(type == 0 ? "/like/subJobLecture" : "/like/unsubJobLecture", { { "userId", userId } });
}

std::vector<std::shared_ptr<SearchJob>> JobForumRequest::jobSearch(const fnd::Value& request)
{
    std::vector<std::shared_ptr<SearchJob>> jobs;
    auto outcome = RequestCall::send(
        "/job/search", RequestCall::pick(request, { "keyWord", "cityCode", "industryCode", "entTypeCode", "updateTime",
                                                    "workMode", "beginIndex", "endIndex", "geoCoord", "range" }));
    // This search has no ...Outcome twin: an empty list stands for no hits, a refusal and a failed
    // exchange alike.
    if (!outcome.succeeded())
        return jobs;
    if (const fnd::Value* list = listIn(outcome.data, "jobList")) {
        for (const auto& entry : *list) {
            if (!entry.is_object())
                continue;
            // Built with copyFields and not through filledRecords, so that the caller can read
            // every copied value as soon as the list is returned.
            auto job = SearchJob::create();
            copyFields(*job, entry,
                       { "jobId", "jobName", "entName", "address", "updateTime", "maxSalary", "minSalary", "type" });
            jobs.push_back(std::move(job));
        }
    }
    return jobs;
}
