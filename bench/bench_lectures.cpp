/*
 * Times table reloads of three screens over canned replies: the lecture hall, a lecture's detail
 * and an article's comments. They share one environment, whose constructor registers the replies
 * that stay the same, while answerWith registers those whose size a run chooses. Each run calls
 * answerWith first, then creates its screen, sets the id where one is needed, and hands the screen
 * to timeTableReloads. The callbacks passed along find the table and compare the loaded list with
 * the run's count, so a reply of the wrong size does not pass for a loaded screen.
 */
#include "bench/BenchSandbox.h"
#include "community/ArticleCommentViewController.h"
#include "community/JobForumDetailViewController.h"
#include "community/JobForumViewController.h"
#include "platform/ui/TableView.h"
#include "tools/loopback/LoopbackService.h"

#include "bench/TableReloadBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

// The lecture screens: one reload and layout of the hall's table (its three rows built anew,
// the hot-jobs row with a button per job) with one page of 15 hot jobs and with 1,000; and of
// the detail's comment table (which does not scroll: every row is laid out) with one page of 20
// comments and with 1,000. Beside them an article's comment list (three hot comments, then
// the latest, short and long: every row's text height measured) with 20 latest and 1,000.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kLectureBenchCipherKey = "5c4d3e2f1a0b9c8d7e6f5a4b3c2d1e0f";

// Ids count up from 5000 and names carry the index: with the keys jobId and jobName and the prefix
// 职位, entry 6 has jobId "5006" and jobName "职位6". The keys are parameters because the job and
// industry lists name their fields differently. A count of 0 gives an empty array.
fnd::Value benchList(const char* prefix, int count, const char* idKey, const char* nameKey)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({ { idKey, std::to_string(5000 + i) }, { nameKey, prefix + std::to_string(i) } });
    return list;
}

class LectureBenchEnvironment {
public:
    LectureBenchEnvironment() : sandbox_("lectures", kLectureBenchCipherKey)
    {
        auto& service = sandbox_.service();
        service.on(JobForumViewController::kStatusMethod, loopback::Reply::success({ { "status", "0" } }));
        service.on("/jobLecture/hotList",
                   loopback::Reply::success({ { "hotJobLectureList",
                                                { { { "lectureId", "1" }, { "lectureName", "产品经理" },
                                                    { "lectureDesc", "产品经理是连接用户、技术与业务的桥梁。" },
                                                    { "commentNum", "12" }, { "praiseNum", "3" },
                                                    { "isPraise", "0" } } } } }));
        service.on("/jobLecture/manJobList", loopback::Reply::success({ { "manjobList", benchList("职位", 7, "jobId", "jobName") },
                                                                        { "platename", "适合你的职位" } }));
        service.on("/jobLecture/industryList",
                   loopback::Reply::success({ { "industryJobList", benchList("行业", 5, "industryCode", "industryName") } }));
    }

    // Every window gets all `count` rows, so the first reply fills the screen.
    void answerWith(int hotJobs, int comments)
    {
        // Each call registers all three sized replies anew, so a run that needs just one kind
        // passes 0 for the other and nothing large is left over from the run before.
        auto& service = sandbox_.service();
        service.on("/jobLecture/industryJobList",
                   loopback::Reply::success({ { "industryJobList", benchList("热门职位", hotJobs, "jobId", "jobName") } }));
        fnd::Value list = fnd::Value::array();
        for (int i = 0; i < comments; ++i)
            list.push_back({ { "userName", "同学" + std::to_string(i) },
                             { "commContent", "讲得很实在，作品集那部分对我帮助很大，第" + std::to_string(i) + "条" },
                             { "commentTime", "2026-12-12 10:00:00" } });
        fnd::Value hot = fnd::Value::array();
        fnd::Value latest = fnd::Value::array();
        for (int i = 0; i < comments; ++i) {
            // Each third comment, from index 0 on, gets the long text with its index in it, and
            // the others share one short text. With 20 comments, indexes 0, 3, up to 18 make seven
            // long ones and thirteen short. praiseTimes runs from 0 to 8 and starts again.
            fnd::Value comment { { "id", std::to_string(9000 + i) }, { "headImage", "" },
                                 { "userName", "读者" + std::to_string(i) }, { "commentTime", "2026-12-01 10:00" },
                                 { "praiseTimes", std::to_string(i % 9) },
                                 { "content", i % 3 ? "写得很实在，收藏了。"
                                                    : "从网申到终面，每一步都讲得很清楚，尤其是群面那一段，"
                                                      "让我知道该怎么准备案例分析，谢谢作者的分享，第"
                                                          + std::to_string(i) + "条" } };
            // The first three comments go into both lists under the same ids, 9000 to 9002. This
            // copy has to come before the move below, which leaves `comment` without its content.
            // Fewer than three comments make the hot list just as short.
            if (i < 3)
                hot.push_back(comment);
            latest.push_back(std::move(comment));
        }
        // The handler keeps its own copies of both lists, since the locals are gone by the time a
        // request arrives.
        service.on(ArticleCommentViewController::kListMethod, [hot, latest](const loopback::ReceivedRequest& request) {
            const auto& parameter = request.parameter.value_or(fnd::Value::object());
            // One path serves both lists. A hotOrLast of "1" gets the hot comments; any other
            // value gets the latest.
            const bool hotPage = fnd::stringValue(parameter.value("hotOrLast", fnd::Value())) == "1";
            return loopback::Reply::success({ { "articleComments", hotPage ? hot : latest } });
        });
        // commentList stands beside data, not inside it, so this reply spells out its whole body.
        // commentNum is the same count as the list's length.
        service.on(JobForumDetailViewController::kDetailMethod,
                   loopback::Reply::withBody(loopback::Reply::kSuccessCode, "success",
                                             { { "data", { { "jobId", "1" }, { "jobDesc", "说明" }, { "commentNum", comments } } },
                                               { "commentList", list } }));
    }

private:
    BenchSandbox sandbox_;
};

LectureBenchEnvironment& lectureEnvironment()
{
    // Built by the first run that asks and kept until the process ends, so the runs of all three
    // benchmarks share its sandbox and service.
    static LectureBenchEnvironment environment;
    return environment;
}

void reloadLectureHall(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    lectureEnvironment().answerWith(count, 0);
    auto hall = JobForumViewController::create();
    auto* shown = hall.get();
    timeTableReloads(state, std::move(hall), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown, count] { return shown->hotJobList().size() == static_cast<std::size_t>(count); });
}
BENCHMARK(reloadLectureHall)->Arg(15)->Arg(1000)->Unit(benchmark::kMicrosecond);

void reloadLectureComments(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    lectureEnvironment().answerWith(0, count);
    auto detail = JobForumDetailViewController::create();
    // Set before the screen is handed over. The canned detail reply carries this same jobId.
    detail->setJobID("1");
    auto* shown = detail.get();
    timeTableReloads(state, std::move(detail), [shown]() -> ui::TableView& { return *shown->commentTable(); },
                     [shown, count] {
                         // The table is tested for null here because the callback above
                         // dereferences it unchecked, and so must wait until this condition has
                         // held.
                         return shown->commentTable() && shown->jobCommentList().size() == static_cast<std::size_t>(count);
                     });
}
BENCHMARK(reloadLectureComments)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

void reloadArticleComments(benchmark::State& state)
{
    // This is the number of latest comments, which list() must reach; the hot ones come in a reply
    // of their own.
    const int count = static_cast<int>(state.range(0));
    lectureEnvironment().answerWith(0, count);
    auto comments = ArticleCommentViewController::create();
    comments->setArticleID("5101");
    auto* shown = comments.get();
    timeTableReloads(state, std::move(comments), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown, count] { return shown->list().size() == static_cast<std::size_t>(count); });
}
BENCHMARK(reloadArticleComments)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
