// Job lectures: the hot lecture, the lectures of an industry, each lecture's own detail and
// comments, and the praise and the subscription kept per account.
#include "tools/sample-service/CatalogueContext.h"

#include <algorithm>

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

// Both names are keys in an account's kept state: the first holds a list of lecture ids, the
// second a single true or false.
constexpr std::string_view kPraises = "lecturePraises";
constexpr std::string_view kSubscribed = "lecturesSubscribed";

// The catalogue's own number is the base, and each account whose kept state lists the lecture adds
// one. With "praiseNum" at "12" and two such accounts the result is 14. The base is never written
// back, so withdrawing a praise lowers the result by itself.
long long praiseCount(CatalogueContext& context, const fnd::Value& lecture)
{
    const auto id = textOf(lecture, "jobId");
    long long count = fnd::intValue(fnd::Value(textOf(lecture, "praiseNum")));
    context.keptState().withEach([&](const std::string&, fnd::Value& state) {
        count += keptHas(state, kPraises, id) ? 1 : 0;
        return false;
    });
    return count;
}

// A lecture whose "comments" member is absent or is no array counts as having none.
std::size_t commentCount(const fnd::Value& lecture)
{
    const fnd::Value* comments = fnd::member(lecture, "comments");
    return comments && comments->is_array() ? comments->size() : 0;
}

// Looks at the current account's state alone, whereas praiseCount goes through every account.
bool praised(CatalogueContext& context, const std::string& id)
{
    return context.withState([&](const fnd::Value& state) { return keptHas(state, kPraises, id); });
}

Reply hotLecture(CatalogueContext& context)
{
    fnd::Value list = fnd::Value::array();
    for (const auto& lecture : context.items("lectures")) {
        // A lecture without a "hot" member counts as not hot and is left out.
        if (!fnd::boolValue(lecture.value("hot", fnd::Value(false))))
            continue;
        const auto id = textOf(lecture, "jobId");
        // The catalogue's "jobId" goes out as "lectureId", the name under which commentSent and
        // praiseLecture expect it back. LectureComments also finds each row by this "lectureId"
        // and raises its "commentNum", so both names must stay as they are. Numbers and flags are
        // sent as text.
        list.push_back({ { "lectureId", id }, { "lectureName", textOf(lecture, "jobName") }, { "lectureDesc", textOf(lecture, "jobDesc") },
                         { "commentNum", std::to_string(commentCount(lecture)) }, { "praiseNum", std::to_string(praiseCount(context, lecture)) },
                         { "isPraise", praised(context, id) ? "1" : "0" } });
    }
    return CatalogueContext::ok({ { "hotJobLectureList", std::move(list) } });
}

// "-1" (or nothing) is every industry.
Reply industryLectures(CatalogueContext& context)
{
    const auto code = context.param("industryJobCode");
    fnd::Value list = fnd::Value::array();
    for (const auto& lecture : context.items("lectures")) {
        const auto industry = textOf(lecture, "industryCode");
        // A lecture with no industry code is left out even when every industry is asked for, so
        // "-1" gives all lectures that have a code.
        if (!industry.empty() && (code.empty() || code == "-1" || code == industry))
            list.push_back(projected(lecture, { { "jobId", "jobId" }, { "jobName", "jobName" } }));
    }
    return CatalogueContext::ok({ { "industryJobList", std::move(list) } });
}

Reply lectureDetail(CatalogueContext& context)
{
    const auto id = context.param("jobId");
    const auto lecture = context.find("lectures", "jobId", id);
    if (lecture.is_null())
        return CatalogueContext::notFound("职位讲堂", id);
    auto data = projected(lecture, { { "jobId", "jobId" }, { "jobName", "jobName" }, { "jobDesc", "jobDesc" }, { "jobTags", "jobTags" } });
    // The counts are worked out afresh and set after the projection, since the praise depends on
    // the accounts' states and the comment count on the list's length.
    data["commentNum"] = std::to_string(commentCount(lecture));
    data["praiseNum"] = std::to_string(praiseCount(context, lecture));
    data["isPraise"] = praised(context, id) ? "1" : "0";
    Reply reply = CatalogueContext::ok(std::move(data));
    const fnd::Value* comments = fnd::member(lecture, "comments");
    // The comment list goes beside the data, not into it: LectureComments::apply looks for
    // "commentList" at the top level of the body.
    reply.beside = { { "commentList", comments && comments->is_array() ? *comments : fnd::Value::array() } };
    return reply;
}

// The count answers the run's first comment; the comments of the run are added on top.
Reply commentSent(CatalogueContext& context)
{
    const auto id = context.param("lectureId");
    const auto lecture = context.find("lectures", "jobId", id);
    if (lecture.is_null())
        return CatalogueContext::notFound("职位讲堂", id);
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    // Nothing is stored here. The 1 stands for the comment just sent, and LectureComments::apply
    // adds one less than the number it holds for the lecture. With three comments in the catalogue
    // the first reply says 4, and the second says 4 + (2 - 1) = 5.
    return CatalogueContext::ok({ { "commentNum", std::to_string(commentCount(lecture) + 1) } });
}

// Type "1" praises, "2" withdraws the praise.
Reply praiseLecture(CatalogueContext& context)
{
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    const auto id = context.param("lectureId");
    const auto lecture = context.find("lectures", "jobId", id);
    if (lecture.is_null())
        return CatalogueContext::notFound("职位讲堂", id);
    // Only "2" withdraws; a missing or different type counts as praise.
    const bool on = context.param("praiseType") != "2";
    // The state changes before the count is taken, so the reply already includes this request.
    // From a base of "12" with no other praise, praising answers "13" and withdrawing answers "12"
    // again.
    context.withState([&](fnd::Value& state) { keep(state, kPraises, id, on); });
    return CatalogueContext::ok({ { "praiseNum", std::to_string(praiseCount(context, lecture)) } });
}

// The lecture hall's subscription, one per account.
AnswerFunction lectureSubscribe(bool on)
{
    // The flag is captured by value because the returned function is called after lectureSubscribe
    // has ended.
    return [on](CatalogueContext& context) {
        if (!context.signedIn())
            return CatalogueContext::signInFirst();
        context.withState([&](fnd::Value& state) { state[std::string(kSubscribed)] = on; });
        return CatalogueContext::ok();
    };
}

Reply subscription(CatalogueContext& context)
{
    // An account that never subscribed has no such member, which reads as false and answers "0".
    const bool on = context.withState([](const fnd::Value& state) { return fnd::boolValue(state.value(kSubscribed, fnd::Value(false))); });
    return CatalogueContext::ok({ { "status", on ? "1" : "0" } });
}

} // namespace

// LectureComments.cpp repeats the paths of the hall's list, the detail and the sent comment as
// constants. A path changed here must change there too, or the run's comments no longer reach its
// replies.
AnswerRows lectureAnswerRows()
{
    return {
        { "/jobLecture/hotList", "lectures", hotLecture },
        { "/jobLecture/industryJobList", "lectures", industryLectures },
        { "/jobLecture/hotJobDetail", "lectures", lectureDetail },
        { "/jobLecture/addComment", "lectures", commentSent },
        { "/jobLecture/praise", "lectures", praiseLecture },
        { "/like/subJobLecture", "lectures", lectureSubscribe(true) },
        { "/like/unsubJobLecture", "lectures", lectureSubscribe(false) },
        { "/like/subJoblectureStatus", "lectures", subscription },
    };
}

} // namespace sample
