/*
 * Tests the favourites list against a loopback service that cuts a stored list to the window asked
 * for. The fixture opens the screen, pulls for more and reports the windows requested, so a test
 * can follow paging through the requests as well as through the row count. Other tests check how
 * one favourite record decides the row's texts and the detail screen, how reused cells are reset,
 * and what happens after failures, a memory warning or a reply that comes too late. The flags
 * refuse and slow change the service's behaviour between requests without a new handler.
 */
#include "account/CollectMessageCell.h"
#include "account/CollectMessageViewController.h"
#include "campus/CareerTalkDetailViewController.h"
#include "campus/JobFairDetailViewController.h"
#include "campus/TravelDetailViewController.h"
#include "community/ArticleDetailViewController.h"
#include "jobs/PartTimeViewController.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"
#include "tests/account/PagedListFixture.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

using loopback::ReceivedRequest;
using loopback::Reply;

// The day is id % 9 + 1, which stays a single digit so that the "0" before it always gives a valid
// date: id 1 gives 2026-12-02, id 8 gives 2026-12-09 and id 9 gives 2026-12-01.
fnd::Value favouriteJob(int id, const std::string& type = "1")
{
    return {{"collectType", type}, {"collectTime", "2026-12-0" + std::to_string(id % 9 + 1)},
            {"jobInfo", {{"jobId", std::to_string(id)}, {"jobName", "职位" + std::to_string(id)}, {"entName", "公司"}}}};
}

// The favourites over a root screen, against a service that lists `stored` favourites and cuts
// them to the asked window (0 to the end for a window from 0, else from begin on, end included).
class FavouritesListTest : public PagedListFixture<CollectMessageViewController> {
protected:
    FavouritesListTest() : PagedListFixture("/personal/collect") { }

    void serve(std::vector<fnd::Value> stored)
    {
        // The list is captured by value because the handler outlives this call; the flags are read
        // through the fixture at each request, so a test can flip them later.
        service.on("/personal/collect", [this, stored](const ReceivedRequest& request) {
            if (refuse)
                return Reply::dropConnection();
            const auto bound = [&](const char* key) {
                return static_cast<int>(fnd::intValue(request.parameter->value(key, "")));
            };
            // Windows after the first count from 1, the list from 0. With 25 stored, "0-20" gives
            // indexes 0 to 19, and "21-40" starts at index 20 and stops at the list's end, giving
            // the last five.
            const int begin = bound("beginIndex") == 0 ? 0 : bound("beginIndex") - 1;
            fnd::Value page = fnd::Value::array();
            for (int index = begin; index < bound("endIndex") && index < static_cast<int>(stored.size()); ++index)
                page.push_back(stored[static_cast<std::size_t>(index)]);
            Reply reply = Reply::success({{"collectList", page}});
            // Holds the reply back long enough for a test to close the screen first.
            if (slow)
                reply.after(0.5);
            return reply;
        });
    }

    // Ids run from 1 to count, so row 0 holds id 1.
    static std::vector<fnd::Value> jobs(int count)
    {
        std::vector<fnd::Value> list;
        for (int id = 1; id <= count; ++id)
            list.push_back(favouriteJob(id));
        return list;
    }


    // Null when the table has no cell for the row or the cell is of another class, so tests assert
    // on it before use.
    std::shared_ptr<CollectMessageCell> cell(int row) const
    {
        return std::dynamic_pointer_cast<CollectMessageCell>(screen->table()->cellForRowAtIndexPath({0, row}));
    }

    // Atomic because the test sets them while the running service may be reading them in its
    // handler.
    std::atomic<bool> refuse{false};
    std::atomic<bool> slow{false};
};

TEST_F(FavouritesListTest, PullsAppendAndEachAppearanceFetchesEverythingAgain)
{
    serve(jobs(25));
    open();
    EXPECT_EQ(screen->title(), "收藏信息");
    EXPECT_EQ(windows(), std::vector<std::string>{"0-20"});
    EXPECT_EQ(service.requestsFor("/personal/collect")[0].parameter->value("userId", ""), "1001");
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(screen->tips()->isHidden());

    pull();
    // The pull asks for the window after the first page; its five favourites join the 20 rows
    // already shown.
    EXPECT_EQ(windows(), (std::vector<std::string>{"0-20", "21-40"}));
    EXPECT_EQ(rows(), 25);
    EXPECT_EQ(screen->pageIndex(), 21);
    EXPECT_TRUE(alerts().empty());

    // Row 24 came with the second page, so the tap also proves that appended rows lead to their
    // own record.
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {0, 24}));
    testing_support::runUntilIdle();
    ASSERT_NE(std::dynamic_pointer_cast<PartTimeViewController>(navigation->topViewController()), nullptr);
    navigation->popToViewController(screen, false);
    settle(3);
    // Coming back asks for one window over both pages loaded so far. The count stays at 25, so the
    // reply replaces the rows; appending would have doubled them.
    EXPECT_EQ(windows(), (std::vector<std::string>{"0-20", "21-40", "0-40"}));
    EXPECT_EQ(rows(), 25);
}

TEST_F(FavouritesListTest, AnEmptyPullStopsPullsUntilTheNextAppearance)
{
    serve({});
    open();
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(screen->tips()->isHidden());
    EXPECT_EQ(screen->tips()->text(), "暂无收藏信息");
    // Centred on a screen 320 points wide, whatever width the text takes.
    EXPECT_EQ(screen->tips()->frame().x(), 160 - screen->tips()->frame().width() / 2);

    pull();
    // The empty page marks the end of the list; the direct call below must then send nothing.
    EXPECT_EQ(screen->pageIndex(), -1);
    screen->BdhDtmIShZYWTJbd();
    // Leaves time for an unwanted request to show up before the windows are compared.
    testing_support::runUntilQuiet(0.3);
    EXPECT_EQ(windows(), (std::vector<std::string>{"0-20", "21-40"}));

    // Favourites were added meanwhile: the next appearance fetches them and pulls load again.
    serve(jobs(25));
    // Called directly to stand for another appearance without pushing and popping a screen. It
    // starts again from the first window because no rows were loaded before.
    screen->viewDidAppear(false);
    settle(3);
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(screen->tips()->isHidden());
    pull();
    EXPECT_EQ(windows(), (std::vector<std::string>{"0-20", "21-40", "0-20", "21-40"}));
    EXPECT_EQ(rows(), 25);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(FavouritesListTest, AFailedCallAlertsAndKeepsRowsAndPaging)
{
    serve(jobs(25));
    open();
    refuse = true;
    pull();
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    EXPECT_FALSE(screen->HUD()->isShowing());
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(screen->tips()->isHidden());
    // The index has not moved, so the failed window can be asked for again, as the last pull of
    // this test does.
    EXPECT_EQ(screen->pageIndex(), 0);
    // The service still refuses, so this is a failed refresh on appearance: it must neither clear
    // the rows nor show the empty text.
    screen->viewDidAppear(false);
    settle(3);
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(screen->tips()->isHidden());

    // A refusal is no empty list either.
    service.on("/personal/collect", Reply::envelope(3001, "X"));
    screen->viewDidAppear(false);
    settle(4);
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(screen->tips()->isHidden());

    refuse = false;
    serve(jobs(25));
    pull();
    // Neither the failed pull nor the two failed refreshes skipped a page: the window is the one
    // the first pull asked for.
    EXPECT_EQ(windows().back(), "21-40");
    EXPECT_EQ(rows(), 25);
}

TEST_F(FavouritesListTest, OneRuleDecidesTheRowsTextsAndWhereATapLeads)
{
    using Kind = CollectMessageViewController::Favourite::Kind;
    // The id is what the opened detail screen must carry; it is not compared when opens is false.
    struct Case {
        const char* name;
        fnd::Value entry;
        Kind kind;
        std::string first;
        std::string second;
        std::string id;
        bool opens;
    };
    // collectType picks the record to read, except that a jobInfo record decides for a job even
    // under type 3. Without the record that belongs to the kind, the lines stay empty and no
    // screen is opened.
    const std::vector<Case> cases{
        {"career talk",
         {{"collectType", "2"}, {"recruitInfo", {{"jobId", "660101"}, {"jobName", "宣讲会"}, {"entName", "京华"}}}},
         Kind::CareerTalk, "宣讲会", "京华", "660101", true},
        {"job fair", {{"collectType", "3"}, {"recruitInfo", {{"jobId", "3301"}, {"jobName", "双选会"}}}},
         Kind::JobFair, "双选会", "", "3301", true},
        {"article",
         {{"collectType", "8"}, {"articleInfo", {{"articleId", "5101"}, {"title", "文章"}, {"address", "海淀"}}}},
         Kind::Article, "文章", "海淀", "5101", true},
        {"travel",
         {{"collectType", "9"}, {"travelInfo", {{"travelId", "7701"}, {"travelName", "骑行"}, {"regionName", "青海"}}}},
         Kind::Travel, "骑行", "青海", "7701", true},
        {"a job record wins over the type",
         {{"collectType", "3"}, {"jobInfo", {{"jobId", "880100"}, {"jobName", "店员"}, {"entName", "茶饮"}}},
          {"recruitInfo", {{"jobId", "3301"}}}},
         Kind::Job, "店员", "茶饮", "880100", true},
        {"job fair without its record", {{"collectType", "3"}}, Kind::JobFair, "", "", "", false},
        {"another type without a job record", {{"collectType", "5"}, {"recruitInfo", {{"jobId", "1"}}}}, Kind::Job,
         "", "", "", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // favouriteOf and detailScreenOf are static, so the table runs without a screen or a
        // request.
        const auto favourite = CollectMessageViewController::favouriteOf(row.entry);
        EXPECT_EQ(favourite.kind, row.kind);
        EXPECT_EQ(favourite.firstLine, row.first);
        EXPECT_EQ(favourite.secondLine, row.second);
        auto opened = CollectMessageViewController::detailScreenOf(favourite);
        ASSERT_EQ(opened != nullptr, row.opens);
        if (!opened)
            continue;
        // The kind must lead to the matching class of screen, and that screen must have received
        // the id.
        switch (row.kind) {
        case Kind::CareerTalk: {
            auto talk = std::dynamic_pointer_cast<CareerTalkDetailViewController>(opened);
            ASSERT_NE(talk, nullptr);
            EXPECT_EQ(talk->careerTalk().careerTalkId(), row.id);
            EXPECT_EQ(talk->careerTalk().careerTalkName(), row.first);
            break;
        }
        case Kind::JobFair: {
            auto fair = std::dynamic_pointer_cast<JobFairDetailViewController>(opened);
            ASSERT_NE(fair, nullptr);
            EXPECT_EQ(fair->recruitId(), row.id);
            break;
        }
        case Kind::Article: {
            auto article = std::dynamic_pointer_cast<ArticleDetailViewController>(opened);
            ASSERT_NE(article, nullptr);
            EXPECT_EQ(article->articleID(), row.id);
            EXPECT_EQ(article->flag(), 1);
            break;
        }
        case Kind::Travel: {
            auto travel = std::dynamic_pointer_cast<TravelDetailViewController>(opened);
            ASSERT_NE(travel, nullptr);
            EXPECT_EQ(travel->travelJobID(), row.id);
            break;
        }
        case Kind::Job: {
            auto job = std::dynamic_pointer_cast<PartTimeViewController>(opened);
            ASSERT_NE(job, nullptr);
            EXPECT_EQ(job->JobID(), row.id);
            break;
        }
        }
    }

    // On the screen: a row without its record opens nothing, one with it opens hiding the bar.
    serve({cases[5].entry, cases[3].entry});
    // The list holds the job fair without its record in row 0 and the travel entry in row 1.
    open();
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {0, 0}));
    testing_support::runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), screen);
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {0, 1}));
    testing_support::runUntilIdle();
    auto travel = std::dynamic_pointer_cast<TravelDetailViewController>(navigation->topViewController());
    ASSERT_NE(travel, nullptr);
    EXPECT_TRUE(travel->hidesBottomBarWhenPushed());
}

TEST_F(FavouritesListTest, CellsResetEveryLineAndWhitenWhileHighlighted)
{
    std::vector<fnd::Value> stored;
    // With the job fair added there are 31 favourites: the first window loads 20 and the pull
    // brings the remaining 11.
    for (int i = 0; i < 30; ++i)
        stored.push_back(favouriteJob(i + 1));
    // The last one is a job fair without a company, shown in a cell reused from a job.
    stored.push_back({{"collectType", "3"}, {"collectTime", "2026-12-12"},
                      {"recruitInfo", {{"jobId", "3302"}, {"jobName", "理工科专场"}}}});
    serve(stored);
    open();
    pull();
    ASSERT_EQ(rows(), 31);
    auto first = cell(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->timeLine()->text(), "收藏于: 2026-12-02");
    EXPECT_EQ(first->timeLine()->frame().origin, gfx::Point(210, 26));
    EXPECT_EQ(first->firstLine()->frame().origin, gfx::Point(6, 6));
    EXPECT_EQ(first->secondLine()->text(), "公司");
    EXPECT_EQ(first->viewWithTag(CollectMessageCell::kContainerTag)->viewWithTag(CollectMessageCell::kFirstLineTag),
              first->firstLine());

    // Brings the last row on screen so that the table has a cell for it.
    screen->table()->scrollToRowAtIndexPath({0, 30}, ui::TableViewScrollPosition::Bottom, false);
    testing_support::runUntilIdle();
    auto last = cell(30);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->firstLine()->text(), "理工科专场");
    // A line left unset would still show the company of the job that used the cell before.
    EXPECT_EQ(last->secondLine()->text(), "");
    EXPECT_EQ(last->timeLine()->text(), "收藏于: 2026-12-12");

    // The highlight set on the cell must reach all three labels, and clearing it must be passed on
    // too.
    last->setHighlighted(true);
    for (const auto* label : {&last->firstLine(), &last->secondLine(), &last->timeLine()}) {
        EXPECT_TRUE((*label)->isHighlighted());
        EXPECT_EQ((*label)->highlightedTextColor(), gfx::Color::white());
    }
    last->setHighlighted(false);
    EXPECT_FALSE(last->firstLine()->isHighlighted());
}

TEST_F(FavouritesListTest, AfterAMemoryWarningPullsLoadNothing)
{
    serve(jobs(25));
    open();
    ui::ViewController::sendMemoryWarning();
    // The pull is made without the warning having removed any rows; the screen keeps its 20 and
    // asks for nothing more.
    ui::ControllerDriver::pullUp(*screen->table());
    testing_support::runUntilQuiet(0.3);
    EXPECT_EQ(windows(), std::vector<std::string>{"0-20"});
    EXPECT_EQ(rows(), 20);
}

TEST_F(FavouritesListTest, AReplyReachingAClosedScreenChangesNothing)
{
    serve(jobs(5));
    slow = true;
    // Shown step by step because the overlay has to be seen while the reply is still held back.
    showRoot(ui::ViewController::create());
    screen = push(CollectMessageViewController::create());
    EXPECT_TRUE(screen->HUD()->isShowing());
    navigation->popViewController(false);
    // Runs past the half second of delay, so the reply has had time to arrive at the closed
    // screen.
    testing_support::runUntilQuiet(1);
    EXPECT_EQ(screen->userCollectList().size(), 0u);
    EXPECT_TRUE(alerts().empty());
}

} // namespace
