/*
 * Keeps the comments sent during a run in memory, grouped by lecture id, and lays them over reply
 * bodies that were built without them. One step stores a comment when it is sent; the other takes
 * a finished body and, depending on the request's method, raises its counts or puts the kept
 * comments in front of its list. Storing has to come before the overlay for the same request, or
 * the sender's reply misses the comment just sent. One mutex guards the map in both steps.
 */
#include "tools/sample-service/LectureComments.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"

namespace sample {

namespace {

constexpr std::string_view kAddComment = "/jobLecture/addComment";
constexpr std::string_view kLectureDetail = "/jobLecture/hotJobDetail";
constexpr std::string_view kHall = "/jobLecture/hotList";

// A missing member reads as an empty string, so callers need no check of their own.
std::string commentField(const fnd::Value& parameter, std::string_view key)
{
    const fnd::Value* value = fnd::member(parameter, key);
    return value ? fnd::stringValue(*value) : std::string();
}

// A count kept as the file gives it (text or number), raised by `more`.
void raiseCount(fnd::Value& data, long long more)
{
    // With nothing to add, the count keeps its original type, and an absent one is not created.
    if (!data.is_object() || more == 0)
        return;
    const fnd::Value* count = fnd::member(data, "commentNum");
    // The result is text whatever the type was before: "7" or 7 raised by 2 becomes "9", and a
    // missing count becomes "2".
    data["commentNum"] = std::to_string((count ? fnd::intValue(*count) : 0) + more);
}

} // namespace

// The reply is not looked at here, so the caller must pass on only requests that were accepted.
void LectureComments::note(std::string_view method, const fnd::Value& parameter, const NameOf& nameOf)
{
    if (method != kAddComment)
        return;
    const auto userId = commentField(parameter, "userId");
    // The callback runs before the lock is taken, so whatever it does cannot hold up or re-enter
    // this object's mutex.
    auto writer = nameOf(userId);
    fnd::Value comment { { "userId", userId },
                         { "userName", writer.empty() ? "用户" + userId : writer },
                         { "commContent", commentField(parameter, "commContent") },
                         { "commentTime", fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").stringFromDate(fnd::Date::now()) },
                         { "headImage", "" } };
    std::lock_guard lock(mutex_);
    // New comments go to the end, so each list runs from oldest to newest; apply relies on that
    // order.
    comments_[commentField(parameter, "lectureId")].push_back(std::move(comment));
}

fnd::Value LectureComments::withHallCounts(fnd::Value body) const
{
    if (!body.is_object() || !body["data"].is_object())
        return body;
    auto& lectures = body["data"]["hotJobLectureList"];
    if (!lectures.is_array())
        return body;
    std::lock_guard lock(mutex_);
    for (auto& lecture : lectures) {
        // A lookup with find adds no empty entry for a lecture without comments, which this const
        // method could not do anyway.
        const auto found = comments_.find(commentField(lecture, "lectureId"));
        if (found != comments_.end())
            raiseCount(lecture, static_cast<long long>(found->second.size()));
    }
    return body;
}

fnd::Value LectureComments::apply(std::string_view method, const fnd::Value& parameter, fnd::Value body) const
{
    if (method == kHall)
        return withHallCounts(std::move(body));
    if (method != kAddComment && method != kLectureDetail)
        return body;
    // One file answers for every lecture: the detail is of the lecture asked for, so that a
    // comment sent from it goes to that lecture.
    if (method == kLectureDetail && body.is_object() && body["data"].is_object())
        body["data"]["jobId"] = commentField(parameter, "jobId");
    // The comments are copied out under the lock, so the body can be rebuilt after it is released
    // while other requests add more.
    std::vector<fnd::Value> added;
    {
        std::lock_guard lock(mutex_);
        // The two requests name the lecture differently: a sent comment by "lectureId", the detail
        // by "jobId".
        const auto found = comments_.find(commentField(parameter, method == kAddComment ? "lectureId" : "jobId"));
        if (found != comments_.end())
            added = found->second;
    }
    if (added.empty() || !body.is_object())
        return body;
    if (method == kAddComment) {
        // The file's count is the answer to the run's first comment.
        raiseCount(body["data"], static_cast<long long>(added.size()) - 1);
        return body;
    }
    // Here every kept comment is new to the body's count: 5 with two kept comments becomes "7".
    raiseCount(body["data"], static_cast<long long>(added.size()));
    fnd::Value comments = fnd::Value::array();
    // Walking backwards puts the newest first. Kept comments A then B, with X and Y already
    // listed, give B, A, X, Y.
    for (auto newest = added.rbegin(); newest != added.rend(); ++newest)
        comments.push_back(*newest);
    if (const fnd::Value* listed = fnd::member(body, "commentList"); listed && listed->is_array()) {
        for (const auto& comment : *listed)
            comments.push_back(comment);
    }
    body["commentList"] = std::move(comments);
    return body;
}

} // namespace sample
