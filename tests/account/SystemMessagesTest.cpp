/*
 * Checks the paged system message list and the detail screen behind it, using a loopback service
 * that cuts its messages to the window each request asks for. SystemMessagesTest holds that
 * service side together with two switches, one to drop connections and one to delay a chosen
 * window, which the handler reads anew on each list request. Tests therefore change the service's
 * behaviour after the list is open, then pull, tap or reappear and compare the windows asked with
 * the rows shown. The layout tests also install a text measurer with fixed metrics, so that
 * heights can be worked out by hand, and take it out again at the end.
 */
#include "account/MessageDetailsViewController.h"
#include "account/MessageNotifyCell.h"
#include "account/MessageNotifyViewController.h"
#include "jobs/DeliverRecordViewController.h"
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "tests/account/PagedListFixture.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

using loopback::ReceivedRequest;
using loopback::Reply;

// Builds a message with its values as text, numbers included. sysMessage(4, 1) has the id "4", the
// title "公告4" and, by default, the unread flag "0".
fnd::Value sysMessage(int id, int kind, const std::string& summary = "摘要", const std::string& readFlag = "0",
                      const std::string& auditTime = "2026-11-28 09:30:00")
{
    return {{"id", std::to_string(id)}, {"linkType", std::to_string(kind)}, {"msgTypeDesc", "公告" + std::to_string(id)},
            {"auditTime", auditTime}, {"summary", summary}, {"isReaded", readFlag}};
}

// A request without a parameter gives 0 for both bounds, and the handler below then serves an
// empty page since it starts no lower than index 1.
int windowBound(const ReceivedRequest& request, const char* key)
{
    return request.parameter ? static_cast<int>(fnd::intValue(request.parameter->value(key, ""))) : 0;
}

// The message list over a root screen, against a service holding `total` messages of which it
// lists the ones given, cut to the asked window (1-based, end included).
class SystemMessagesTest : public PagedListFixture<MessageNotifyViewController> {
protected:
    SystemMessagesTest() : PagedListFixture("/msg/sysMsgList") { }

    // The total is reported as given and is not derived from the list, so the two can be set
    // apart. With 35 messages the window 21-40 yields the entries 21 to 35, because the loop also
    // stops at the end of the list.
    void serveMessages(long long total, std::vector<fnd::Value> messages)
    {
        // The messages are captured by value, as the handler outlives this call. The switches are
        // reached through this and so take effect on requests that come after a change.
        service.on("/msg/sysMsgList", [this, total, messages](const ReceivedRequest& request) {
            if (refuse)
                return Reply::dropConnection();
            const int begin = windowBound(request, "beginIndex");
            const int end = windowBound(request, "endIndex");
            fnd::Value page = fnd::Value::array();
            for (int index = begin; index <= end && index >= 1 && index <= static_cast<int>(messages.size()); ++index)
                page.push_back(messages[static_cast<std::size_t>(index - 1)]);
            Reply reply = Reply::success({{"total", total}, {"messages", page}});
            // Compares the start of the window, so one page can be held back while the others are
            // answered at once.
            if (begin == slowBegin)
                reply.after(0.5);
            return reply;
        });
    }

    static std::vector<fnd::Value> numbered(int count, int kind = 1)
    {
        std::vector<fnd::Value> list;
        for (int id = 1; id <= count; ++id)
            list.push_back(sysMessage(id, kind));
        return list;
    }

    void SetUp() override
    {
        ServiceScreenFixture::SetUp();
        // A default detail, so that a test which merely opens a message gets an answer without
        // setting one up.
        service.on("/msg/sysMsgDetail", Reply::success({{"msgTypeDesc", "系统公告"}, {"content", "正文"}}));
    }

    bool footerShown() const { return !screen->footer()->isHidden(); }

    // Null when the table has no such cell or it is of another type, so callers that are not sure
    // of the row should assert on it.
    std::shared_ptr<MessageNotifyCell> cell(int row) const
    {
        return std::dynamic_pointer_cast<MessageNotifyCell>(screen->table()->cellForRowAtIndexPath({0, row}));
    }

    // Taps the row and waits until whatever it sends has been answered.
    void tapRow(int row)
    {
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {0, row}));
        ASSERT_TRUE(testing_support::runUntil([&] { return !screen->HUD()->isShowing(); }, 5));
        testing_support::advance(1);
        testing_support::runUntilIdle();
    }

    // Atomic because the service's handler reads them while the test may be changing them. The
    // start value -1 fits no window, as windows begin at 1.
    std::atomic<bool> refuse{false};
    std::atomic<int> slowBegin{-1};
};

// The footer is shown as long as fewer rows than the total are loaded. With 35 messages the first
// page brings 20 and the pull asks 21-40, which adds the remaining 15 and hides the footer.
TEST_F(SystemMessagesTest, PagesAppendWhileFewerThanTheTotalAreShown)
{
    struct Case {
        const char* name;
        long long total;
        int listed;
        int rows;
        bool footer;
        std::vector<std::string> pulled; // the windows asked once the footer was pulled
        int rowsAfterPull;
    };
    const std::vector<Case> cases{
        {"no messages", 0, 0, 0, false, {"1-20"}, 0},
        {"one full page", 20, 20, 20, false, {"1-20"}, 20},
        {"more to come", 35, 35, 20, true, {"1-20", "21-40"}, 35},
    };
    const auto trafficBefore = trafficRows();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Empties the request log so that the windows of each case are counted from its own
        // opening.
        service.clearRequests();
        serveMessages(row.total, numbered(row.listed));
        open();
        EXPECT_EQ(screen->title(), "消息通知");
        EXPECT_EQ(windows(), std::vector<std::string>{"1-20"});
        EXPECT_EQ(service.requestsFor("/msg/sysMsgList")[0].parameter->value("userId", ""), "1001");
        EXPECT_EQ(rows(), row.rows);
        EXPECT_EQ(footerShown(), row.footer);
        EXPECT_EQ(screen->NoDataTips()->isHidden(), row.rows > 0);
        EXPECT_EQ(screen->NoDataTips()->text(), "暂无消息通知");

        // Calls the handler directly, since the footer is hidden in the first two cases and cannot
        // be pulled. There it must send nothing, and the list of windows stays at "1-20".
        screen->BdhDtmIShZYWTJbd();
        // The number is the total of list requests expected since the log was cleared: 1 when the
        // pull sends nothing, 2 when it fetches another page.
        settle(row.pulled.size());
        EXPECT_EQ(windows(), row.pulled);
        EXPECT_EQ(rows(), row.rowsAfterPull);
        EXPECT_FALSE(footerShown());
    }
    // Refers to the screen of the last case, whose appended page ends with message 35.
    EXPECT_EQ(fnd::stringValue(screen->msgList().back()["id"]), "35");
    // These requests record no traffic.
    EXPECT_EQ(trafficRows(), trafficBefore);
    EXPECT_TRUE(alerts().empty());
}

// Coming back from a detail starts over: the 35 loaded rows shrink to the 20 of the first window
// instead of growing to 55, and the footer returns.
TEST_F(SystemMessagesTest, EachAppearanceReloadsTheFirstWindowAndReplacesTheList)
{
    serveMessages(35, numbered(35));
    open();
    pull();
    ASSERT_EQ(rows(), 35);
    tapRow(0);
    ASSERT_NE(std::dynamic_pointer_cast<MessageDetailsViewController>(navigation->topViewController()), nullptr);
    navigation->popViewController(false);
    settle(3); // the return asks 1-20 again
    EXPECT_EQ(windows(), (std::vector<std::string>{"1-20", "21-40", "1-20"}));
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(footerShown());
}

// The second page is delayed by half a second, and the screen reappears meanwhile and reloads
// 1-20. When the old reply arrives at last it must neither append its 15 rows nor move the next
// window on.
TEST_F(SystemMessagesTest, ALateReplyForAnOlderWindowChangesNothing)
{
    serveMessages(35, numbered(35));
    open();
    slowBegin = 21;
    screen->BdhDtmIShZYWTJbd();
    // Makes sure the second request has reached the service before the screen reappears; otherwise
    // the two could be sent in another order.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/msg/sysMsgList").size() == 2; }, 5));
    // The screen appears again while the second page is still out.
    screen->viewDidAppear(false);
    settle(3);
    testing_support::runUntilQuiet(1);
    EXPECT_EQ(rows(), 20);
    const auto next = screen->window();
    EXPECT_EQ(next.begin, 21);
    EXPECT_TRUE(alerts().empty());
}

// A failed page leaves the paging where it was. The next window still begins at 21, so another
// pull asks for the same messages and skips none.
TEST_F(SystemMessagesTest, ARefusedConnectionShowsTheNetworkAlertAndKeepsTheRows)
{
    serveMessages(35, numbered(35));
    open();
    refuse = true;
    pull();
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    EXPECT_FALSE(screen->HUD()->isShowing());
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(screen->NoDataTips()->isHidden());
    EXPECT_EQ(screen->window().begin, 21);
}

// In kind 4 the row shows the summary up to its first "，", yet the height is measured from the
// whole summary. Other kinds show the summary uncut, as "甲，乙" of kind 3 does.
TEST_F(SystemMessagesTest, RowsShowTitleDateAndSummaryMeasuredWhole)
{
    // The measurer is global, so the line at the end of the test puts it back for the tests that
    // follow.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>());
    std::string tail;
    for (int i = 0; i < 50; ++i)
        tail += "乙";
    serveMessages(4, {sysMessage(1, 4, "甲，" + tail + "，丙", "0"), sysMessage(2, 4, "没有逗号的提示", "1"),
                      sysMessage(3, 3, "甲，乙", "0", "2026-11"), sysMessage(4, 1, "", "1")});
    open();
    ASSERT_EQ(rows(), 4);
    struct Case {
        int row;
        std::string info;
        std::string date;
        gfx::Color title;
        double summaryHeight; // Helvetica 12 at 264: lines of 22 wide characters, 14.4 high
    };
    // The first summary has 54 wide characters: two, then the 50 of the tail, then two more. At 22
    // a line that makes three lines or 43.2 points, so the label is 63.2 high and the row 103.2.
    // An empty summary leaves 20 and 60. Read messages have a grey title, and a date shorter than
    // ten characters is shown as it is.
    const std::vector<Case> cases{
        {0, "甲", "2026-11-28", gfx::Color::black(), 3 * 14.4},
        {1, "没有逗号的提示", "2026-11-28", gfx::Color::lightGray(), 14.4},
        {2, "甲，乙", "2026-11", gfx::Color::black(), 14.4},
        {3, "", "2026-11-28", gfx::Color::lightGray(), 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.row);
        auto shown = cell(row.row);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->titleLab()->text(), "公告" + std::to_string(row.row + 1));
        EXPECT_EQ(shown->titleLab()->textColor(), row.title);
        EXPECT_EQ(shown->dateLab()->text(), row.date);
        EXPECT_EQ(shown->infoLab()->text(), row.info);
        EXPECT_NEAR(shown->infoLab()->frame().height(), row.summaryHeight + 20, 0.01);
        EXPECT_EQ(shown->infoLab()->frame().y(), 31);
        EXPECT_NEAR(screen->tableViewHeightForRowAtIndexPath(*screen->table(), {0, row.row}), row.summaryHeight + 60,
                    0.01);
    }
    gfx::TextMeasurer::setCurrent(nullptr);
}

// The kind decides what a tap does: 4 is marked read in place, 3 is marked read and opens the
// application records, and 1, 2 and 5 open the detail unmarked.
TEST_F(SystemMessagesTest, ATapMarksReadOrOpensByKind)
{
    // The ids differ from the row numbers, so the requests below prove that the id comes from the
    // tapped message.
    serveMessages(5, {sysMessage(31, 3), sysMessage(41, 4, "甲，乙，丙"), sysMessage(11, 1), sysMessage(21, 2),
                      sysMessage(51, 5)});
    service.on("/user/msgReaded", Reply::success({}));
    // The application records load their first page when they open.
    service.on("/newresume/candidateList", Reply::success({{"total", "0"}, {"list", fnd::Value::array()}}));
    open();

    // A plain notice is marked read and stays in the list, its title greyed.
    tapRow(1);
    ASSERT_EQ(service.requestsFor("/user/msgReaded").size(), 1u);
    EXPECT_EQ(*service.requestsFor("/user/msgReaded")[0].parameter, (fnd::Value{{"id", "41"}}));
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(cell(1)->titleLab()->textColor(), gfx::Color::lightGray());
    // The loaded record changes along with the cell, so the title stays grey when the row is drawn
    // again.
    EXPECT_EQ(fnd::stringValue(screen->msgList()[1]["isReaded"]), "1");

    // A message about applications is marked read, then opens the application records.
    tapRow(0);
    ASSERT_EQ(service.requestsFor("/user/msgReaded").size(), 2u);
    EXPECT_EQ(*service.requestsFor("/user/msgReaded")[1].parameter, (fnd::Value{{"id", "31"}}));
    auto records = std::dynamic_pointer_cast<DeliverRecordViewController>(navigation->topViewController());
    ASSERT_NE(records, nullptr);
    EXPECT_TRUE(records->hidesBottomBarWhenPushed());

    // Any other kind opens its detail and marks nothing.
    for (const auto& [row, id] : std::vector<std::pair<int, std::string>>{{2, "11"}, {3, "21"}, {4, "51"}}) {
        SCOPED_TRACE(id);
        // Popping back makes the list appear and load its first window again. The count taken
        // beforehand lets settle() wait for that reload, so the tap meets the new rows.
        const auto asked = service.requestsFor("/msg/sysMsgList").size();
        navigation->popToViewController(screen, false);
        settle(asked + 1);
        tapRow(row);
        auto details = std::dynamic_pointer_cast<MessageDetailsViewController>(navigation->topViewController());
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->messageId(), id);
        EXPECT_TRUE(details->hidesBottomBarWhenPushed());
    }
    EXPECT_EQ(service.requestsFor("/user/msgReaded").size(), 2u);
}

TEST_F(SystemMessagesTest, TheDetailLaysOutItsTextAsDrawn)
{
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>());
    std::string first;
    for (int i = 0; i < 30; ++i)
        first += "甲";
    // The 30 characters need two lines at 21 a line, and the line break starts a third for the
    // other five. The body is thus expected to be 50.4 + 8 + 20 = 78.4 high.
    const std::string content = first + "\n乙乙乙乙乙";
    service.on("/msg/sysMsgDetail",
               Reply::success({{"msgTypeDesc", "系统公告"}, {"auditTime", "2026-11-28 09:30:00"}, {"content", content}}));
    showRoot(ui::ViewController::create());
    auto details = MessageDetailsViewController::create();
    details->setMessageId("77");
    push(details);
    // Checks for the request as well as the HUD, since a HUD that is not up yet would end the wait
    // too early.
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return !service.requestsFor("/msg/sysMsgDetail").empty() && !details->HUD()->isShowing(); }, 5));
    testing_support::runUntilIdle();

    EXPECT_EQ(details->title(), "消息详情");
    EXPECT_EQ(*service.requestsFor("/msg/sysMsgDetail")[0].parameter, (fnd::Value{{"userId", "1001"}, {"id", "77"}}));
    EXPECT_EQ(details->msgTypeLab()->text(), "系统公告");
    // Four characters of 17 points make the title 68 wide. The date follows 13 points after it, at
    // x = 96, so a longer title would push it to the right.
    EXPECT_EQ(details->msgTypeLab()->frame(), gfx::Rect(15, 80, 4 * 17, 20));
    EXPECT_EQ(details->dateLab()->text(), "2026-11-28");
    EXPECT_EQ(details->dateLab()->frame(), gfx::Rect(15 + 68 + 13, 81, 80, 20));
    const auto& body = details->detailsLab();
    ASSERT_TRUE(body->attributedText().has_value());
    EXPECT_EQ(body->attributedText()->text(), content);
    EXPECT_EQ(body->attributedText()->lineSpacing(), 4);
    // Three lines of Helvetica 14 (21 wide characters a line at 298) and the two gaps between
    // them, then 20 points more.
    const double width = ui::Screen::main().bounds().width() - 22;
    EXPECT_EQ(body->frame().x(), 16);
    EXPECT_EQ(body->frame().y(), 105);
    EXPECT_EQ(body->frame().width(), width);
    EXPECT_NEAR(body->frame().height(), 3 * 16.8 + 2 * 4 + 20, 0.5);
    gfx::TextMeasurer::setCurrent(nullptr);
}

// Only the lost connection raises an alert; a refusal by the service and a reply without content
// stay silent. In the three cases the body remains empty.
TEST_F(SystemMessagesTest, TheDetailShowsNothingItWasNotGiven)
{
    struct Case {
        const char* name;
        Reply reply;
        std::vector<std::string> alerts;
    };
    const std::vector<Case> cases{
        {"refused connection", Reply::dropConnection(), {"提示 / 请检查网络连接！"}},
        {"no content", Reply::success({{"msgTypeDesc", "系统公告"}, {"auditTime", "2026"}}), {}},
        {"refused", Reply::envelope(3001, "X"), {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        service.clearRequests();
        service.on("/msg/sysMsgDetail", row.reply);
        showRoot(ui::ViewController::create());
        auto details = push(MessageDetailsViewController::create());
        ASSERT_TRUE(testing_support::runUntil(
            [&] { return !service.requestsFor("/msg/sysMsgDetail").empty() && !details->HUD()->isShowing(); }, 5));
        testing_support::runUntilIdle();
        EXPECT_EQ(alerts(), row.alerts);
        EXPECT_EQ(details->detailsLab()->text(), "");
        // A reply without content still fills in its date, and the short "2026" appears uncut. A
        // refused reply brings no date, so that label stays empty.
        if (row.alerts.empty()) {
            EXPECT_EQ(details->dateLab()->text(), std::string(row.name) == "no content" ? "2026" : "");
        }
    }
}

} // namespace
