/*
 * Drives the company screens, their item lists and the company news list against a loopback
 * service, and checks what they send, show and open. A test registers canned replies by path,
 * pushes a screen onto the navigation stack, waits until a state is reached, then compares the
 * recorded requests, labels, frames or alerts with expected values. The builders at the top make
 * numbered items, so a row's index predicts its ids and texts. Paged replies are cut from those
 * items by the window in the request, which lets one handler serve first pages, later pages and
 * empty ones. Replies have to be registered before the push, since appearing is what makes the
 * screens fetch.
 */
#include "account/UserLoginViewController.h"
#include "community/ArticleDetailViewController.h"
#include "company/BookEntViewController.h"
#include "company/EntDetailViewController.h"
#include "company/EntDynamicViewCell.h"
#include "company/EntDynamicViewController.h"
#include "company/EntJobListViewController.h"
#include "company/JobDynamicViewCell.h"
#include "jobs/PartTimeViewController.h"
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/jobs/PostingFixture.h"
#include "views/JobCommentCell.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

using loopback::Reply;

namespace {

// The index is woven into the id, texts and view count, so a test can predict a row: article(2)
// has id 5102, title 文章2 and count 12.
fnd::Value article(int i)
{
    return {{"articleId", std::to_string(5100 + i)}, {"title", "文章" + std::to_string(i)},
            {"content", "内容" + std::to_string(i)}, {"picUrl", "/images/article-1.png"},
            {"viewCnt", std::to_string(10 + i)}};
}

// Ids count up from 880300, so job(3) is 880303. The jobType "2" is what a posting opened from the
// list later reports as its type.
fnd::Value job(int i)
{
    return {{"jobId", std::to_string(880300 + i)}, {"jobType", "2"}, {"jobName", "职位" + std::to_string(i)},
            {"entName", "星河科技"}, {"entAddress", "北京"}, {"inValidTime", "2027-01-31"},
            {"minSalary", "3000"}, {"maxSalary", "5000"}};
}

// A list of `total` items under `key`, cut to the 1-based window asked for.
loopback::LoopbackService::Handler windowed(int total, std::string key, std::function<fnd::Value(int)> item,
                                            double delay = 0)
{
    // Captures by copy, because the handler runs long after windowed has returned.
    return [=](const loopback::ReceivedRequest& request) {
        // Both ends arrive as strings and are inclusive. With a total of 25, the window 11-20
        // gives ten items, 21-30 gives the five items 21 to 25, and a window past the total gives
        // an empty array.
        const int begin = std::stoi(request.parameter->value("beginIndex", "0"));
        const int end = std::stoi(request.parameter->value("endIndex", "0"));
        fnd::Value items = fnd::Value::array();
        for (int i = begin; i <= std::min(end, total); ++i)
            items.push_back(item(i));
        // An empty window is still a success with an empty array under the key, which is how the
        // tests tell "no more data" from a failure.
        auto reply = Reply::success({{key, items}});
        if (delay > 0)
            reply.after(delay);
        return reply;
    };
}

// Adds helpers that open the screens and read back what they show. The base fixture supplies the
// service, the navigation stack, sign-in, waiting and the alert checks used throughout.
class CompanyScreensTest : public PostingFixture {
protected:
    std::shared_ptr<EntDetailViewController> showCompany(const std::string& entId = "41")
    {
        // The id is set before the push, because the fetch made on appearance sends it as entId.
        auto company = EntDetailViewController::create();
        company->setEntID(entId);
        company->setEntName("星河科技");
        push(company);
        return company;
    }

    // A button without a title reads as an empty string, so a wait on a title simply keeps waiting
    // until one is set.
    std::string rightTitle(BaseViewController& screen) const
    {
        return screen.rightNavItem()->title().value_or("");
    }

    // Reads a badge as the user would see it. No cell for the row, no badge in the cell and a
    // hidden badge come back alike as an empty string.
    std::string badgeOf(EntDetailViewController& company, int row)
    {
        auto cell = company.table()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        auto badge = cell ? std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(
                                EntDetailViewController::kBadgeTag))
                          : nullptr;
        return !badge || badge->isHidden() ? "" : badge->text();
    }

    // Lists the windows asked for, in the order sent() returns the requests, as text such as
    // "11-20". A request lacking one end shows a gap there instead of failing.
    std::vector<std::string> windowsAsked(const std::string& method) const
    {
        std::vector<std::string> windows;
        for (const auto& request : sent(method))
            windows.push_back(request.parameter->value("beginIndex", "") + "-" + request.parameter->value("endIndex", ""));
        return windows;
    }

    std::shared_ptr<EntJobListViewController> showList(int type, const std::string& entId = "41")
    {
        // Type and id go in before the push: the type picks the path and parameters of the first
        // page, so setting it later would be too late for that request.
        auto list = EntJobListViewController::create();
        list->setType(type);
        list->setEntID(entId);
        push(list);
        return list;
    }

    // The sample pictures of the web folder, as the service's web root serves them.
    void servePictures()
    {
        // The pictures are found relative to the parent of the resources directory. If the folder
        // is missing, the directory iterator throws and the test fails there.
        const auto folder = std::filesystem::path(JOBCLIENT_RESOURCES_DIR).parent_path() / "tools/sample-service/web/images";
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // Opened as binary so that the image bytes reach the reply unaltered.
            std::ifstream file(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // The path matches the /images/ addresses that the item builders put in picUrl, logo
            // and imgs.
            service.onPath("/images/" + entry.path().filename().string(), Reply::raw(bytes, "image/png"));
        }
    }

    // A screen that has not created its overlay counts as not showing one, so the null check comes
    // first.
    bool overlayShows(BaseViewController& screen) const { return screen.HUD() && !screen.HUD()->isHidden(); }
};

// Goes through three appearances: signed out and subscribed, signed in and subscribed, signed in
// and unsubscribed. Only the second may ask for the message counters, as they need both a user and
// a subscription.
TEST_F(CompanyScreensTest, CompanyIsFetchedOnEveryAppearanceAndItsTitleFollowsIssub)
{
    // The handler reads this at the time of each request, so changing it alters the next reply
    // without registering a new handler.
    std::atomic<int> issub{1};
    service.on("/partTime/entDetail", [&](const loopback::ReceivedRequest&) {
        return Reply::success({{"entDescrption", "简介"}, {"issub", std::to_string(issub.load())}});
    });
    service.on("/like/entMsgCnt", Reply::success({{"messages", fnd::Value::array()}}));

    // Signed out: an empty user id, and no counters even when subscribed.
    auto company = showCompany("E-17");
    ASSERT_TRUE(waitFor([&] { return rightTitle(*company) == "已订阅"; }));
    EXPECT_EQ(company->title(), "企业详情");
    EXPECT_FALSE(showsText("星河科技")) << "the name is kept, never shown";
    EXPECT_EQ(lastParameter("/partTime/entDetail"), (fnd::Value{{"entId", "E-17"}, {"userId", ""}}));
    // Gives a wrongly sent counters request time to arrive; without the pause the check for none
    // could pass too early.
    settle();
    EXPECT_TRUE(sent("/like/entMsgCnt").empty());
    EXPECT_FALSE(overlayShows(*company));

    signIn("42");
    // Covering the company screen and uncovering it makes it appear again, which triggers the
    // second fetch, now with the user id.
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    ASSERT_TRUE(waitFor([&] { return sent("/partTime/entDetail").size() == 2 && sent("/like/entMsgCnt").size() == 1; }));
    EXPECT_EQ(lastParameter("/partTime/entDetail"), (fnd::Value{{"entId", "E-17"}, {"userId", "42"}}));
    EXPECT_EQ(lastParameter("/like/entMsgCnt"), (fnd::Value{{"entId", "E-17"}, {"userId", "42"}}));

    issub = 0;
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    ASSERT_TRUE(waitFor([&] { return rightTitle(*company) == "订阅"; }));
    settle();
    // Still the one request from the previous appearance: the unsubscribed reply added none.
    EXPECT_EQ(sent("/like/entMsgCnt").size(), 1u);
}

// A row takes the count whose subType is the row number plus one: row 1 shows subType 2 and row 3
// shows subType 4. The first half checks that rule directly, the second half on the drawn rows.
TEST_F(CompanyScreensTest, BadgesShowPositiveCountsOfTheRowsKind)
{
    struct Case {
        fnd::Value messages;
        int row;
        std::string badge;
    };
    // Covers numbers and numeric strings, a kind belonging to another row, and zero and negative
    // counts, which give no badge. SubType 5 on row 3 guards against matching by anything looser
    // than row plus one.
    const Case cases[] = {
        {{{{"subType", 2}, {"msgCnt", 3}}}, 1, "3"},
        {{{{"subType", "2"}, {"msgCnt", "3"}}}, 1, "3"},
        {{{{"subType", 2}, {"msgCnt", 3}}}, 0, ""},
        {{{{"subType", 1}, {"msgCnt", 0}}}, 0, ""},
        {{{{"subType", 1}, {"msgCnt", -1}}}, 0, ""},
        {{{{"subType", 5}, {"msgCnt", 4}}}, 3, ""},
        {{{{"subType", 4}, {"msgCnt", 12}}}, 3, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fnd::jsonText(c.messages) + " row " + std::to_string(c.row));
        // badgeText takes a vector, so the JSON array is copied element by element into one.
        const std::vector<fnd::Value> unread(c.messages.begin(), c.messages.end());
        EXPECT_EQ(EntDetailViewController::badgeText(unread, c.row), c.badge);
    }

    // On the screen: the rows drawn from the counters reply, and cleared with them.
    signIn("42");
    service.on("/partTime/entDetail", Reply::success({{"entDescrption", "简介"}, {"issub", "1"}}));
    // Two entries, but just one belongs to a checked row: subType 2 puts "3" on row 1, while the 7
    // of subType 5 must not turn up on row 3.
    service.on("/like/entMsgCnt", Reply::success({{"messages", {{{"subType", "2"}, {"msgCnt", "3"}},
                                                                {{"subType", "5"}, {"msgCnt", "7"}}}}}));
    auto company = showCompany();
    // Both entries are kept in the unread list, including the one without a matching row; the
    // choice is made when a badge text is worked out.
    ASSERT_TRUE(waitFor([&] { return company->unReadList().size() == 2; }));
    // Lays the table out now, so that the cells read below were filled from the counters and not
    // before them.
    company->table()->layoutIfNeeded();
    EXPECT_EQ(badgeOf(*company, 0), "");
    EXPECT_EQ(badgeOf(*company, 1), "3");
    EXPECT_EQ(badgeOf(*company, 3), "");
    EXPECT_TRUE(showsText("热招职位"));
}

TEST_F(CompanyScreensTest, DescriptionSectionIsLaidOutByTheMeasuredText)
{
    // 13-point wide characters, lines of 15.6: 310 points hold 23 characters a line.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>());
    // Counts characters, not bytes: 69 fill exactly three lines of 23, 92 fill four and 115 fill
    // five.
    auto chars = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "字";
        return text;
    };
    // Positions are in the scroll view's coordinates. The text box starts at 150 and is 99 high
    // while collapsed.
    struct Case {
        const char* name;
        std::optional<std::string> description;
        bool button;
        double stripTop; // -1: no strip
        double tableTop;
        double boxAfterMore; // the box's height after "查看更多"
    };
    // Five lines measure 5 x 15.6 = 78, and the 30 added on expanding give 108, more than 99, so
    // the box grows. Four lines give 62.4 + 30 = 92.4, so the box stays at 99 although the button
    // is there. An empty description and a missing one differ: the empty one drops the strip and
    // moves the table up to 150.
    const Case cases[] = {
        {"empty", std::string(), false, -1, 150, 99},
        {"missing", std::nullopt, false, 304, 324, 99},
        {"three lines", chars(69), false, 304, 324, 99},
        {"four lines: +30 stays within 99", chars(92), true, 304, 324, 99},
        {"five lines", chars(115), true, 304, 324, 78 + 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::Value data{{"issub", "0"}};
        // For the missing case the key is left out of the reply altogether, which the screen
        // treats differently from an empty string.
        if (c.description)
            data["entDescrption"] = *c.description;
        service.on("/partTime/entDetail", Reply::success(data));
        showRoot(ui::ViewController::create());
        auto company = showCompany();
        // The flag turning 1 is the sign that the company reply has been handled, so frames are
        // compared after it and not before.
        ASSERT_TRUE(waitFor([&] { return company->flag() == 1; }));
        EXPECT_EQ(company->table()->frame().y(), c.tableTop);
        // The table takes 240 points, so the page ends at 324 + 240 = 564 with a strip and at 390
        // without one.
        EXPECT_EQ(company->scroll()->contentSize().height, c.tableTop + 240);
        // The button may exist and yet be detached, so being shown means having a superview.
        EXPECT_EQ(company->moreBtn() && company->moreBtn()->superview() != nullptr, c.button);
        // The empty description has neither strip nor button, so there is nothing to expand and
        // the rest of the case is skipped.
        if (c.stripTop < 0) {
            EXPECT_FALSE(company->shadowView());
            EXPECT_FALSE(company->moreBtn());
            continue;
        }
        ASSERT_TRUE(company->shadowView());
        EXPECT_EQ(company->shadowView()->frame().y(), c.stripTop);
        // The collapsed box ends at 249 and the strip sits 55 below it, at 304. The table follows
        // 20 further down, at 324.
        EXPECT_EQ(company->shadowView()->frame().y() - (150 + 99), 55);

        // Called directly, also for cases whose button is not on screen, to show that expanding a
        // short text leaves the layout alone.
        company->moreBtnClick();
        const double box = company->entTextContent()->frame().height();
        EXPECT_NEAR(box, c.boxAfterMore, 0.01);
        // For five lines the box is 108 high, so the strip moves to 150 + 108 + 5 = 263 and the
        // table to 278. The gap shrinks from 55 to 5 because the button no longer needs the space.
        if (box > 99) {
            EXPECT_FALSE(company->moreBtn()->superview()) << "the button goes";
            EXPECT_NEAR(company->shadowView()->frame().y(), 150 + box + 5, 0.01);
            EXPECT_EQ(company->shadowView()->frame().height(), 15);
            EXPECT_NEAR(company->table()->frame().y(), 150 + box + 20, 0.01);
        } else {
            EXPECT_EQ(company->table()->frame().y(), c.tableTop) << "nothing moves";
            EXPECT_EQ(company->moreBtn()->superview() != nullptr, c.button);
        }
        // The scrollable height has to follow the table, or the last rows could not be reached
        // after expanding.
        EXPECT_NEAR(company->scroll()->contentSize().height, company->table()->frame().y() + 240, 0.01);
    }
    // Removes the fixed measurer again, since it would otherwise go on affecting layouts outside
    // this test.
    gfx::TextMeasurer::setCurrent(nullptr);
}

// Subscribing and cancelling are each tried with a success, a refusal by the service and a dropped
// connection. A refusal and a lost connection end alike: same alert, title unchanged.
TEST_F(CompanyScreensTest, SubscribingAndCancellingReportEachOutcome)
{
    service.on("/partTime/entDetail", Reply::success({{"entDescrption", "简介"}, {"issub", "0"}}));
    service.on("/like/entMsgCnt", Reply::success({{"messages", fnd::Value::array()}}));
    struct Case {
        // The title before the tap decides which call is made. It is set by hand, as the company
        // reply used here reports issub 0 for every case.
        const char* startTitle;
        std::function<Reply()> reply;
        std::string method;
        // Alert title and message joined by a slash, the form in which answerAlert returns them.
        std::string alert;
        std::string endTitle;
    };
    const Case cases[] = {
        {"订阅", [] { return Reply::success(); }, "/like/subEnt", "提示/订阅成功！", "已订阅"},
        {"订阅", [] { return Reply::envelope(3000, "refused"); }, "/like/subEnt", "提示/订阅失败！", "订阅"},
        {"订阅", [] { return Reply::dropConnection(); }, "/like/subEnt", "提示/订阅失败！", "订阅"},
        {"已订阅", [] { return Reply::success(); }, "/like/unsubEnt", "提示/取消订阅成功！", "订阅"},
        {"已订阅", [] { return Reply::envelope(3000, "refused"); }, "/like/unsubEnt", "提示/取消订阅失败！", "已订阅"},
        {"已订阅", [] { return Reply::dropConnection(); }, "/like/unsubEnt", "提示/取消订阅失败！", "已订阅"},
    };
    signIn("42");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.alert);
        service.on(c.method, c.reply());
        showRoot(ui::ViewController::create());
        auto company = showCompany("41");
        // Lets the first company reply finish; arriving later, it would put its own title over the
        // one set next.
        settle();
        company->setRightNavBtmTitle(c.startTitle);
        // Requests pile up across the cases, and three cases share each method, so the check
        // compares with the number before the tap.
        const auto before = sent(c.method).size();
        company->rightNavItemClicked();
        EXPECT_FALSE(company->rightNavItem()->isEnabled()) << "no second tap while the call runs";
        EXPECT_TRUE(overlayShows(*company));
        // Calls the handler again directly, past the disabled button. The count below rising by
        // just one shows that the handler itself also ignores a tap while a call is out.
        company->rightNavItemClicked();
        ASSERT_TRUE(waitFor([&] { return alertCount() > 0; }));
        EXPECT_EQ(sent(c.method).size(), before + 1);
        EXPECT_EQ(lastParameter(c.method), (fnd::Value{{"entId", "41"}, {"userId", "42"}}));
        EXPECT_TRUE(company->rightNavItem()->isEnabled());
        // Checked before the alert is answered, because the fetch that follows a success brings
        // back the service's own issub value.
        EXPECT_EQ(rightTitle(*company), c.endTitle);
        // The word 成功 in the expected alert marks a success, which saves a separate field in the
        // table.
        const bool success = c.alert.find("成功") != std::string::npos;
        // Counted before the alert is answered, since dismissing a success is what starts the
        // extra fetch.
        const auto details = sent("/partTime/entDetail").size();
        EXPECT_EQ(answerAlert(), c.alert);
        settle();
        // "确定" of a success alert fetches the company again, quietly.
        EXPECT_EQ(sent("/partTime/entDetail").size(), details + (success ? 1 : 0));
        EXPECT_FALSE(overlayShows(*company));
    }
}

// Without a user the tap leads to the sign-in screen. The company's flag stays 1, no subscribe
// request goes out and no alert appears.
TEST_F(CompanyScreensTest, SignedOutSubscribeOpensSignInAndSendsNothing)
{
    service.on("/partTime/entDetail", Reply::success({{"entDescrption", "简介"}, {"issub", "0"}}));
    auto company = showCompany();
    settle();
    company->rightNavItemClicked();
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<UserLoginViewController>(top()));
    EXPECT_EQ(company->flag(), 1);
    EXPECT_TRUE(sent("/like/subEnt").empty());
    EXPECT_EQ(alertCount(), 0u);
}

// Two different failures lead to the same alert: first a dropped company request, then a counters
// reply that is not JSON.
TEST_F(CompanyScreensTest, CompanyFailuresShowTheNetworkAlert)
{
    service.on("/partTime/entDetail", Reply::dropConnection());
    auto company = showCompany();
    ASSERT_TRUE(waitFor([&] { return alertCount() > 0; }));
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
    EXPECT_FALSE(overlayShows(*company));

    signIn("42");
    service.on("/partTime/entDetail", Reply::success({{"entDescrption", "简介"}, {"issub", "1"}}));
    service.on("/like/entMsgCnt", Reply::raw("not json"));
    // Appearing again starts a new fetch, this time with a user and a subscription, so the
    // counters are asked for too.
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    ASSERT_TRUE(waitFor([&] { return alertCount() > 0; }));
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
    // The company reply had already been applied, so the failed counters leave its title in place.
    EXPECT_EQ(rightTitle(*company), "已订阅");
}

// The first half taps the four rows and checks the list behind each; the second half closes a
// company screen before its reply arrives.
TEST_F(CompanyScreensTest, ARowOpensTheListOfItsKindAndAClosedCompanyTakesNoReply)
{
    service.on("/partTime/entDetail", Reply::success({{"entDescrption", "简介"}, {"issub", "0"}}));
    // A total of 0 answers with empty arrays, as just the opened screen matters here, not its
    // rows.
    service.on("/ent/articleList", windowed(0, "entArticles", article));
    service.on("/ent/hotJobList", windowed(0, "jobs", job));
    auto company = showCompany("E-9");
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        settle();
        if (row == 3) { // under the screen's edge until the page scrolls
            ASSERT_TRUE(ui::ControllerDriver::scrollBy(*company->scroll(), {0, 100}));
        }
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*company->table(), ui::IndexPath::forRow(row, 0)));
        // Lets the push finish, so that top() is the new list and not the company screen.
        testing_support::advance(1);
        auto list = std::dynamic_pointer_cast<EntJobListViewController>(top());
        ASSERT_NE(list, nullptr);
        // The row number is passed on unchanged as the list type, which in turn selects the list's
        // title.
        EXPECT_EQ(list->type(), row);
        EXPECT_EQ(list->entID(), "E-9");
        EXPECT_EQ(list->title(), EntJobListViewController::titleForType(row));
        EXPECT_TRUE(list->hidesBottomBarWhenPushed());
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
    EXPECT_EQ(company->flag(), 1);

    // Closed while its fetch is out: the late reply reaches nothing.
    service.on("/partTime/entDetail", Reply::success({{"entDescrption", "简介"}, {"issub", "1"}}).after(0.3));
    showRoot(ui::ViewController::create());
    auto closing = showCompany("E-10");
    std::weak_ptr<EntDetailViewController> weak = closing;
    // Popped at once, while the request is still out.
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    // Waits well past the 0.3 delay, so the reply has had its chance before the title is read.
    settle(0.8);
    EXPECT_EQ(rightTitle(*closing), "订阅");
    // Drops the test's own reference. The weak pointer expiring then proves that neither the
    // finished request nor the navigation stack still holds the screen.
    closing.reset();
    EXPECT_TRUE(weak.expired());
}

// Checks how the list type maps to path, parameters, title and row height, then which kind is
// marked as read.
TEST_F(CompanyScreensTest, EachListKindAsksItsOwnPathAndParameters)
{
    struct Case {
        int type;
        std::string title;
        std::string path;
        fnd::Value parameters;
    };
    // Type 1 asks the job path and sends no type. Type 9 asks the map path and sends no company
    // id. Types 0, 2 and 3 share the article path with "1", "2" and "3", and the unlisted 7 falls
    // back to "3" under the title of 9.
    const Case cases[] = {
        {0, "企业风采", "/ent/articleList", {{"entId", "41"}, {"beginIndex", "1"}, {"endIndex", "10"}, {"type", "1"}}},
        {1, "招聘职位", "/ent/hotJobList", {{"entId", "41"}, {"beginIndex", "1"}, {"endIndex", "10"}}},
        {2, "企业攻略", "/ent/articleList", {{"entId", "41"}, {"beginIndex", "1"}, {"endIndex", "10"}, {"type", "2"}}},
        {3, "企业图集", "/ent/articleList", {{"entId", "41"}, {"beginIndex", "1"}, {"endIndex", "10"}, {"type", "3"}}},
        {9, "每日精彩", "/ent/mapList", {{"beginIndex", "1"}, {"endIndex", "10"}, {"type", "9"}}},
        {7, "每日精彩", "/ent/articleList", {{"entId", "41"}, {"beginIndex", "1"}, {"endIndex", "10"}, {"type", "3"}}},
    };
    service.on("/ent/articleList", windowed(25, "entArticles", article));
    service.on("/ent/mapList", windowed(25, "entArticles", article));
    service.on("/ent/hotJobList", windowed(25, "jobs", job));
    service.on("/like/msgSetReaded", Reply::success());
    signIn("42");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Forgets the earlier cases' requests, so the counts of one below refer to the current
        // list.
        service.clearRequests();
        showRoot(ui::ViewController::create());
        auto list = showList(c.type);
        EXPECT_TRUE(showsText(c.title));
        ASSERT_TRUE(waitFor([&] { return list->list().size() == 10; }));
        EXPECT_EQ(sent(c.path).size(), 1u);
        EXPECT_EQ(lastParameter(c.path), c.parameters);
        // Marking as read comes after the page has been received, so it needs more time than the
        // wait for ten rows.
        settle();
        // Marked read after the page: the company's kind, never the daily highlights.
        if (c.type == 9) {
            EXPECT_TRUE(sent("/like/msgSetReaded").empty());
        } else {
            ASSERT_EQ(sent("/like/msgSetReaded").size(), 1u);
            // The kind sent is the list type plus one, the same numbering the badges use: type 0
            // marks subType 1 and type 3 marks subType 4. The type "4" is the same for all of
            // them.
            EXPECT_EQ(lastParameter("/like/msgSetReaded"),
                      (fnd::Value{{"entId", "41"}, {"userId", "42"}, {"type", "4"},
                                  {"subType", std::to_string(c.type + 1)}}));
        }
        EXPECT_EQ(list->table()->numberOfRowsInSection(0), 10);
        // Job rows are 75 high and article rows 90; the fallback type counts as articles.
        EXPECT_EQ(list->tableViewHeightForRowAtIndexPath(*list->table(), ui::IndexPath::forRow(0, 0)),
                  c.type == 1 ? 75 : 90);
    }
}

// Follows beginIndex through an empty page, two full pages, a refresh, and a refresh that
// overtakes a pull-up.
TEST_F(CompanyScreensTest, ListPagesByTenAndRefreshesFromTheTop)
{
    std::atomic<bool> empty{true};
    service.on("/ent/articleList", [&](const loopback::ReceivedRequest& request) {
        // Filled replies are held back by 0.3, so a second pull or refresh made right after the
        // first certainly comes while the first is out.
        return empty ? Reply::success({{"entArticles", fnd::Value::array()}})
                     : windowed(25, "entArticles", article, 0.3)(request);
    });
    auto list = showList(0);
    ASSERT_TRUE(waitFor([&] { return !list->NoDataTips()->isHidden(); }));
    EXPECT_EQ(list->NoDataTips()->text(), "暂无数据~");
    EXPECT_EQ(list->beginIndex(), 1) << "an empty page keeps the window";
    settle();
    EXPECT_TRUE(sent("/like/msgSetReaded").empty()) << "signed out: never marked read";

    empty = false;
    list->BdhDtmIShZYWTJbd();
    list->BdhDtmIShZYWTJbd(); // a second pull while the page is out sends nothing
    ASSERT_TRUE(waitFor([&] { return list->list().size() == 10; }));
    EXPECT_TRUE(list->NoDataTips()->isHidden());
    list->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor([&] { return list->list().size() == 20; }));
    // The empty page left the window at 1-10, so it is asked for twice; after the first full page
    // the next pull asks 11-20.
    EXPECT_EQ(windowsAsked("/ent/articleList"), (std::vector<std::string>{"1-10", "1-10", "11-20"}));

    // A person's pull-down: the old rows stay until the reply, which replaces them.
    ASSERT_TRUE(ui::ControllerDriver::pullDown(*list->table()));
    EXPECT_EQ(list->list().size(), 20u);
    ASSERT_TRUE(waitFor([&] { return list->list().size() == 10; }));
    EXPECT_EQ(list->list().front(), article(1));
    // After the refresh the window restarts behind the first page, so the next pull asks 11-20
    // again and not 21-30.
    EXPECT_EQ(list->beginIndex(), 11);

    // A refresh while a pull-up is out drops the pull-up's reply.
    list->BdhDtmIShZYWTJbd();
    list->refresh();
    list->refresh(); // a second refresh while the first is out sends nothing
    settle(0.8);
    EXPECT_EQ(list->list().size(), 10u);
    // Six requests: the empty page, two pages, the pull-down, the dropped pull-up and one refresh.
    auto asked = windowsAsked("/ent/articleList");
    ASSERT_EQ(asked.size(), 6u) << "the second refresh sent nothing";
    std::sort(asked.begin() + 4, asked.end()); // the last two ran side by side
    EXPECT_EQ(asked, (std::vector<std::string>{"1-10", "1-10", "11-20", "1-10", "1-10", "11-20"}));
    EXPECT_EQ(list->beginIndex(), 11);
    EXPECT_FALSE(list->header()->isRefreshing());
}

// Row numbers start at 0 and items at 1, so row 1 shows article(2) and row 2 of the jobs is
// job(3).
TEST_F(CompanyScreensTest, ListRowsShowTheirItemAndOpenIt)
{
    service.on("/ent/articleList", windowed(25, "entArticles", article));
    service.on("/ent/hotJobList", windowed(25, "jobs", job));
    auto articles = showList(0);
    ASSERT_TRUE(waitFor([&] { return articles->list().size() == 10; }));
    articles->table()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<JobCommentCell>(articles->table()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "commentCell");
    EXPECT_EQ(cell->commentLab()->text(), "文章2");
    EXPECT_EQ(cell->commentLab()->frame().width(), 260);
    EXPECT_EQ(cell->contentLab()->text(), "内容2");
    auto count = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(EntJobListViewController::kViewCountTag));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), "12");

    ASSERT_TRUE(ui::ControllerDriver::tapRow(*articles->table(), {0, 1}));
    testing_support::advance(1);
    auto page = std::dynamic_pointer_cast<ArticleDetailViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->articleID(), "5102");
    // The flag is 1 on an article page opened from this list.
    EXPECT_EQ(page->flag(), 1);
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    // Laying out again lets the row be drawn from the list item changed by the visit.
    articles->table()->layoutIfNeeded();
    auto again = articles->table()->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(again);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(again->contentView()->viewWithTag(EntJobListViewController::kViewCountTag))->text(),
              "13");
    // The service would still answer 12 for this article, so 13 shows that the list itself raised
    // the count by one, in the item as well as in the cell.
    EXPECT_EQ(articles->list()[1].value("viewCnt", ""), "13");

    showRoot(ui::ViewController::create());
    auto jobs = showList(1);
    ASSERT_TRUE(waitFor([&] { return jobs->list().size() == 10; }));
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*jobs->table(), {0, 2}));
    testing_support::advance(1);
    auto posting = std::dynamic_pointer_cast<PartTimeViewController>(top());
    ASSERT_TRUE(posting);
    EXPECT_EQ(posting->JobID(), "880303");
    EXPECT_EQ(posting->typeID(), 2);
}

// Ten rows load first, then the next page fails. With beginIndex still 11, another pull would ask
// for the same page again and skip nothing.
TEST_F(CompanyScreensTest, ListFailureAlertsAndKeepsRowsAndWindow)
{
    std::atomic<bool> fail{false};
    service.on("/ent/articleList", [&](const loopback::ReceivedRequest& request) {
        return fail ? Reply::dropConnection() : windowed(25, "entArticles", article)(request);
    });
    auto list = showList(2);
    ASSERT_TRUE(waitFor([&] { return list->list().size() == 10; }));
    fail = true;
    list->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor([&] { return alertCount() > 0; }));
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
    EXPECT_EQ(list->list().size(), 10u);
    EXPECT_EQ(list->beginIndex(), 11);
    EXPECT_FALSE(overlayShows(*list));
}

// Messages of type "1" carry their content under entArticleMsg. The article id is 700 plus the
// index and the company id "E" plus the index.
fnd::Value articleNews(int i, int pictures, std::string desc = "正文")
{
    fnd::Value images = fnd::Value::array();
    for (int p = 0; p < pictures; ++p)
        images.push_back("/images/article-" + std::to_string(p + 1) + ".png");
    return {{"messageType", "1"}, {"logo", "/images/company-41.png"}, {"name", "公司" + std::to_string(i)},
            {"entId", "E" + std::to_string(i)}, {"createTime", "2026-01-02 10:00:00"},
            {"entArticleMsg", {{"title", "标题"}, {"desc", desc}, {"imgs", images}, {"articleId", std::to_string(700 + i)}}}};
}

// Job messages carry their content under jobMsg, with ids counting from 900. Passing no
// description leaves the key out, which is not the same input as an empty one.
fnd::Value jobNews(int i, std::optional<std::string> desc, fnd::Value type = "2")
{
    fnd::Value message{{"name", "职位"}, {"publishDate", "2026-01-01"}, {"endDate", "2026-02-01"}, {"entName", "星河"},
                       {"industryCode", "互联网"}, {"regionCode", "北京"}, {"minSalary", "3000"}, {"maxSalary", "5000"},
                       {"jobId", std::to_string(900 + i)}};
    if (desc)
        message["desc"] = *desc;
    return {{"messageType", type}, {"logo", "/images/company-52.png"}, {"name", "公司" + std::to_string(i)},
            {"entId", "E" + std::to_string(i)}, {"createTime", "2026-01-02 10:00:00"}, {"jobMsg", message}};
}

// First checks the computed row heights, then fills one cell three times to show that the layout
// of the previous item does not linger.
TEST_F(CompanyScreensTest, NewsRowHeightsFollowTheirContent)
{
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>());
    // 245 points: 12 wide characters a line at 20 points (24 high), 15 at 16 points (19.2 high),
    // 17 at 14 points (16.8 high).
    const double title = 19.2; // "标题"
    const double body = 24;    // "正文"
    std::string longBody;
    for (int i = 0; i < 60; ++i)
        longBody += "字";
    struct Case {
        const char* name;
        fnd::Value item;
        double height;
    };
    // Without pictures the row is 24 + 19.2 - 50 + 130 = 123.2 high; with one it is 283.2, with
    // three 193.2. Sixty characters at 12 a line make five lines, or 120, which is cut to 80. A
    // job row grows from 180 just by its measured description, here one line of 16.8.
    const Case cases[] = {
        {"no pictures", articleNews(1, 0), body + title - 50 + 130},
        {"one picture", articleNews(1, 1), body + title + 110 + 130},
        {"three pictures", articleNews(1, 3), body + title + 20 + 130},
        {"a long body stops at 80", articleNews(1, 0, longBody), 80 + title - 50 + 130},
        {"job without desc", jobNews(1, std::nullopt), 180},
        {"job with an empty desc", jobNews(1, ""), 180},
        {"job with desc", jobNews(1, "负责开发"), 180 + 16.8},
        {"type 7 is job news", jobNews(1, std::nullopt, "7"), 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(EntDynamicViewController::heightForItem(c.item), c.height, 0.01);
    }

    // One cell serves three items in a row, as a table does when it reuses cells.
    auto cell = EntDynamicViewCell::create();
    // Of three pictures two are shown, side by side at 110 x 70 with a gap of 10, hence the offset
    // of 120. The link below sits 70 + 10 = 80 under their top edge.
    cell->fill(articleNews(1, 3));
    EXPECT_FALSE(cell->entImg1()->isHidden());
    EXPECT_FALSE(cell->entImg2()->isHidden());
    EXPECT_EQ(cell->entImg1()->frame().size, (gfx::Size{110, 70}));
    EXPECT_EQ(cell->entImg2()->frame().x(), cell->entImg1()->frame().x() + 120);
    EXPECT_NEAR(cell->entDetailLab()->frame().y(), cell->entImg1()->frame().y() + 80, 0.01);
    // Reused for an item without pictures: both go, "查看全文" moves up under the body.
    cell->fill(articleNews(2, 0));
    EXPECT_TRUE(cell->entImg1()->isHidden());
    EXPECT_TRUE(cell->entImg2()->isHidden());
    // The image is dropped as well as hidden, so a later item cannot briefly show the previous
    // one's picture.
    EXPECT_FALSE(cell->entImg1()->image());
    const auto web = cell->entContent()->frame();
    EXPECT_NEAR(cell->entDetailLab()->frame().y(), web.y() + web.height() + 10, 0.01);
    cell->fill(articleNews(3, 1));
    // A single picture gets the full width of the pair, 110 + 10 + 110 = 230, and so the frame has
    // to be set anew on each fill.
    EXPECT_EQ(cell->entImg1()->frame().size, (gfx::Size{230, 150}));
    EXPECT_TRUE(cell->entImg2()->isHidden());

    auto jobCell = JobDynamicViewCell::create();
    jobCell->fill(jobNews(1, std::nullopt));
    // Without a description the label keeps just its caption.
    EXPECT_EQ(jobCell->Lab_Desc()->text(), "职位描述：");
    EXPECT_EQ(jobCell->Lab_Salary()->text(), "薪资待遇：3000-5000元/月");
    EXPECT_EQ(jobCell->Lab_Time()->text(), "发布时间：2026-01-01");
    gfx::TextMeasurer::setCurrent(nullptr);
}

// The body is put into an HTML page as escaped text: angle brackets become entities and a newline
// becomes a line break. Reading the page's text gives back the original string.
TEST_F(CompanyScreensTest, NewsBodyIsTextInAWebViewThatRunsNothing)
{
    auto cell = EntDynamicViewCell::create();
    cell->fill(articleNews(1, 0, "<script>x()</script>a\nb"));
    // Lets the page finish loading before its source and text are read.
    testing_support::runUntilIdle();
    const auto& web = *cell->entContent();
    EXPECT_FALSE(web.scriptsEnabled());
    EXPECT_EQ(web.pageSource(),
              "<html><head><style type=\"text/css\">body {font-size: 14}</style></head><body>"
              "&lt;script&gt;x()&lt;/script&gt;a<br>b</body></html>");
    EXPECT_EQ(web.pageText(), "<script>x()</script>a\nb");
    EXPECT_TRUE(web.links().empty());
    // With scripts off, evaluating even a plain sum yields no value.
    EXPECT_EQ(cell->entContent()->evaluateScript("1 + 1"), std::nullopt);
    ASSERT_TRUE(web.request());
    EXPECT_EQ(web.request()->url, "about:blank") << "no base address";
}

TEST_F(CompanyScreensTest, NewsPagesByTenAndOpensRowsAndCompanies)
{
    signIn("42");
    std::atomic<bool> empty{true};
    service.on("/column/attentionEntContent", [&](const loopback::ReceivedRequest& request) {
        if (empty)
            return Reply::success({{"attentions", fnd::Value::array()}});
        // Odd items are articles, even ones are jobs. An article has its index modulo 4 pictures,
        // so items 1, 5 and 9 have one and items 3 and 7 have three; both cell kinds and picture
        // layouts appear on the first page.
        return windowed(15, "attentions", [](int i) { return i % 2 ? articleNews(i, i % 4) : jobNews(i, "描述"); })(request);
    });
    auto news = push(EntDynamicViewController::create());
    EXPECT_EQ(news->title(), "名企动态");
    ASSERT_TRUE(waitFor([&] { return !news->NoDataTips()->isHidden(); }));
    EXPECT_EQ(news->NoDataTips()->text(), "暂无名企动态信息~");
    EXPECT_EQ(lastParameter("/column/attentionEntContent"),
              (fnd::Value{{"userId", "42"}, {"beginIndex", "1"}, {"endIndex", "10"}}));
    EXPECT_EQ(news->beginIndex(), 1);

    empty = false;
    // Registered before the pull, so the pictures are available once the first rows are drawn.
    servePictures();
    news->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor([&] { return news->list().size() == 10; }));
    EXPECT_TRUE(news->NoDataTips()->isHidden());
    settle(0.5);
    testing_support::keepPicture(ui::Screen::main().snapshot(), "company-news.png");
    EXPECT_EQ(news->beginIndex(), 11);
    news->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor([&] { return news->list().size() == 15; }));
    // The second page held just five items, yet the window moved on by ten to 21. This pull
    // therefore asks 21-30, gets nothing and leaves the window there.
    news->BdhDtmIShZYWTJbd();
    settle();
    EXPECT_EQ(windowsAsked("/column/attentionEntContent").back(), "21-30");
    EXPECT_EQ(news->beginIndex(), 21) << "an empty page keeps the window";

    // The logo of the fifth row, after its cell has been reused while scrolling.
    auto& table = *news->table();
    // Scrolling far down and back makes the table reuse its cells, so the logo tapped below may
    // sit in a cell that showed another company before.
    ui::ControllerDriver::scrollBy(table, {0, 2000});
    ui::ControllerDriver::scrollBy(table, {0, -4000});
    table.scrollToRowAtIndexPath({0, 4}, ui::TableViewScrollPosition::Top, false);
    table.layoutIfNeeded();
    // Row 4 is item 5, an odd one, so its cell is an article cell and its company is E5.
    auto fifth = std::dynamic_pointer_cast<EntDynamicViewCell>(table.cellForRowAtIndexPath({0, 4}));
    ASSERT_TRUE(fifth);
    // The logo has its own action: tapping it opens the company, while tapping elsewhere on the
    // row opens the item.
    ASSERT_TRUE(ui::Driver::tap(*fifth->entHeadImg()));
    testing_support::advance(1);
    auto company = std::dynamic_pointer_cast<EntDetailViewController>(top());
    ASSERT_TRUE(company);
    EXPECT_EQ(company->entID(), "E5");
    EXPECT_EQ(company->entName(), "公司5");
    navigation->popViewController(false);
    testing_support::runUntilIdle();

    // Rows: an article opens the article page, job news its posting.
    ASSERT_TRUE(ui::ControllerDriver::tapRow(table, {0, 0}));
    testing_support::advance(1);
    auto page = std::dynamic_pointer_cast<ArticleDetailViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->articleID(), "701");
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    ASSERT_TRUE(ui::ControllerDriver::tapRow(table, {0, 1}));
    testing_support::advance(1);
    auto posting = std::dynamic_pointer_cast<PartTimeViewController>(top());
    ASSERT_TRUE(posting);
    EXPECT_EQ(posting->JobID(), "902");
    // News items carry no jobType, so the posting opens with type 1 and does not take over the
    // item's messageType "2".
    EXPECT_EQ(posting->typeID(), 1);
    navigation->popViewController(false);
    testing_support::runUntilIdle();

    news->rightNavItemClicked();
    testing_support::advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<BookEntViewController>(top()));
}

// Signed out, the news list still sends its request, with an empty user id. After the failure the
// window stays at 1, so the next pull starts from the first page.
TEST_F(CompanyScreensTest, NewsFailureAlerts)
{
    service.on("/column/attentionEntContent", Reply::dropConnection());
    auto news = push(EntDynamicViewController::create());
    ASSERT_TRUE(waitFor([&] { return alertCount() > 0; }));
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
    EXPECT_EQ(news->beginIndex(), 1);
    // The "?" default tells a missing userId apart from one sent as an empty string.
    EXPECT_EQ(lastParameter("/column/attentionEntContent").value("userId", "?"), "");
}

} // namespace
