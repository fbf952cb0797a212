/*
 * Checks an article's comment list and the article page by driving the screens against a loopback
 * service. ArticleScreens holds what both groups share; ArticleComments serves hot and latest
 * comments and a like, while ArticleDetail serves the article, the favourite and the share texts.
 * Replies are made when a request comes in, from fixture fields that the tests change between
 * loads. A test opens a screen, waits until it has settled, acts on it, waits again, and then
 * compares the recorded requests with what the screen shows. The waits matter because replies,
 * worker results and layout arrive at different times.
 */
#include "community/ArtcleCommentCell.h"
#include "community/ArticleDetailViewController.h"
#include "share/ShareViewController.h"
#include "company/EntDetailViewController.h"
#include "account/UserLoginViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/services/SocialShare.h"
#include "platform/ui/ViewQuery.h"
#include "community/ArticleCommentViewController.h"
#include "community/PostCommentViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/web/ServiceScreenFixture.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <mutex>

using loopback::Reply;

namespace {

// Makes the comments numbered `from` to `to`, both included; a range such as 41 to 25 gives an
// empty list. The number is also the praise count, so with prefix c the third comment has id c3
// and 3 likes.
fnd::Value sampleArticleComments(const std::string& prefix, long long from, long long to)
{
    fnd::Value list = fnd::Value::array();
    for (long long n = from; n <= to; ++n)
        list.push_back({ { "id", prefix + std::to_string(n) },
                         { "headImage", "" },
                         { "userName", "读者" + std::to_string(n) },
                         { "commentTime", "2026-12-01 10:00" },
                         { "praiseTimes", std::to_string(n) },
                         { "content", "写得好" } });
    return list;
}

// The article screens against a loopback service, signed in as 1001.
class ArticleScreens : public ServiceScreenFixture {
protected:
    // Keeps the order of the recorded requests and puts a null value where one carried no
    // parameter, so positions and length match the requests.
    std::vector<fnd::Value> sent(const std::string& method) const
    {
        std::vector<fnd::Value> parameters;
        for (const auto& request : service.requestsFor(method))
            parameters.push_back(request.parameter.value_or(fnd::Value()));
        return parameters;
    }

    // Pushes a screen over the top one and comes back: the top one appears again.
    void reappear()
    {
        // Nothing is animated and the run loop is drained after each step, so the screen below has
        // fully gone and come back when this returns.
        navigation->pushViewController(ui::ViewController::create(), false);
        testing_support::runUntilIdle();
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
};

// The comments of article 5101 against a loopback service: `hot` hot comments and `latest`
// latest ones paged by window; the like answers `praise`. Signed in as 1001.
class ArticleComments : public ArticleScreens {
protected:
    void SetUp() override
    {
        ArticleScreens::SetUp();
        const std::filesystem::path resources(JOBCLIENT_RESOURCES_DIR);
        // copy_file throws if the target exists, so this counts on a package directory that does
        // not have these pictures yet.
        for (const char* name : { "ico_goodpr.png", "ico_goodoff.png", "userhead.jpg" })
            std::filesystem::copy_file(resources / name, testing_support::packageDir() / name);
        service.on(ArticleCommentViewController::kListMethod, [this](const loopback::ReceivedRequest& request) {
            const auto& parameter = request.parameter.value_or(fnd::Value::object());
            std::lock_guard lock(mutex);
            // Hot comments are told by hotOrLast 1 and answered whole, without a window. Other
            // requests go on to the paged list.
            if (fnd::stringValue(parameter.value("hotOrLast", fnd::Value())) == "1")
                return dropHot ? Reply::dropConnection()
                               : Reply::success({ { "articleComments", sampleArticleComments("h", 1, hot) } });
            if (dropPages)
                return Reply::dropConnection();
            const long long from = fnd::intValue(parameter.value("beginIndex", fnd::Value("1")));
            // Cut at `latest`: with 25 comments, 21 to 40 gives the five from 21 to 25, and 41 to
            // 60 gives an empty page.
            const long long to = std::min(fnd::intValue(parameter.value("endIndex", fnd::Value("20"))), latest);
            Reply reply = Reply::success({ { "articleComments", sampleArticleComments("c", from, to) } });
            // The delay lies on the latest pages alone. Hot comments are answered at once, so a
            // test can hold back just a page.
            return std::move(reply.after(pageDelay));
        });
        service.on("/ent/praiseComment", [this](const loopback::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            return praise;
        });
    }

    void TearDown() override
    {
        // Done here and not in the test that sets a measurer, so that it also happens when that
        // test stops at a failed assertion.
        gfx::TextMeasurer::setCurrent(nullptr);
        ArticleScreens::TearDown();
    }

    // Can also be true before a new load has started, so tests that expect one wait for its rows
    // or its request count as well.
    bool settled() const { return !screen->loading() && !screen->HUD()->isShowing(); }

    // Replaces `screen`, so one test can open several in turn. ASSERT_TRUE would not compile in a
    // function that returns a value, so a timeout is noted with EXPECT_TRUE and the test goes on.
    std::shared_ptr<ArticleCommentViewController> open()
    {
        screen = ArticleCommentViewController::create();
        screen->setArticleID("5101");
        push(screen);
        EXPECT_TRUE(testing_support::runUntil([&] { return settled(); }));
        return screen;
    }

    // The count includes the heading row, which a section has only when it holds comments: 3
    // comments give 4 rows, none gives 0.
    int rows(int section) const { return screen->table()->numberOfRowsInSection(section); }

    // Scrolls the row to the top first, so that the table has a cell for it. The result is null if
    // there is none or it is of another kind. Scrolling may give a cell to another row, so fetch
    // it anew after each call.
    std::shared_ptr<ArtcleCommentCell> cell(int section, int row) const
    {
        screen->table()->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, section), ui::TableViewScrollPosition::Top,
                                                false);
        testing_support::runUntilIdle();
        return std::dynamic_pointer_cast<ArtcleCommentCell>(
            screen->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, section)));
    }

    // Until every worker call started so far has handed its result over and it was handled.
    static bool workersSettled()
    {
        // Shared with the queued blocks, so the flag still exists if they run after this wait has
        // timed out.
        auto drained = std::make_shared<std::atomic<bool>>(false);
        // The barrier runs after the work already on the global queue. Its hop to the main queue
        // then lands behind the results that this work posted there.
        fnd::DispatchQueue::global().barrierAsync(
            [drained] { fnd::DispatchQueue::main().async([drained] { *drained = true; }); });
        return testing_support::runUntil([drained] { return drained->load(); });
    }

    std::mutex mutex;
    long long hot = 3;
    // 25 makes one full page of 20 and a rest of 5.
    long long latest = 25;
    bool dropHot = false;
    // Drops the requests for latest comments, the first page included.
    bool dropPages = false;
    double pageDelay = 0;
    Reply praise = Reply::success();
    std::shared_ptr<ArticleCommentViewController> screen;
};

// Opening sends two requests in a fixed order: the hot comments, then the first window of the
// latest. Row 0 of a section is its heading, 20 high.
TEST_F(ArticleComments, HotThenLatestPagesAndPullsTheNext)
{
    const auto trafficBefore = trafficRows();
    open();
    EXPECT_EQ(sent(ArticleCommentViewController::kListMethod),
              (std::vector<fnd::Value> { { { "targetId", "5101" }, { "targetType", "26" }, { "hotOrLast", "1" } },
                                         { { "targetId", "5101" },
                                           { "targetType", "26" },
                                           { "hotOrLast", "2" },
                                           { "beginIndex", "1" },
                                           { "endIndex", "20" } } }));
    EXPECT_EQ(trafficRows(), trafficBefore + 2);
    EXPECT_EQ(rows(0), 4);
    EXPECT_EQ(rows(1), 21);
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), ui::IndexPath::forRow(0, 1)), 20);
    EXPECT_TRUE(showsText("热门评论"));
    EXPECT_TRUE(screen->NoDataTips()->isHidden());

    screen->commentFooter()->beginRefreshing();
    // 25 comments show that the second page was added to the first and did not replace it.
    ASSERT_TRUE(testing_support::runUntil([&] { return screen->list().size() == 25 && settled(); }));
    const auto asked = sent(ArticleCommentViewController::kListMethod);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].value("beginIndex", fnd::Value()), "21");
    EXPECT_EQ(asked[2].value("endIndex", fnd::Value()), "40");
    EXPECT_FALSE(screen->commentFooter()->isRefreshing());

    // A page with nothing leaves the window where it was.
    screen->commentFooter()->beginRefreshing();
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor(ArticleCommentViewController::kListMethod).size() == 4 && settled(); }));
    // The rows of 21 to 40 moved the window on by a full page, to 41, although they were only
    // five. The empty page after it did not move it again.
    EXPECT_EQ(screen->window().begin, 41);
    EXPECT_EQ(screen->list().size(), 25u);
}

// The label needs both sections empty; comments in one of them are enough to hide it.
TEST_F(ArticleComments, SectionsAndTheNoDataLabel)
{
    const struct {
        long long hot, latest;
        int hotRows, latestRows;
        bool label;
    } cases[] = { { 0, 0, 0, 0, true }, { 0, 3, 0, 4, false }, { 2, 0, 3, 0, false } };
    for (const auto& c : cases) {
        hot = c.hot;
        latest = c.latest;
        open();
        EXPECT_EQ(rows(0), c.hotRows) << c.hot << "/" << c.latest;
        EXPECT_EQ(rows(1), c.latestRows) << c.hot << "/" << c.latest;
        EXPECT_EQ(screen->NoDataTips()->isHidden(), !c.label) << c.hot << "/" << c.latest;
        EXPECT_EQ(screen->NoDataTips()->text(), "暂无审核通过的评论~");
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
}

// In both layouts the row is 30 taller than its text view: 5 above it and 25 below for the time,
// the count and the like button. So 50 gives a row of 80, and 130 a row of 160.
TEST_F(ArticleComments, RowHeightsAndTheLongLayout)
{
    const struct {
        double measured, row, textView;
    } cases[] = { { 30, 80, 50 }, { 100, 160, 130 } };
    hot = 0;
    latest = 1;
    for (const auto& c : cases) {
        // The line height is scaled so that the short comment measures exactly c.measured: at size
        // 12 a factor of 30 / 12 = 2.5 gives 30.
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>(
            gfx::FixedMetricTextMeasurer::Metrics { 0.5, 1.0, c.measured / 12 }));
        EXPECT_DOUBLE_EQ(ArticleCommentViewController::commentRowHeight("写得好"), c.row);
        open();
        EXPECT_DOUBLE_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), ui::IndexPath::forRow(1, 1)), c.row);
        auto row = cell(1, 1);
        ASSERT_NE(row, nullptr);
        const auto text = row->contentLba()->frame();
        EXPECT_EQ(text, (gfx::Rect { 73, 5, 230, c.textView }));
        EXPECT_DOUBLE_EQ(row->line()->frame().maxY(), c.row) << "the row's last point";
        // A tall text pushes time, count and button down. Its view ends at 5 + 130 = 135, so the
        // labels start at 140 and the button at 138.
        if (c.measured >= 50) {
            EXPECT_DOUBLE_EQ(row->timeLab()->frame().y(), text.maxY() + 5);
            EXPECT_DOUBLE_EQ(row->priseNum()->frame().y(), text.maxY() + 5);
            EXPECT_EQ(row->priseBtn()->frame(), (gfx::Rect { 251, text.maxY() + 3, 21, 21 }));
        } else {
            EXPECT_EQ(row->priseBtn()->frame(), (gfx::Rect { 251, 55, 21, 21 }));
        }
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
}

// Follows one like from the tap to the reuse of its cell. The like must belong to the comment and
// not to the cell, or scrolling would lose it or show it on another row.
TEST_F(ArticleComments, ALikeCountsOnceAndStaysWithItsRow)
{
    hot = 0;
    open();
    // Row 0 is the heading, so row 3 holds comment c3 with 3 likes.
    auto row = cell(1, 3);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->priseBtn()->tag(), 11002);
    EXPECT_EQ(row->priseNum()->text(), "3");
    ui::Driver::tap(*row->priseBtn());
    // A second tap while the call runs sends nothing more.
    screen->praiseTapped(11002);
    // Waits for the workers as well as the overlay, so that a second request, had there been one,
    // would be recorded before the count is checked.
    ASSERT_TRUE(workersSettled());
    ASSERT_TRUE(testing_support::runUntil([&] { return !screen->HUD()->isShowing(); }));
    EXPECT_EQ(sent("/ent/praiseComment"), (std::vector<fnd::Value> { { { "commentId", "c3" } } }));
    EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 感谢您的赞美~" }));
    ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));

    // Scrolled away, its cell reused by other rows, and back.
    ASSERT_NE(cell(1, 20), nullptr);
    // This comment is not liked, so its button must be enabled even if its cell served row 3
    // before.
    EXPECT_TRUE(cell(1, 20)->priseBtn()->isEnabled());
    row = cell(1, 3);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->priseNum()->text(), "4");
    EXPECT_FALSE(row->priseBtn()->isEnabled());
    // Calls the handler past the disabled button: the liked comment itself has to turn down
    // another like.
    screen->praiseTapped(11002);
    ASSERT_TRUE(workersSettled());
    EXPECT_EQ(sent("/ent/praiseComment").size(), 1u);
}

TEST_F(ArticleComments, ALikedRowKeepsItsSeparator)
{
    hot = 0;
    latest = 3;
    open();
    // Compares a drawn pixel and not a frame, since a line in the right place can still be
    // covered. The line's bounds are turned into screen coordinates, which index the snapshot
    // directly.
    const auto separatorShows = [&](int row) {
        auto shown = cell(1, row);
        const auto line = shown->line()->convertRectToView(shown->line()->bounds(), nullptr);
        const auto picture = ui::Screen::main().snapshot(1);
        return picture.colorAt(static_cast<int>(line.midX()), static_cast<int>(line.y())).premultipliedArgb()
            == gfx::Color::fromRgb255(229, 229, 229).premultipliedArgb();
    };
    // Checked before the like too, so that a later failure points to the like and not to the
    // drawing in general.
    ASSERT_TRUE(separatorShows(2));
    ui::Driver::tap(*cell(1, 2)->priseBtn());
    ASSERT_TRUE(workersSettled());
    ASSERT_TRUE(testing_support::runUntil([&] { return !alerts().empty() && !screen->HUD()->isShowing(); }));
    ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
    EXPECT_EQ(cell(1, 2)->priseNum()->text(), "3");
    EXPECT_TRUE(separatorShows(2));
    EXPECT_TRUE(separatorShows(1));
}

// When the hot comments fail, the latest are not asked for, so one request is counted; when the
// first page fails, both have gone out. A failed load does not show that there are no comments, so
// the empty text stays hidden.
TEST_F(ArticleComments, AFailureWithNothingLoadedShowsNoEmptyText)
{
    // The hot comments unreachable, or the first latest page of an article without hot ones.
    const struct {
        bool dropHot, dropPages;
        std::size_t asked;
    } cases[] = { { true, false, 1 }, { false, true, 2 } };
    hot = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        // Forgets the requests of the case before, so the count below belongs to this one.
        service.clearRequests();
        {
            std::lock_guard lock(mutex);
            dropHot = c.dropHot;
            dropPages = c.dropPages;
        }
        open();
        EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 请检查网络连接！" }));
        EXPECT_EQ(service.requestsFor(ArticleCommentViewController::kListMethod).size(), c.asked);
        EXPECT_EQ(rows(0) + rows(1), 0);
        EXPECT_TRUE(screen->NoDataTips()->isHidden());
        ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
}

// The list is scrolled to the end of 25 comments and then shrinks to 2. The old offset would lie
// beyond the new content, so the screen has to start at the top again.
TEST_F(ArticleComments, ComingBackStartsAtTheTopOfTheReloadedList)
{
    latest = 25;
    open();
    screen->commentFooter()->beginRefreshing();
    ASSERT_TRUE(testing_support::runUntil([&] { return screen->list().size() == 25u && settled(); }));
    auto& table = *screen->table();
    table.setContentOffset(table.maximumContentOffset());
    {
        std::lock_guard lock(mutex);
        latest = 2;
    }
    reappear();
    // Waiting for exactly 2 comments keeps the old list from passing for the new one.
    ASSERT_TRUE(testing_support::runUntil([&] { return screen->list().size() == 2u && settled(); }));
    EXPECT_EQ(table.contentOffset(), table.minimumContentOffset());
    auto first = table.cellForRowAtIndexPath(ui::IndexPath::forRow(1, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ui::ViewQuery::isVisibleOnScreen(*first));
}

// A refusal and a body that is not JSON end alike: one alert, the count still 1 and the button
// enabled, so the reader can try again.
TEST_F(ArticleComments, ARefusedOrUnreadableLikeFails)
{
    hot = 1;
    for (Reply reply : { Reply::envelope(3001, "refused"), Reply::raw("not json", "application/json") }) {
        {
            std::lock_guard lock(mutex);
            praise = reply;
        }
        open();
        screen->praiseTapped(ArticleCommentViewController::likeTag(0, 1));
        ASSERT_TRUE(workersSettled());
        ASSERT_TRUE(testing_support::runUntil([&] { return !screen->HUD()->isShowing(); }));
        EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 点赞失败!" }));
        ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
        auto row = cell(0, 1);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->priseBtn()->isEnabled());
        EXPECT_EQ(row->priseNum()->text(), "1");
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
}

// Ending the refreshing by hand lets the footer be pulled again while the page is out. What holds
// back the second pull is therefore the screen's own state. The three requests are the hot
// comments, the first page and the second.
TEST_F(ArticleComments, APullWhileAPageIsOutSendsNothing)
{
    open();
    pageDelay = 0.3;
    screen->commentFooter()->beginRefreshing();
    ASSERT_TRUE(screen->loadingPage());
    screen->commentFooter()->endRefreshing();
    screen->commentFooter()->beginRefreshing();
    ASSERT_TRUE(testing_support::runUntil([&] { return settled(); }));
    EXPECT_EQ(service.requestsFor(ArticleCommentViewController::kListMethod).size(), 3u);
    EXPECT_EQ(screen->list().size(), 25u);
}

// Checks two rules on one screen: a reply from before a reload is dropped, and a failed page
// leaves rows and window as they were.
TEST_F(ArticleComments, AReloadDropsTheOldPageAndARefusedPageKeepsTheRows)
{
    open();
    // A page still out when the list appears again counts for nothing.
    pageDelay = 0.3;
    screen->commentFooter()->beginRefreshing();
    ASSERT_TRUE(screen->loadingPage());
    reappear();
    EXPECT_TRUE(screen->list().empty()) << "emptied at once";
    EXPECT_EQ(rows(1), 0);
    ASSERT_TRUE(testing_support::runUntil([&] { return settled(); }));
    pageDelay = 0;
    // 20 comments starting with c1 are the reloaded first page alone; the five of the older page
    // were not added.
    EXPECT_EQ(screen->list().size(), 20u);
    EXPECT_EQ(screen->list().front()->text("id"), "c1");

    dropPages = true;
    screen->commentFooter()->beginRefreshing();
    ASSERT_TRUE(testing_support::runUntil([&] { return !alerts().empty() && settled(); }));
    EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 请检查网络连接！" }));
    EXPECT_EQ(rows(1), 21);
    // The window still begins at 21, so the next pull asks for the failed page again.
    EXPECT_EQ(screen->window().begin, 21);
    EXPECT_TRUE(screen->NoDataTips()->isHidden());
}

TEST_F(ArticleComments, TheBoxOpensTheInputAndTheButtonReturns)
{
    // A plain screen below the comment list gives the article button something to return to.
    auto article = push(BaseViewController::create());
    open();
    // False keeps the field from being edited in place; the tap opens the input screen instead.
    EXPECT_FALSE(screen->textFieldShouldBeginEditing(*screen->commentField()));
    testing_support::runUntilIdle();
    auto input = std::dynamic_pointer_cast<PostCommentViewController>(navigation->topViewController());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->lectureId(), "5101");
    EXPECT_EQ(input->userId(), "1001");
    EXPECT_EQ(input->type(), "26");

    navigation->popViewController(false);
    // Two requests from opening and two from coming back make four.
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return service.requestsFor(ArticleCommentViewController::kListMethod).size() == 4 && settled(); }));
    EXPECT_EQ(screen->list().size(), 20u);

    ui::Driver::tap(*screen->articleBtn());
    ASSERT_TRUE(testing_support::runUntil([&] { return navigation->topViewController() == article; }));
}

// The like is answered 0.2 late, when the screen is popped and the test has let go of it. The
// request is awaited first, to be sure that it went out, and the worker wait then covers its
// result.
TEST_F(ArticleComments, NoLikeReachesAClosedScreen)
{
    hot = 1;
    praise = Reply::success();
    praise.after(0.2);
    open();
    screen->praiseTapped(ArticleCommentViewController::likeTag(0, 1));
    navigation->popViewController(false);
    screen.reset();
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/ent/praiseComment").size() == 1; }));
    ASSERT_TRUE(workersSettled());
    EXPECT_TRUE(alerts().empty());
}

// Article 5101 against a loopback service that answers with `article`; the favourite
// answers `collect`. Signed in as 1001.
class ArticleDetail : public ArticleScreens {
protected:
    void SetUp() override
    {
        ArticleScreens::SetUp();
        service.on(ArticleDetailViewController::kDetailMethod, [this](const loopback::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            // Each answer tells which load it is, so a test can wait for that body.
            fnd::Value answer = article;
            // The mark goes into a copy, so `article` stays as the test set it and the marks do
            // not pile up: the first body ends in load 1, the next in load 2.
            answer["html5"] = fnd::stringValue(article["html5"]) + "<p>load " + std::to_string(++answers) + "</p>";
            return Reply::success(answer);
        });
        service.on("/ent/articleCollect", [this](const loopback::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            return collect;
        });
        service.on(ArticleDetailViewController::kShareTextMethod, [this](const loopback::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            // Takes the prepared replies from the front, one for each request. When none is left
            // the text is a bare {0}, the place where the screen puts the title.
            Reply reply = shareTexts.empty() ? Reply::success({ { "content", "{0}" } }) : shareTexts.front();
            if (!shareTexts.empty())
                shareTexts.erase(shareTexts.begin());
            return reply;
        });
        // Sends the client to the loopback service and sets the store address with which the
        // fallback share text ends.
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() },
                                              { "webRoot", service.baseURL() },
                                              { "storeUrl", "http://s.example/store" } });
    }

    // Pushed with `flag` and `type`, until the article is shown and its body laid out.
    std::shared_ptr<ArticleDetailViewController> open(int flag = 1, std::string type = "")
    {
        // Counts the loads of earlier screens, so a test that opens several waits for the body of
        // this one: after two loads it looks for load 3.
        const auto asked = service.requestsFor(ArticleDetailViewController::kDetailMethod).size();
        screen = ArticleDetailViewController::create();
        screen->setArticleID("5101");
        screen->setFlag(flag);
        screen->setType(std::move(type));
        push(screen);
        EXPECT_TRUE(loaded(asked + 1));
        return screen;
    }

    // Waits for the body with the given number, for the web view to finish and for the scroll view
    // to have a height. On a timeout the part after || notes a failure with the state of each, and
    // its comma expression still gives false.
    bool loaded(std::size_t requests)
    {
        const std::string mark = "load " + std::to_string(requests);
        return testing_support::runUntil([&] {
            return screen->web()->pageText().find(mark) != std::string::npos && !screen->web()->isLoading()
                && screen->scroll()->contentSize().height > 0;
        }) || (ADD_FAILURE() << screen->web()->pageText() << " loading " << screen->web()->isLoading() << " size " << screen->scroll()->contentSize().height << " asked "
                             << service.requestsFor(ArticleDetailViewController::kDetailMethod).size(), false);
    }

    static void dismissAlerts()
    {
        // pressAlertButton returns false when there is no such button left to press, which ends
        // the loop.
        while (ui::Driver::pressAlertButton("确定"))
            testing_support::runUntilIdle();
    }

    // Old alerts are cleared first, so the one returned belongs to this click. The string is empty
    // if none came in time.
    std::string collectOnce()
    {
        dismissAlerts();
        screen->collectBtnClick();
        EXPECT_TRUE(testing_support::runUntil([&] { return !screen->collecting() && !alerts().empty(); }));
        return alerts().empty() ? std::string() : alerts().back();
    }

    std::mutex mutex;
    int answers = 0;
    // The script would replace the whole body, so its text on the page would mean that it ran.
    fnd::Value article { { "articleId", "5101" }, { "title", "走进星河" }, { "commentCnt", "0" },
                         { "isCollect", "0" },     { "entId", "41" },       { "entName", "星河科技有限公司" },
                         { "html5", "<h1>走进星河</h1><p>正文</p><p><a href=\"https://other.example.org/a\">外链</a></p>"
                                    "<script>document.body.innerHTML = '改写';</script>" } };
    Reply collect = Reply::success();
    // The share-text replies in the order they are asked for.
    std::vector<Reply> shareTexts;
    std::shared_ptr<ArticleDetailViewController> screen;

    // A tap on a channel of the panel, slid open first.
    void tapChannel(int index)
    {
        // Another click would close an open panel, so it is clicked only while the button is not
        // selected. That state follows the click later and has to be waited for.
        if (!screen->shareBtn()->isSelected()) {
            screen->shareBtnClick();
            ASSERT_TRUE(testing_support::runUntil([&] { return screen->shareBtn()->isSelected(); }));
        }
        auto button = std::dynamic_pointer_cast<ui::Button>(
            ui::ViewQuery::findByTag(*screen->moreView(), ShareViewController::kChannelTagBase + index));
        // Ends this helper and not the calling test, which then finds no post.
        ASSERT_TRUE(button);
        ui::Driver::tap(*button);
        testing_support::runUntilIdle();
    }

    // The posts made once every share text asked for has been handled.
    std::vector<svc::SharePost> postsWhenFetched()
    {
        EXPECT_TRUE(testing_support::runUntil([&] { return !screen->fetchingShareText(); }));
        testing_support::runUntilIdle();
        return svc::SocialShare::shared().posts();
    }
};

// Each appearance asks for the article again and shows the count of the newest reply: 0 gives the
// bare word, 12 gives (12) before it.
TEST_F(ArticleDetail, EachAppearanceAsksAndShowsTheCount)
{
    open();
    EXPECT_EQ(screen->commentBtn()->titleForState(ui::ControlState::Normal), "评论");
    EXPECT_EQ(screen->collectLabel()->text(), "收藏");
    {
        std::lock_guard lock(mutex);
        article["commentCnt"] = "12";
    }
    reappear();
    ASSERT_TRUE(loaded(2));
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return screen->commentBtn()->titleForState(ui::ControlState::Normal) == "(12)评论"; }));
    // Removing the user data signs the reader out. The next request then carries an empty userId,
    // not a missing one.
    Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
    reappear();
    ASSERT_TRUE(loaded(3));
    EXPECT_EQ(sent(ArticleDetailViewController::kDetailMethod),
              (std::vector<fnd::Value> { { { "articleId", "5101" }, { "userId", "1001" } },
                                         { { "articleId", "5101" }, { "userId", "1001" } },
                                         { { "articleId", "5101" }, { "userId", "" } } }));
}

TEST_F(ArticleDetail, TheBodyRunsNoScriptAndItsLinksOpenOutside)
{
    open();
    EXPECT_NE(screen->web()->pageText().find("正文"), std::string::npos);
    EXPECT_EQ(screen->web()->pageText().find("改写"), std::string::npos);
    // The web view is as tall as its content, so the outer scroll view does the scrolling and ends
    // 20 below the body.
    EXPECT_DOUBLE_EQ(screen->web()->frame().height(), screen->web()->fittedHeight());
    EXPECT_DOUBLE_EQ(screen->scroll()->contentSize().height, screen->web()->frame().maxY() + 20);
    ASSERT_TRUE(screen->web()->tapLink("外链"));
    testing_support::runUntilIdle();
    EXPECT_EQ(ui::Application::shared().openedURLs(), (std::vector<std::string> { "https://other.example.org/a" }));
    EXPECT_NE(screen->web()->pageText().find("正文"), std::string::npos) << "the article stays";
}

// Nearly every article holds a picture of no stated size: the body grows when it comes, and the
// screen's scroll reaches the body's end, whose link answers there.
TEST_F(ArticleDetail, ABodyWhosePictureStatesNoSizeScrollsToItsLastLine)
{
    const auto picture = gfx::Image::filled(gfx::Color { 0, 0.5, 1, 1 }, { 300, 200 }).pngData();
    ASSERT_TRUE(picture);
    service.onPath("/pictures/body.png", Reply::raw(std::string(picture->begin(), picture->end()), "image/png"));
    {
        std::lock_guard lock(mutex);
        article["html5"] = "<h1>走进星河</h1><p><img src=\"" + service.url("/pictures/body.png")
            + "\"></p><h2>二、给同学们的建议</h2><p><a href=\"https://other.example.org/guide\">校园招聘指南</a></p>";
    }
    open();
    // open() is content with the text and a first height. This wait lets a layout that follows the
    // picture settle too.
    testing_support::runUntilQuiet();
    const auto& web = screen->web();
    const auto links = web->links();
    const auto guide = std::find_if(links.begin(), links.end(), [](const auto& link) { return link.text == "校园招聘指南"; });
    ASSERT_NE(guide, links.end());
    ASSERT_FALSE(guide->boxes.empty());
    // A link broken over several lines has several boxes; the last one is where the body ends.
    const gfx::Rect line = guide->boxes.back();
    EXPECT_GT(line.minY(), 200) << "below the picture";
    EXPECT_DOUBLE_EQ(web->frame().height(), web->fittedHeight());
    EXPECT_GE(web->frame().height(), line.maxY());
    EXPECT_DOUBLE_EQ(screen->scroll()->contentSize().height, web->frame().maxY() + 20);

    screen->scroll()->setContentOffset(screen->scroll()->maximumContentOffset());
    testing_support::runUntilIdle();
    // The link's box is in the coordinates of the web content and must be converted for a tap on
    // the screen. The tap misses if the scroll stops short of the body's end.
    ui::Driver::tapAt(web->scrollView()->convertPointToView({ line.midX(), line.midY() }, nullptr));
    testing_support::runUntilIdle();
    EXPECT_EQ(ui::Application::shared().openedURLs(), (std::vector<std::string> { "https://other.example.org/guide" }));
}

// A body picture that comes only after the body's 30-second finish makes the body taller later:
// the screen follows it, the body's frame its new height, and below it the scroll's end (flag 1)
// or the way to the company (flag 0).
TEST_F(ArticleDetail, APictureThatComesAfterTheFinishGrowsTheScreenWithTheBody)
{
    const auto picture = gfx::Image::filled(gfx::Color { 0, 0.5, 1, 1 }, { 300, 200 }).pngData();
    ASSERT_TRUE(picture);
    const std::string bytes(picture->begin(), picture->end());
    for (const int flag : { 1, 0 }) {
        SCOPED_TRACE(flag);
        // Let go however the row ends, so that the service's thread is never left waiting.
        struct Held {
            std::atomic<bool> asked { false };
            // The handler waits until this is no longer false, so it must be set before the
            // notify; a waiter woken earlier would go back to waiting.
            std::atomic<bool> released { false };
            void release()
            {
                released = true;
                released.notify_all();
            }
        };
        // Shared with the handler, which may still be using it when this round of the loop ends.
        auto held = std::make_shared<Held>();
        // Frees nothing: the deleter only calls release(), and the memory belongs to `held`.
        // Declared after `held`, it is destroyed first, while the state still exists.
        const std::unique_ptr<Held, void (*)(Held*)> releaseAtEnd(held.get(), [](Held* h) { h->release(); });
        // An optional, so that the hold can be ended in the middle of the round and not only at
        // its end.
        std::optional<testing_support::WorkHold> holding(std::in_place);
        const std::string path = "/pictures/late" + std::to_string(flag) + ".png";
        service.onPath(path, [held, bytes](const loopback::ReceivedRequest&) {
            held->asked = true;
            held->released.wait(false);
            return Reply::raw(bytes, "image/png");
        });
        {
            std::lock_guard lock(mutex);
            article["html5"] = "<h1>走进星河</h1><p><img src=\"" + service.url(path) + "\"></p><p>末行</p>";
        }
        // open() does not fit here: it waits for the web view to stop loading, and the picture is
        // still held back.
        screen = ArticleDetailViewController::create();
        screen->setArticleID("5101");
        screen->setFlag(flag);
        screen->setType("3");
        push(screen);
        const auto& web = screen->web();
        // The text must be shown and the picture asked for before the clock moves, or the finish
        // would not come with the picture still out.
        ASSERT_TRUE(testing_support::runUntil([&] { return held->asked.load() && web->pageText().find("末行") != std::string::npos; }));
        testing_support::runUntilIdle();
        testing_support::advance(31);
        ASSERT_FALSE(web->isLoading()) << "the finish came without the picture";
        const double withoutPicture = web->frame().height();
        ASSERT_GT(withoutPicture, 0);

        held->release();
        holding.reset();
        // The picture is 200 high, so more than 100 of growth tells its arrival from a small
        // change in layout.
        ASSERT_TRUE(testing_support::runUntil([&] { return web->fittedHeight() > withoutPicture + 100; }, 10)) << "the picture came";
        testing_support::runUntilIdle();
        EXPECT_DOUBLE_EQ(web->frame().height(), web->fittedHeight());
        if (flag == 1) {
            EXPECT_DOUBLE_EQ(screen->scroll()->contentSize().height, web->frame().maxY() + 20);
            EXPECT_GT(screen->scroll()->contentSize().height, withoutPicture + 100);
        } else {
            ASSERT_TRUE(screen->companyBtn());
            EXPECT_DOUBLE_EQ(screen->companyBtn()->frame().y(), web->frame().maxY() + 40);
            EXPECT_GT(screen->companyBtn()->frame().y(), withoutPicture + 100);
        }
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
}

TEST_F(ArticleDetail, AnUnreachableArticleSaysSoAndShowsNothingOfIt)
{
    // Takes the place of the fixture's handler. No body will come, so the test waits for the alert
    // and not with open().
    service.on(ArticleDetailViewController::kDetailMethod, Reply::dropConnection());
    screen = ArticleDetailViewController::create();
    screen->setArticleID("5101");
    screen->setFlag(1);
    push(screen);
    ASSERT_TRUE(testing_support::runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 网络异常，请检查网络设置" }));
    testing_support::runUntilIdle();
    EXPECT_EQ(screen->web()->pageText().find("走进星河"), std::string::npos);
    EXPECT_EQ(screen->commentBtn()->currentTitle(), "评论");
}

// Of these cases only flag 0 with type 3 offers the company; flag 1 and the types 9 and 10 do not.
TEST_F(ArticleDetail, TheWayToTheCompany)
{
    const struct {
        int flag;
        const char* type;
        bool shown;
    } cases[] = { { 1, "3", false }, { 0, "9", false }, { 0, "10", false }, { 0, "3", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flag) + "/" + c.type);
        open(c.flag, c.type);
        // Two more finished loads of the body.
        screen->webViewDidFinishLoad(*screen->web());
        screen->webViewDidFinishLoad(*screen->web());
        const auto& items = screen->navigationItem().rightBarButtonItems();
        // Counts the buttons by title among the subviews, because companyBtn() gives a single one
        // and would not show a duplicate added by the extra finishes.
        int companyButtons = 0;
        for (const auto& view : screen->scroll()->subviews()) {
            if (auto button = std::dynamic_pointer_cast<ui::Button>(view);
                button && button->titleForState(ui::ControlState::Normal) == ArticleDetailViewController::kCompanyButtonTitle)
                ++companyButtons;
        }
        EXPECT_EQ(companyButtons, c.shown ? 1 : 0) << c.flag << "/" << c.type;
        if (!c.shown) {
            EXPECT_TRUE(items.empty()) << c.flag << "/" << c.type;
        } else {
            ASSERT_EQ(items.size(), 2u);
            EXPECT_TRUE(items[0]->isFixedSpace());
            EXPECT_EQ(items[1]->title(), "前往企业");
            EXPECT_DOUBLE_EQ(screen->companyBtn()->frame().y(), screen->web()->frame().maxY() + 40);
            // With the company button the scroll ends 20 below the button and no longer 20 below
            // the body.
            EXPECT_DOUBLE_EQ(screen->scroll()->contentSize().height, screen->companyBtn()->frame().maxY() + 20);
            ui::Driver::tap(*screen->companyBtn());
            testing_support::runUntilIdle();
            auto company = std::dynamic_pointer_cast<EntDetailViewController>(navigation->topViewController());
            ASSERT_NE(company, nullptr);
            EXPECT_EQ(company->entID(), "41");
            // Leaves the company screen. The pop after the branch then removes the article in each
            // case.
            navigation->popViewController(false);
        }
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
}

TEST_F(ArticleDetail, TheFavourite)
{
    const struct {
        Reply reply;
        const char* alert;
        bool selected;
    } cases[] = { { Reply::success(), "提示 / 收藏成功!", true },
                  { Reply::envelope(3001, "refused"), "提示 / 收藏失败!", false },
                  { Reply::raw("not json", "application/json"), "提示 / 收藏失败!", false } };
    // A new screen for each reply, since one that already shows the favourite as kept would send
    // nothing more.
    for (const auto& c : cases) {
        {
            std::lock_guard lock(mutex);
            collect = c.reply;
        }
        open();
        EXPECT_EQ(collectOnce(), c.alert);
        EXPECT_EQ(screen->collectBtn()->isSelected(), c.selected);
        EXPECT_EQ(screen->collectLabel()->text(), c.selected ? "已收藏" : "收藏");
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
    EXPECT_EQ(sent("/ent/articleCollect").size(), 3u);
    EXPECT_EQ(sent("/ent/articleCollect").front(), (fnd::Value { { "articleId", "5101" }, { "userId", "1001" } }));

    // Kept already: said so, nothing sent.
    {
        std::lock_guard lock(mutex);
        article["isCollect"] = "1";
    }
    open();
    EXPECT_TRUE(screen->collectBtn()->isSelected());
    EXPECT_EQ(screen->collectLabel()->text(), "已收藏");
    dismissAlerts();
    screen->collectBtnClick();
    EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 您已经收藏过该文章!" }));
    // Still three: the article's isCollect was enough to answer the click without a request.
    EXPECT_EQ(sent("/ent/articleCollect").size(), 3u);
}

TEST_F(ArticleDetail, SignedOutActionsOpenTheSignIn)
{
    open();
    // Signs out only after the article has loaded, so each action has to look at the sign-in
    // itself when it is used.
    Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
    const std::function<void()> actions[] = { [&] { screen->collectBtnClick(); },
                                              [&] { screen->commentBtnClick(); },
                                              [&] { EXPECT_FALSE(screen->textFieldShouldBeginEditing(*screen->commentField())); } };
    for (const auto& action : actions) {
        action();
        testing_support::runUntilIdle();
        auto signIn = std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController());
        ASSERT_NE(signIn, nullptr);
        // The article page must be the delegate of the sign-in screen it opened, whichever action
        // led there.
        EXPECT_EQ(signIn->delegate(), screen);
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
    EXPECT_TRUE(service.requestsFor("/ent/articleCollect").empty());
}

TEST_F(ArticleDetail, TheBoxTheCommentsAndThePanel)
{
    open();
    EXPECT_FALSE(screen->textFieldShouldBeginEditing(*screen->commentField()));
    testing_support::runUntilIdle();
    auto input = std::dynamic_pointer_cast<PostCommentViewController>(navigation->topViewController());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->lectureId(), "5101");
    EXPECT_EQ(input->type(), "26");
    navigation->popViewController(false);
    testing_support::runUntilIdle();

    ui::Driver::tap(*screen->commentBtn());
    testing_support::runUntilIdle();
    auto comments = std::dynamic_pointer_cast<ArticleCommentViewController>(navigation->topViewController());
    ASSERT_NE(comments, nullptr);
    EXPECT_EQ(comments->articleID(), "5101");
    navigation->popViewController(false);
    testing_support::runUntilIdle();

    const double height = ui::Screen::main().bounds().height();
    EXPECT_TRUE(screen->shareBtn()->superview() != nullptr) << "on the bar";
    screen->shareBtnClick();
    // The frame has its end value right after the click, while the button's selected state follows
    // later. So the first is compared at once and the second is waited for.
    EXPECT_DOUBLE_EQ(screen->moreView()->frame().y(), height - 250);
    ASSERT_TRUE(testing_support::runUntil([&] { return screen->shareBtn()->isSelected(); }));
    screen->shareBtnClick();
    EXPECT_DOUBLE_EQ(screen->moreView()->frame().y(), height);
    ASSERT_TRUE(testing_support::runUntil([&] { return !screen->shareBtn()->isSelected(); }));
}

// Both places marked {0} take the title in its title marks. The text is asked for by key when the
// channel is tapped, and the post carries no picture.
TEST_F(ArticleDetail, AChannelPostsTheShareTextWithTheTitle)
{
    shareTexts = { Reply::success({ { "content", "推荐{0}，读完{0}再投递" } }) };
    open();
    dismissAlerts();
    tapChannel(5);
    const auto posts = postsWhenFetched();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].channel, svc::ShareChannel::WeChatTimeline);
    EXPECT_EQ(posts[0].text, "推荐《走进星河》，读完《走进星河》再投递");
    EXPECT_FALSE(posts[0].picture.has_value());
    EXPECT_EQ(screen->count(), 5);
    EXPECT_EQ(sent(ArticleDetailViewController::kShareTextMethod),
              (std::vector<fnd::Value> { { { "key", "AD_ENT_ARTICLE_SHARE" } } }));
    // The test reports the outcome of the post itself; the thanks appear only after that.
    ASSERT_TRUE(svc::SocialShare::shared().finishPost(svc::kSharePostSucceeded));
    testing_support::runUntilIdle();
    EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 分享成功！" }));
    EXPECT_TRUE(screen->shareBtn()->isSelected()) << "the panel stays open";
}

// The first text comes 0.5 late, so the second can overtake it. Index 4 must still post 甲 to
// WeChatSession and index 2 must post 乙 to Email.
TEST_F(ArticleDetail, EachShareTextGoesToTheChannelItWasAskedFor)
{
    // The first text comes after the second was asked for.
    shareTexts = { std::move(Reply::success({ { "content", "甲{0}" } }).after(0.5)),
                   Reply::success({ { "content", "乙{0}" } }) };
    open();
    dismissAlerts();
    tapChannel(4);
    // Replies pair with requests in the order the service took them: take the first one first.
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return sent(ArticleDetailViewController::kShareTextMethod).size() == 1; }));
    tapChannel(2);
    const auto posts = postsWhenFetched();
    ASSERT_EQ(posts.size(), 2u);
    // Keyed by channel, so the comparison does not depend on which of the two posts was made
    // first.
    std::map<svc::ShareChannel, std::string> texts;
    for (const auto& post : posts)
        texts[post.channel] = post.text;
    EXPECT_EQ(texts, (std::map<svc::ShareChannel, std::string> { { svc::ShareChannel::WeChatSession, "甲《走进星河》" },
                                                                 { svc::ShareChannel::Email, "乙《走进星河》" } }));
    // A post given up on says nothing.
    ASSERT_TRUE(svc::SocialShare::shared().finishPost(svc::kSharePostCancelled));
    ASSERT_TRUE(svc::SocialShare::shared().finishPost(svc::kSharePostCancelled));
    testing_support::runUntilIdle();
    EXPECT_TRUE(alerts().empty());
}

// Only a lost connection leads to the fallback text, which ends in the store address. A refusal or
// an unreadable reply posts nothing.
TEST_F(ArticleDetail, AnUnreachableShareTextPostsTheFallbackAndARefusalNothing)
{
    const std::string fallback = std::string(ShareViewController::kFallbackText) + "http://s.example/store";
    const struct {
        Reply reply;
        std::optional<std::string> posted;
    } cases[] = { { Reply::dropConnection(), fallback },
                  { Reply::envelope(5001, "refused"), std::nullopt },
                  { Reply::raw("not json", "application/json"), std::nullopt } };
    open();
    for (const auto& c : cases) {
        // Forgets the posts of the case before, since the screen and the shared service stay the
        // same through the loop.
        svc::SocialShare::shared().reset();
        shareTexts = { c.reply };
        tapChannel(3);
        const auto posts = postsWhenFetched();
        ASSERT_EQ(posts.size(), c.posted ? 1u : 0u) << (c.posted ? *c.posted : "nothing");
        if (c.posted) {
            EXPECT_EQ(posts[0].channel, svc::ShareChannel::Sms);
            EXPECT_EQ(posts[0].text, *c.posted);
        }
    }
}

// The screen's one reply handler serves the article and the share texts: the note names the
// call that was answered.
TEST_F(ArticleDetail, AnUnreadableReplyIsNotedWithTheMethodItAnswered)
{
    open();
    // The lone byte e9 is a letter in Latin-1 but not valid UTF-8 before a quote, so the reply
    // fails on its encoding although its JSON is otherwise complete.
    const std::string latin1 = "{\"mobileRespHeader\": {\"respCode\": 2000}, \"mobileRespBody\": {\"data\": {\"content\": \"caf\xe9\"}}}";
    shareTexts = { Reply::raw(latin1, "application/json") };
    testing::internal::CaptureStderr();
    tapChannel(3);
    const auto posts = postsWhenFetched();
    // Read only after the fetch has ended, because the note is written when the reply is handled.
    const auto said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(posts.empty());
    EXPECT_NE(said.find(std::string("jobclient: the service sent an unreadable reply (not UTF-8) to ")
                        + ArticleDetailViewController::kShareTextMethod + "\n"),
              std::string::npos)
        << said;
}

} // namespace
