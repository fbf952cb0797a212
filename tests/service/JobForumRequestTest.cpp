/*
 * Drives JobForumRequest's calls against a loopback service with scripted replies, and checks what
 * they return, send and announce. Most calls are table rows: jobForumRequestCases builds them, the
 * suite pairs them with the outcomes from allOutcomes, and runRow plays a pair on the fixture's
 * service. Records are first turned into fnd::Value, so one comparison covers both the fields that
 * are set and those that are absent. The single tests after the table cover what a row doesn't
 * express, such as lists of the wrong type, calls from a worker thread and the comment
 * notification. A reply has to be scripted with service.on before the call it answers, and
 * scripting the same path again replaces it.
 */
#include "model/FitManJob.h"
#include "model/HotJobLectureList.h"
#include "model/IndustryJob.h"
#include "model/JobComment.h"
#include "model/JobDetail.h"
#include "model/SearchJob.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "service/JobForumRequest.h"
#include "tests/service/RequestTable.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace request_table;
using JobForumRequestService = RequestService;

using loopback::Reply;

// Carried by the scripted refusals; the comment test expects to read exactly this text back from
// the session's errMsg.
constexpr const char* kJobForumRequestRefusalText = "内容含有敏感词";

// Keeps the order of the mixed list, which the tests rely on to see that the heading comes last. A
// job with jobId "1" followed by the heading "X" becomes [{"jobId": "1"}, "X"].
fnd::Value entriesValue(const std::vector<JobForumRequest::FitManJobEntry>& entries)
{
    // Made an array up front, so that no entries compare equal to kEmptyList; a default Value
    // would be null, which the twin rows reserve for a missing answer.
    fnd::Value list = fnd::Value::array();
    for (const auto& entry : entries) {
        // get_if gives a null pointer for an entry that isn't a string. What is left must be a
        // job, since std::get throws for any other alternative.
        if (const auto* heading = std::get_if<std::string>(&entry))
            list.push_back(*heading);
        else
            list.push_back(recordValue(std::get<std::shared_ptr<FitManJob>>(entry)));
    }
    return list;
}

// The detail as the detail screen reads it: the empty dictionary when there is none.
fnd::Value detailValue(const JobForumRequest::HotJobDetail& detail)
{
    // Both parts have to be missing. A lecture without comments still gives both keys, with an
    // empty COMMENTLIST, and comments without a lecture aren't dropped either.
    if (!detail.hotJob && detail.commentList.empty())
        return fnd::Value::object();
    return { { "HOTJOB", recordValue(detail.hotJob) }, { "COMMENTLIST", recordListValue(detail.commentList) } };
}

// Row for a call that posts a comment: true when the reply is a success, false for a refusal, an
// unreadable reply and no connection alike. The success reply carries a commentNum, as the two
// comment paths do in the notification tests below.
Case comment(std::string name, std::string method, fnd::Value parameter, std::function<fnd::Value()> call)
{
    return { .name = std::move(name), .method = std::move(method), .parameter = std::move(parameter),
             .data = { { "commentNum", "12" } }, .call = std::move(call), .success = true, .refused = false,
             .unreadable = false, .offline = false, .storesText = true };
}

// The failure-telling twin of a list call's row: nothing (null) when the service could not be
// reached or sent no readable reply, the plain call's value on a refusal.
Case twin(Case plain, std::function<fnd::Value()> call)
{
    // The row comes in by value, so the caller's plain row stays as it was. The suffix tells the
    // two apart in the table, as in HotJob and HotJobOutcome, while path, parameters, reply and
    // the success and refusal values stay shared.
    plain.name += "Outcome";
    plain.call = std::move(call);
    plain.unreadable = kNone;
    plain.offline = kNone;
    return plain;
}

// Keeps "no answer" apart from "an empty answer": nullopt becomes null, while an optional holding
// an empty list is converted and becomes []. The converter isn't called without a value, so it
// needs no check of its own.
template <class T, class Convert>
fnd::Value answered(const std::optional<T>& value, Convert convert)
{
    return value ? convert(*value) : fnd::Value();
}

// The plain calls fall back to one of these two, [] for lists and {} for a single record or the
// detail. Neither is null, so a plain row can't pass with a twin's value or the other way round.
const fnd::Value kEmptyList = fnd::Value::array();
const fnd::Value kEmptyRecord = fnd::Value::object();

// Written as raw text because commentList sits beside data, and Reply::success fills data alone.
// JobResponsibilities is in the reply but absent from the expected record, so it must not be
// picked up. The second comment has two fields, which shows that absent ones stay absent instead
// of turning into empty strings.
constexpr const char* kLectureReply = R"({
    "mobileRespHeader": {"respCode": 2000, "respDesc": "success"},
    "mobileRespBody": {
        "data": {"jobId": "4", "jobName": "产品经理", "JobResponsibilities": "not read", "commentNum": 2,
                 "isPraise": "0", "jobDesc": "说明", "jobTags": "互联网", "praiseNum": "9"},
        "commentList": [
            {"commentId": "1", "commContent": "好", "commentTime": "2014-06-01 10:00:00", "headImage": "h.png",
             "userId": "7", "userName": "alice"},
            {"commentId": "2", "commContent": "赞"}
        ]
    }
})";

// A fetch row reads in this order: name, path, the parameters that must be sent, the reply's data,
// the value on success, the value on failure, and the call. Where the reply and the expected value
// differ, the difference is what the row tests.
std::vector<Case> jobForumRequestCases()
{
    std::vector<Case> list;
    // Two lectures are replied and the first alone is expected, without its unknown key "other".
    // The numeric user id 7 has to be sent as the string "7", while commentNum stays the number 3
    // it was in the reply.
    auto hotJob = fetch("HotJob", "/jobLecture/hotList", { { "userId", "7" } },
                        { { "hotJobLectureList",
                            { { { "lectureId", "1" }, { "lectureName", "产品经理" }, { "commentNum", 3 }, { "other", "x" } },
                              { { "lectureId", "2" } } } } },
                        { { "lectureId", "1" }, { "lectureName", "产品经理" }, { "commentNum", 3 } }, kEmptyRecord,
                        [] { return recordValue(JobForumRequest::HotJob(7)); });
    list.push_back(hotJob);
    list.push_back(twin(hotJob, [] {
        return answered(JobForumRequest::hotJobOutcome(7), [](const auto& lecture) { return recordValue(lecture); });
    }));
    // The heading comes from platename, outside manjobList, and is appended after the jobs, so two
    // jobs give three entries. One jobId is a string and the other a number; both must come back
    // with the type they were sent with.
    auto suited = fetch("FitManJobList", "/jobLecture/manJobList", { { "beginIndex", "1" }, { "endIndex", "9" } },
                        { { "manjobList",
                            { { { "jobId", "1" }, { "jobName", "Java" } }, { { "jobId", 2 }, { "jobName", "测试" } } } },
                          { "platename", "适合你的职位" } },
                        { { { "jobId", "1" }, { "jobName", "Java" } }, { { "jobId", 2 }, { "jobName", "测试" } },
                          "适合你的职位" },
                        kEmptyList, [] { return entriesValue(JobForumRequest::FitManJobListEndIndex("1", "9")); });
    list.push_back(suited);
    list.push_back(twin(suited, [] {
        return answered(JobForumRequest::fitManJobListOutcome("1", "9"),
                        [](const auto& entries) { return entriesValue(entries); });
    }));
    // This call takes no arguments, and the expected parameter is an empty dictionary.
    auto industries = fetch("HotJobIndustryList", "/jobLecture/industryList", fnd::Value::object(),
                            { { "industryJobList", { { { "industryCode", "01" }, { "industryName", "互联网" } } } } },
                            { { { "industryCode", "01" }, { "industryName", "互联网" } } }, kEmptyList,
                            [] { return recordListValue(JobForumRequest::HotJobIndustryList()); });
    list.push_back(industries);
    list.push_back(twin(industries, [] {
        return answered(JobForumRequest::hotJobIndustryListOutcome(),
                        [](const auto& records) { return recordListValue(records); });
    }));
    // The jobs arrive under industryJobList, the same key the industry list uses, but on another
    // path and with other fields. Swapping the two readers would lose jobId and jobName here.
    auto hotJobs = fetch("HotJobList", "/jobLecture/industryJobList",
                         { { "industryJobCode", "01" }, { "beginIndex", "1" }, { "endIndex", "10" } },
                         { { "industryJobList", { { { "jobId", "4" }, { "jobName", "产品经理" }, { "praiseNum", "9" } } } } },
                         { { { "jobId", "4" }, { "jobName", "产品经理" }, { "praiseNum", "9" } } }, kEmptyList,
                         [] { return recordListValue(JobForumRequest::HotJobListBeginIndexEndIndex("01", "1", "10")); });
    list.push_back(hotJobs);
    list.push_back(twin(hotJobs, [] {
        return answered(JobForumRequest::hotJobListOutcome("01", "1", "10"),
                        [](const auto& records) { return recordListValue(records); });
    }));
    // The caller passes four arguments and five parameters are expected: the call itself adds
    // lectureType "4". The data argument is null because the reply comes from successBody.
    auto detail = fetch("HotJobDetail", "/jobLecture/hotJobDetail",
                        { { "jobId", "4" }, { "userId", "7" }, { "beginIndex", "1" }, { "endIndex", "10" },
                          { "lectureType", "4" } },
                        nullptr,
                        { { "HOTJOB",
                            { { "jobId", "4" }, { "jobName", "产品经理" }, { "commentNum", 2 }, { "isPraise", "0" },
                              { "jobDesc", "说明" }, { "jobTags", "互联网" }, { "praiseNum", "9" } } },
                          { "COMMENTLIST",
                            { { { "commContent", "好" }, { "commentId", "1" }, { "commentTime", "2014-06-01 10:00:00" },
                                { "headImage", "h.png" }, { "userId", "7" }, { "userName", "alice" } },
                              { { "commContent", "赞" }, { "commentId", "2" } } } } },
                        kEmptyRecord,
                        [] { return detailValue(JobForumRequest::HotJobDetailIDUserIDBeginIndexEndIndex("4", 7, "1", "10")); });
    // Has to be set before push_back, which stores a copy of the row.
    detail.successBody = kLectureReply;
    list.push_back(detail);
    // The count arrives as the string "8" and is returned as the number 8. Failures give -1, which
    // can't be mistaken for a count of zero.
    list.push_back(fetch("Praise", "/jobLecture/praise", { { "lectureId", "4" }, { "userId", "7" }, { "praiseType", "2" } },
                         { { "praiseNum", "8" } }, 8, -1,
                         [] { return fnd::Value(JobForumRequest::praiseForLectureIdUserIDPraiseType("4", "7", "2")); }));
    // One method serves both comment rows, and its last argument picks the path. With "4" the id
    // is sent as lectureId and the type as lectureType; with "26" the same two arguments go to the
    // article path as articleId and articleType.
    list.push_back(comment("CommentOnALecture", "/jobLecture/addComment",
                           { { "lectureId", "4" }, { "commContent", "写得好" }, { "userId", "7" }, { "lectureType", "4" } },
                           [] {
                               return fnd::Value(JobForumRequest::CommentForContentTextLectureIdUserIDPraiseType("写得好", "4", "7", "4"));
                           }));
    list.push_back(comment("CommentOnAnArticle", "/ent/articleComment",
                           { { "articleId", "8" }, { "commContent", "有用" }, { "userId", "7" }, { "articleType", "26" } },
                           [] {
                               return fnd::Value(JobForumRequest::CommentForContentTextLectureIdUserIDPraiseType("有用", "8", "7", "26"));
                           }));
    // The second argument chooses the path and isn't sent: 0 subscribes and 2 unsubscribes, both
    // with userId as the sole parameter.
    list.push_back(status("Subscribe", "/like/subJobLecture", { { "userId", "7" } },
                          [] { return fnd::Value(JobForumRequest::collectJobForumType("7", 0)); }));
    list.push_back(status("Unsubscribe", "/like/unsubJobLecture", { { "userId", "7" } },
                          [] { return fnd::Value(JobForumRequest::collectJobForumType("7", 2)); }));
    // The call is given five keys and ten are expected, the other five as empty strings, so a
    // filter that isn't set is still sent. The reply's entId, distance and isapplied are missing
    // from the expected record because this call doesn't give them back.
    list.push_back(fetch("JobSearch", "/job/search",
                         { { "keyWord", "Java" }, { "cityCode", "1101" }, { "industryCode", "" }, { "entTypeCode", "" },
                           { "updateTime", "" }, { "workMode", "1" }, { "beginIndex", "1" }, { "endIndex", "20" },
                           { "geoCoord", "" }, { "range", "" } },
                         { { "jobList",
                             { { { "entId", "3" }, { "jobId", "42" }, { "jobName", "Java 工程师" }, { "entName", "某公司" },
                                 { "address", "海淀" }, { "updateTime", "2014-06-01" }, { "minSalary", 8000 },
                                 { "maxSalary", 12000 }, { "type", "1" }, { "distance", "1.2" }, { "isapplied", "0" } } } } },
                         { { { "jobId", "42" }, { "jobName", "Java 工程师" }, { "entName", "某公司" }, { "address", "海淀" },
                             { "updateTime", "2014-06-01" }, { "minSalary", 8000 }, { "maxSalary", 12000 }, { "type", "1" } } },
                         kEmptyList, [] {
                             return recordListValue(JobForumRequest::jobSearch({ { "keyWord", "Java" }, { "cityCode", "1101" },
                                                                        { "workMode", "1" }, { "beginIndex", "1" },
                                                                        { "endIndex", "20" } }));
                         }));
    return list;
}

// TEST_P needs the parameter interface on top of the fixture that owns the service. The tests
// below without a parameter use the plain fixture, so they run once and not once per row.
class JobForumRequestTable : public JobForumRequestService,
                             public testing::WithParamInterface<Param> { };

TEST_P(JobForumRequestTable, GivesTheTableValueStoresItsTextAndRecordsOneExchange)
{
    // The last body has data but no mobileRespHeader. Its praiseNum of 3 is neither of the values
    // the Praise row knows, 8 and -1, so a call that read data without a header would show up.
    const auto& [row, outcome] = GetParam();
    runRow(service, row, outcome, kJobForumRequestRefusalText, R"({"mobileRespBody": {"data": {"praiseNum": 3}}})");
}

// Combine makes the full product, so a row added to the list is run against all outcomes and has
// to state a value for each.
INSTANTIATE_TEST_SUITE_P(Rows, JobForumRequestTable, testing::Combine(testing::ValuesIn(jobForumRequestCases()), allOutcomes()), paramName);

// The heading doesn't depend on the jobs: an empty manjobList with platename "X" still gives
// ["X"]. A screen can therefore not take a non-empty result as proof that there are jobs.
TEST_F(JobForumRequestService, SuitedJobsEndWithTheHeadingEvenWhenThereAreNone)
{
    service.on("/jobLecture/manJobList", Reply::success({ { "manjobList", fnd::Value::array() }, { "platename", "X" } }));
    EXPECT_EQ(entriesValue(JobForumRequest::FitManJobListEndIndex("1", "9")), fnd::Value::array({ "X" }));

    service.on("/jobLecture/manJobList",
               Reply::success({ { "manjobList", { { { "jobId", "1" } }, { { "jobId", "2" } } } }, { "platename", "X" } }));
    auto entries = JobForumRequest::FitManJobListEndIndex("1", "9");
    // Asserted, not just expected, because the lines below index up to entries[2] and would read
    // past the end of a shorter list.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<FitManJob>>(entries[0]));
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<FitManJob>>(entries[1]));
    EXPECT_EQ(std::get<std::string>(entries[2]), "X");

    // Without a heading the list ends with the jobs; a list of the wrong type is no list.
    service.on("/jobLecture/manJobList", Reply::success({ { "manjobList", { { { "jobId", "1" } } } } }));
    EXPECT_EQ(entriesValue(JobForumRequest::FitManJobListEndIndex("1", "9")), fnd::Value::array({ { { "jobId", "1" } } }));
    service.on("/jobLecture/manJobList", Reply::success({ { "manjobList", "1,2" }, { "platename", "X" } }));
    EXPECT_EQ(entriesValue(JobForumRequest::FitManJobListEndIndex("1", "9")), fnd::Value::array({ "X" }));
}

TEST_F(JobForumRequestService, TheHotLectureIsAnEmptyRecordForAnEmptyListOrWithoutOne)
{
    // Four replies without a first lecture: an empty list, no list key, a string in place of the
    // list, and null data.
    for (fnd::Value data : { fnd::Value({ { "hotJobLectureList", fnd::Value::array() } }), fnd::Value::object(),
                             fnd::Value({ { "hotJobLectureList", "none" } }), fnd::Value() }) {
        service.on("/jobLecture/hotList", Reply::success(data));
        auto lecture = JobForumRequest::HotJob(0);
        // The pointer is checked apart from its fields, because callers get a record with nothing
        // set and may use it without a null check.
        ASSERT_TRUE(lecture) << data;
        EXPECT_EQ(recordValue(lecture), fnd::Value::object()) << data;
    }
    auto received = service.requestsFor("/jobLecture/hotList");
    ASSERT_FALSE(received.empty());
    // A user id of 0 is sent as "0"; it is neither left out nor sent as an empty string.
    EXPECT_EQ(received[0].parameter, fnd::Value({ { "userId", "0" } }));
}

TEST_F(JobForumRequestService, ListsWhoseListIsMissingOrOfTheWrongTypeAreEmpty)
{
    // Every reply goes to all three paths, so one value tests different things. The jobList of 5
    // is a wrong type for the search and a missing list for the other two. Array entries that
    // aren't dictionaries, here a string and a number, are skipped and don't become empty records.
    for (fnd::Value data : { fnd::Value(), fnd::Value::object(), fnd::Value({ { "industryJobList", { { "a", 1 } } } }),
                             fnd::Value({ { "industryJobList", { "not an entry", 3 } } }),
                             fnd::Value({ { "jobList", 5 } }) }) {
        service.on("/jobLecture/industryList", Reply::success(data));
        service.on("/jobLecture/industryJobList", Reply::success(data));
        service.on("/job/search", Reply::success(data));
        EXPECT_TRUE(JobForumRequest::HotJobIndustryList().empty()) << data;
        EXPECT_TRUE(JobForumRequest::HotJobListBeginIndexEndIndex("01", "1", "10").empty()) << data;
        EXPECT_TRUE(JobForumRequest::jobSearch(fnd::Value::object()).empty()) << data;
    }
}

TEST_F(JobForumRequestService, LectureCommentsInsideDataAreNotTheReplysComments)
{
    // Reply::success puts its whole argument under data, so this commentList is one level deeper
    // than in kLectureReply. It must neither fill the detail's comments nor appear as a field of
    // the lecture.
    service.on("/jobLecture/hotJobDetail",
               Reply::success({ { "jobId", "4" }, { "commentList", { { { "commentId", "1" } } } } }));
    auto detail = JobForumRequest::HotJobDetailIDUserIDBeginIndexEndIndex("4", 7, "1", "10");
    EXPECT_EQ(recordValue(detail.hotJob), fnd::Value({ { "jobId", "4" } }));
    EXPECT_TRUE(detail.commentList.empty());
}

// Screens call the forum from a worker thread: the fields set again are there on that thread
// when the call returns, while the rest of each record is filled on the main thread.
TEST_F(JobForumRequestService, FieldsSetAgainHoldTheReplysValuesOnTheCallingWorker)
{
    service.on("/jobLecture/industryJobList",
               Reply::success({ { "industryJobList", { { { "jobId", "4" }, { "jobName", "产品经理" } } } } }));
    service.on("/jobLecture/hotJobDetail", Reply::raw(kLectureReply, "application/json"));
    std::vector<std::shared_ptr<JobDetail>> lectures;
    JobForumRequest::HotJobDetail detail;
    fnd::Value seenOnWorker;
    // The snapshot is taken inside the worker, straight after the calls return. Taken later on the
    // main thread, it could no longer show which fields were set at that moment.
    std::thread worker([&] {
        lectures = JobForumRequest::HotJobListBeginIndexEndIndex("01", "1", "10");
        detail = JobForumRequest::HotJobDetailIDUserIDBeginIndexEndIndex("4", 7, "1", "10");
        seenOnWorker = { { "lectures", recordListValue(lectures) }, { "detail", detailValue(detail) } };
    });
    // While the main thread waits here it can't run its loop, so nothing queued for it can have
    // filled the records yet. The join also makes it right to read the worker's results without a
    // lock.
    worker.join();
    // jobName is among the fields set on the worker, while the jobId from the same reply is still
    // missing.
    EXPECT_EQ(seenOnWorker["lectures"], fnd::parseJson(R"([{"jobName": "产品经理"}])").value());
    EXPECT_EQ(seenOnWorker["detail"]["HOTJOB"]["jobName"], "产品经理") << "made with the plain initialiser";
    // The same split holds for comments: text, time, image and user are there, but commentId isn't
    // yet.
    EXPECT_EQ(seenOnWorker["detail"]["COMMENTLIST"],
              fnd::parseJson(R"([{"commContent": "好", "commentTime": "2014-06-01 10:00:00", "headImage": "h.png",
                                  "userId": "7", "userName": "alice"}, {"commContent": "赞"}])")
                  .value());

    // Lets the queued main-thread work run. The same record objects gain their remaining fields,
    // so the lecture goes from {"jobName"} to {"jobId", "jobName"} without a new call.
    testing_support::runUntilIdle();
    EXPECT_EQ(recordListValue(lectures), fnd::parseJson(R"([{"jobId": "4", "jobName": "产品经理"}])").value());
    EXPECT_EQ(recordValue(detail.commentList.at(1)), fnd::parseJson(R"({"commContent": "赞", "commentId": "2"})").value());
}

TEST_F(JobForumRequestService, ASuccessfulCommentTellsTheCountersAndARefusedOneTellsNobody)
{
    std::vector<fnd::Value> counts;
    auto token = fnd::NotificationCenter::defaultCenter().addObserverForName(
        JobForumRequest::kCommentNumChargeNotification, [&](const fnd::Notification& note) {
            // A notification without an object is noted as "no object", so it fails the comparison
            // instead of crashing on a null pointer.
            counts.push_back({ { "count", note.object ? *std::static_pointer_cast<fnd::Value>(note.object)
                                                      : fnd::Value("no object") },
                               { "target", note.userInfo } });
        });

    // The count of 13 comes from the reply, while the target is built from the call's own
    // arguments: type "26" and targetId "8". An observer needs both to know which counter to
    // change.
    service.on("/ent/articleComment", Reply::success({ { "commentNum", 13 } }));
    EXPECT_TRUE(JobForumRequest::CommentForContentTextLectureIdUserIDPraiseType("有用", "8", "7", "26"));
    ASSERT_EQ(counts.size(), 1u) << "told at once on the main thread";
    EXPECT_EQ(counts[0], fnd::Value({ { "count", 13 }, { "target", { { "type", "26" }, { "targetId", "8" } } } }));

    // Old text is put in first, so the check below proves that the refusal replaced it and didn't
    // merely find the right text there.
    session()->setErrMsg(kStaleText);
    service.on("/ent/articleComment", Reply::envelope(3001, kJobForumRequestRefusalText));
    EXPECT_FALSE(JobForumRequest::CommentForContentTextLectureIdUserIDPraiseType("有用", "8", "7", "26"));
    EXPECT_EQ(session()->getErrMsg(), kJobForumRequestRefusalText);
    EXPECT_EQ(counts.size(), 1u);

    // A type that is neither a lecture nor an article comment is not sent.
    EXPECT_FALSE(JobForumRequest::CommentForContentTextLectureIdUserIDPraiseType("有用", "8", "7", "5"));
    // Two requests for three calls: the successful comment and the refused one. Type "5" returns
    // false before anything is sent.
    EXPECT_EQ(service.requestCount(), 2u);
    EXPECT_EQ(counts.size(), 1u);
}

TEST_F(JobForumRequestService, ACommentSentFromAWorkerIsToldOnTheMainThread)
{
    // Holds one entry per notification, so the final comparison checks both how often the observer
    // ran and on which thread.
    std::vector<bool> onMain;
    auto token = fnd::NotificationCenter::defaultCenter().addObserverForName(
        JobForumRequest::kCommentNumChargeNotification,
        [&](const fnd::Notification&) { onMain.push_back(fnd::isMainThread()); });
    service.on("/jobLecture/addComment", Reply::success({ { "commentNum", "14" } }));
    bool sent = false;
    std::thread worker([&] { sent = JobForumRequest::CommentForContentTextLectureIdUserIDPraiseType("好", "4", "7", "4"); });
    worker.join();
    EXPECT_TRUE(sent);
    // Read after the join and before the main loop runs. An entry here could only have come from
    // the worker; the notification has to be waiting for the main thread instead.
    EXPECT_TRUE(onMain.empty()) << "not told on the worker";
    testing_support::runUntilIdle();
    EXPECT_EQ(onMain, std::vector<bool> { true });
}

} // namespace
