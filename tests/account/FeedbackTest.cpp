/*
 * Tests the three feedback screens, each with its own fixture, against a loopback service: the
 * form with its grades, comment and unread badge, the paged list of threads, and a single
 * conversation with its reply bar. The tests act through taps, pulls or direct calls, wait until
 * the overlay is gone, and compare the request parameters with what the screen then shows. Replies
 * cross a running service, so they wait on conditions instead of reading results at once. Each
 * screen is also checked for what it keeps when a call fails.
 */
#include "account/MyOpinionViewController.h"
#include "account/OpinionBubbleCell.h"
#include "account/OpinionDetailViewController.h"
#include "account/OpinionThreadCell.h"
#include "account/OpinionViewController.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "service/UserRequest.h"
#include "tests/account/PagedListFixture.h"
#include "views/RatingBar.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

using loopback::ReceivedRequest;
using loopback::Reply;

std::string repeated(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::string sent(const ReceivedRequest& request, const char* key)
{
    return request.parameter ? request.parameter->value(key, "<none>") : "<none>";
}

// The feedback form pushed over a root screen, signed in as 1001.
class FeedbackFormTest : public ServiceScreenFixture {
protected:
    // The form asks for the unread count when it opens, and the badge test goes on to the feedback
    // list, so both have an answer ready.
    void SetUp() override
    {
        ServiceScreenFixture::SetUp();
        service.on("/msg/msgCount", Reply::success({{"cusMsgCount", "0"}}));
        service.on("/msg/cusMsgList", Reply::success({{"messages", fnd::Value::array()}}));
    }

    // Builds a new stack on each call, so a test can open a fresh form for every case of its
    // table.
    void open()
    {
        showRoot(ui::ViewController::create());
        form = push(OpinionViewController::create());
        // The overlay being hidden is not enough by itself, since it may not have come up yet; the
        // request shows that loading has begun.
        ASSERT_TRUE(testing_support::runUntil(
            [&] { return !service.requestsFor("/msg/msgCount").empty() && !form->HUD()->isShowing(); }, 5));
        testing_support::runUntilIdle();
    }

    // Sets the bars in the order of the aspects; the list must hold at least kAspects values, and
    // 0 leaves a bar ungraded.
    void grade(std::vector<int> stars)
    {
        for (int aspect = 0; aspect < OpinionViewController::kAspects; ++aspect)
            form->ratingBar(aspect)->setStarNumber(stars[static_cast<std::size_t>(aspect)]);
    }

    // Taps "提交" and waits until whatever it sent has been answered.
    void submit()
    {
        ASSERT_NE(ui::Driver::tap(*form->sendBtn()), nullptr);
        // When the form turns the input down itself, no overlay comes up and the wait ends at
        // once.
        ASSERT_TRUE(testing_support::runUntil([&] { return !form->HUD()->isShowing(); }, 5));
        testing_support::runUntilIdle();
    }

    std::shared_ptr<OpinionViewController> form;
};

TEST_F(FeedbackFormTest, GradesAndTheCommentGoOutAsTheBarsSay)
{
    service.on("/personal/feedback", Reply::success({}));
    struct Case {
        const char* name;
        std::vector<int> stars;
        std::string comment; // "" leaves the placeholder
        std::vector<std::string> grades; // ui, convenience, speed, abundant; empty when nothing goes out
        std::vector<std::string> alerts;
    };
    // Either a comment or a full set of grades is enough. The stars 0, 3, 0, 0 with a comment go
    // out as "", "3", "", "", while 4, 4, 0, 4 without one stops at the form with an alert.
    const std::vector<Case> cases{
        {"four graded, no comment", {1, 2, 3, 5}, "", {"1", "2", "3", "5"}, {"正确 / 感谢您的反馈！"}},
        {"a comment and the second bar", {0, 3, 0, 0}, "界面很好看", {"", "3", "", ""}, {"正确 / 感谢您的反馈！"}},
        {"nothing graded, no comment", {0, 0, 0, 0}, "", {}, {"提示 / 请给我们评价信息吧！"}},
        {"one bar missing, no comment", {4, 4, 0, 4}, "", {}, {"提示 / 请给我们评价信息吧！"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The cases share one service; without this the count of requests would include those of
        // earlier cases.
        service.clearRequests();
        open();
        grade(row.stars);
        if (!row.comment.empty())
            form->textView()->setText(row.comment);
        submit();
        EXPECT_EQ(alerts(), row.alerts);
        const auto asked = service.requestsFor("/personal/feedback");
        if (row.grades.empty()) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(sent(asked[0], "userId"), "1001");
        EXPECT_EQ(sent(asked[0], "source"), "5");
        // With no comment this must be "", which proves that the placeholder shown in the text
        // view is not sent as the user's words.
        EXPECT_EQ(sent(asked[0], "content"), row.comment);
        EXPECT_EQ((std::vector<std::string>{sent(asked[0], "ui"), sent(asked[0], "convenience"),
                                            sent(asked[0], "speed"), sent(asked[0], "abundant")}),
                  row.grades);
        EXPECT_EQ(sent(asked[0], "readablity"), "");
    }
}

TEST_F(FeedbackFormTest, TheCommentLimitCountsUtf16Units)
{
    service.on("/personal/feedback", Reply::success({}));
    struct Case {
        const char* name;
        std::string comment;
        bool goesOut;
    };
    // The cases tell the ways of counting apart. 650 of the first character are 1950 bytes in
    // UTF-8, so a byte count would refuse them; 326 emoji are 326 code points, so a code point
    // count would let them through. An emoji takes two UTF-16 units, hence 325 fit and 326 do not.
    const std::vector<Case> cases{
        {"650 wide characters", repeated("中", 650), true},
        {"651 wide characters", repeated("中", 651), false},
        {"325 characters outside the basic plane make 650 units", repeated("😀", 325), true},
        {"326 of them make 652", repeated("😀", 326), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        service.clearRequests();
        open();
        // No bar is graded here: the comment alone makes the form ready to send.
        form->textView()->setText(row.comment);
        submit();
        EXPECT_EQ(service.requestsFor("/personal/feedback").size(), row.goesOut ? 1u : 0u);
        EXPECT_EQ(alerts(), std::vector<std::string>{row.goesOut ? "正确 / 感谢您的反馈！" : "提示 / 评价信息请不要超过650字！"});
    }
}

TEST_F(FeedbackFormTest, SuccessResetsTheFormAndARefusalKeepsIt)
{
    std::atomic<bool> refuse{false};
    // Both replies are delayed so that the state during sending can be observed; the flag is read
    // at each request.
    service.on("/personal/feedback", [&](const ReceivedRequest&) {
        return refuse ? Reply::envelope(3001, "X").after(0.3) : Reply::success({}).after(0.3);
    });
    open();
    grade({2, 2, 2, 2});
    form->textView()->setText("还行");

    refuse = true;
    ASSERT_NE(ui::Driver::tap(*form->sendBtn()), nullptr);
    // While the service holds the reply the overlay is up and "提交" takes no second tap.
    ASSERT_TRUE(testing_support::runUntil([&] { return !service.requestsFor("/personal/feedback").empty(); }, 5));
    EXPECT_TRUE(form->HUD()->isShowing());
    EXPECT_FALSE(form->sendBtn()->isEnabled());
    // Called directly because a disabled button would stop the tap before it reached the handler.
    // The handler must hold back by itself, and the single request counted below shows that it
    // does.
    form->sendFeedbackEvent();
    ASSERT_TRUE(testing_support::runUntil([&] { return !form->HUD()->isShowing(); }, 5));
    testing_support::runUntilIdle();
    EXPECT_EQ(service.requestsFor("/personal/feedback").size(), 1u);
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / X"});
    // After a refusal the grades and the comment stay, so the user can send again without entering
    // them anew.
    EXPECT_EQ(form->ratingBar(0)->starNumber(), 2);
    EXPECT_EQ(form->textView()->text(), "还行");
    EXPECT_TRUE(form->sendBtn()->isEnabled());

    refuse = false;
    // Dismissed so that the next comparison sees just the alert of the successful send.
    ui::Application::shared().alerts().back()->pressButtonAtIndex(0);
    submit();
    EXPECT_EQ(alerts(), std::vector<std::string>{"正确 / 感谢您的反馈！"});
    for (int aspect = 0; aspect < OpinionViewController::kAspects; ++aspect) {
        EXPECT_EQ(form->ratingBar(aspect)->starNumber(), 0);
        EXPECT_EQ(form->ratingBar(aspect)->desc()->text(), "");
    }
    // The placeholder is ordinary text in the view, so the reset has to restore both the wording
    // and its grey colour.
    EXPECT_EQ(form->textView()->text(), OpinionViewController::kPlaceholder);
    EXPECT_EQ(form->textView()->textColor(), gfx::Color::fromRgb255(153, 153, 153));
}

TEST_F(FeedbackFormTest, TheBadgeShowsTheUnreadCountOnlyWhileTheFormIsShown)
{
    struct Case {
        const char* name;
        Reply reply;
        bool shown;
        std::string title;
        std::vector<std::string> alerts;
    };
    // The count is accepted as text and as a number. A reply without a count hides the badge
    // silently, while a lost connection hides it and also raises the network alert.
    const std::vector<Case> cases{
        {"none unread", Reply::success({{"cusMsgCount", "0"}}), false, "", {}},
        {"three unread", Reply::success({{"cusMsgCount", 3}}), true, "3", {}},
        {"no count", Reply::success({}), false, "", {}},
        {"refused connection", Reply::dropConnection(), false, "", {"提示 / 请检查网络连接！"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        service.on("/msg/msgCount", row.reply);
        open();
        EXPECT_EQ(alerts(), row.alerts);
        // The badge hangs on the window and not on the form's view, which is why it must be
        // removed when the form goes off screen.
        EXPECT_EQ(form->dot()->superview(), window);
        // Beside "我的反馈" on the bar, on its line, not over it.
        const auto title = std::dynamic_pointer_cast<ui::Button>(
            navigation->navigationBar()->viewForItem(*form->rightNavItem()));
        ASSERT_NE(title, nullptr);
        // The title's rectangle is converted to window coordinates, the ones the badge's frame is
        // given in.
        const gfx::Rect text = title->convertRectToView(title->titleRect(), window.get());
        const gfx::Rect dot = form->dot()->frame();
        EXPECT_EQ(dot.size, (gfx::Size { 17, 17 }));
        EXPECT_LE(dot.maxX(), text.minX());
        // Together with the check before it, this leaves a gap of less than 5 points between the
        // badge and the text.
        EXPECT_GT(dot.maxX(), text.minX() - 5);
        EXPECT_NEAR(dot.midY(), text.midY(), 0.5);
        EXPECT_EQ(!form->dot()->isHidden(), row.shown);
        if (row.shown) {
            EXPECT_EQ(form->dot()->titleForState(ui::ControlState::Normal), row.title);
        }
    }

    // "我的反馈" takes the badge off the window; coming back puts it on again.
    form->rightNavItemClicked();
    testing_support::runUntilIdle();
    auto list = std::dynamic_pointer_cast<MyOpinionViewController>(navigation->topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->hidesBottomBarWhenPushed());
    EXPECT_EQ(form->dot()->superview(), nullptr);
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    EXPECT_EQ(form->dot()->superview(), window);
    // Leaving the form by going back must take the badge off as well, not just opening the list.
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    EXPECT_EQ(form->dot()->superview(), nullptr);
}

TEST_F(FeedbackFormTest, EditingRaisesTheViewByTheScreensHeight)
{
    struct Case {
        double height;
        double rise;
    };
    // Of these heights 568 raises the view by 100 points, while both the shorter and the taller
    // one raise it by 150, so the rise does not simply grow or shrink with the height.
    for (const auto& row : std::vector<Case>{{568, 100}, {480, 150}, {667, 150}}) {
        SCOPED_TRACE(row.height);
        fnd::Device::current().setScreenSize(320, row.height);
        open();
        // Measured before editing starts, so the test does not depend on where the view rests
        // under the bars.
        const double rest = form->view()->frame().y();
        ASSERT_TRUE(form->textView()->becomeFirstResponder());
        // Starting to edit clears the placeholder; ending it with nothing typed brings the
        // placeholder back.
        EXPECT_EQ(form->textView()->text(), "");
        EXPECT_EQ(form->view()->frame().y(), rest - row.rise);
        form->viewClickEvent();
        EXPECT_EQ(form->view()->frame().y(), rest);
        EXPECT_EQ(form->textView()->text(), OpinionViewController::kPlaceholder);
    }
}

// The id is repeated in the name, so a row's text shows which thread it holds.
fnd::Value thread(int id)
{
    return {{"id", std::to_string(id)}, {"replyUserName", "客服" + std::to_string(id)}, {"replyContent", "回复"},
            {"readState", "0"}};
}

// The feedback list over a root screen: the service lists `stored` threads, cut to the asked
// window (1-based, end included).
class FeedbackListTest : public PagedListFixture<MyOpinionViewController> {
protected:
    FeedbackListTest() : PagedListFixture("/msg/cusMsgList") { }

    void serve(int stored)
    {
        // The list length is fixed for the handler, while refuse is read at each request.
        service.on("/msg/cusMsgList", [this, stored](const ReceivedRequest& request) {
            if (refuse)
                return Reply::dropConnection();
            const int begin = static_cast<int>(fnd::intValue(request.parameter->value("beginIndex", "")));
            const int end = static_cast<int>(fnd::intValue(request.parameter->value("endIndex", "")));
            fnd::Value page = fnd::Value::array();
            // The bounds are clamped to the stored ids: with 14 stored, the window 11-20 gives 11
            // to 14, and 21-30 gives an empty page.
            for (int id = std::max(begin, 1); id <= std::min(end, stored); ++id)
                page.push_back(thread(id));
            return Reply::success({{"messages", page}});
        });
        service.on("/msg/cusMsgDetail", Reply::success({{"userName", "我"}, {"content", "问题"}}));
    }

    // The window the screen would ask for next, in the same form as the recorded ones, so the two
    // can be compared.
    std::string next() const
    {
        const auto window = screen->window();
        return std::to_string(window.begin) + "-" + std::to_string(window.end);
    }

    std::atomic<bool> refuse{false};
};

TEST_F(FeedbackListTest, PulledPagesAppendAndTheWindowMovesOnlyPastMessages)
{
    serve(14);
    // Counted before the screen opens, so that the difference at the end covers this screen's
    // requests alone.
    const auto trafficBefore = trafficRows();
    open();
    EXPECT_EQ(screen->title(), "我的反馈");
    EXPECT_EQ(windows(), std::vector<std::string>{"1-10"});
    EXPECT_EQ(sent(service.requestsFor(method)[0], "userId"), "1001");
    EXPECT_EQ(rows(), 10);
    EXPECT_EQ(next(), "11-20");
    pull();
    EXPECT_EQ(rows(), 14);
    // A page that is not full still moves the window on: four messages arrived for 11-20.
    EXPECT_EQ(next(), "21-30");
    pull();
    EXPECT_EQ(windows(), (std::vector<std::string>{"1-10", "11-20", "21-30"}));
    EXPECT_EQ(rows(), 14);
    // The empty page leaves the window where it was, so threads added later would be found by the
    // next pull.
    EXPECT_EQ(next(), "21-30");
    EXPECT_TRUE(screen->NoDataTips()->isHidden());
    // Three requests give three traffic rows; the wait allows for rows written after the screen
    // has settled.
    EXPECT_TRUE(testing_support::runUntil([&] { return trafficRows() == trafficBefore + 3; }, 5));

    auto third = std::dynamic_pointer_cast<OpinionThreadCell>(screen->table()->cellForRowAtIndexPath({0, 2}));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->nameLab()->text(), "客服3");
    EXPECT_EQ(third->contentLab()->text(), "回复");
    // The height belongs to a thread with a short reply.
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), {0, 2}), 60);

    // The third row opens its thread; coming back starts again from 1-10.
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {0, 2}));
    testing_support::runUntilIdle();
    auto detail = std::dynamic_pointer_cast<OpinionDetailViewController>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->opinionId(), "3");
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    navigation->popViewController(false);
    // Three windows were asked for before, so the fourth request is the reload on return.
    settle(4);
    EXPECT_EQ(windows().back(), "1-10");
    EXPECT_EQ(rows(), 10);
}

TEST_F(FeedbackListTest, AnEmptyFirstPageShowsTheNoDataText)
{
    serve(0);
    open();
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(screen->NoDataTips()->isHidden());
    EXPECT_EQ(screen->NoDataTips()->text(), MyOpinionViewController::kNoDataText);
    EXPECT_EQ(screen->NoDataTips()->numberOfLines(), 2);
    EXPECT_EQ(screen->NoDataTips()->lineBreakMode(), gfx::LineBreakMode::CharWrap);
    // No message came, so the first window remains the next one to ask for.
    EXPECT_EQ(next(), "1-10");
}

TEST_F(FeedbackListTest, FailuresKeepTheRows)
{
    serve(14);
    open();
    refuse = true;
    pull();
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    EXPECT_FALSE(screen->HUD()->isShowing());
    EXPECT_EQ(rows(), 10);
    // The failed window is still the next one, so another pull repeats it.
    EXPECT_EQ(next(), "11-20");

    // Replaces the handler, so from here the service answers with a refusal instead of dropping
    // the connection. This list keeps silent about a refusal and raises an alert for a lost
    // connection.
    service.on("/msg/cusMsgList", Reply::envelope(3001, "X"));
    ui::Application::shared().alerts().back()->pressButtonAtIndex(0);
    pull();
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(screen->HUD()->isShowing());
    EXPECT_EQ(rows(), 10);
}

fnd::Value entry(const std::string& name, const std::string& content)
{
    return {{"userName", name}, {"dateTime", "2026-12-10 09:12"}, {"content", content}};
}

// A conversation pushed over a root screen, signed in as 1001, with the package's head pictures.
class FeedbackConversationTest : public ServiceScreenFixture {
protected:
    // The pictures are copied before a conversation opens, because the bubbles take their heads
    // from the package.
    void SetUp() override
    {
        ServiceScreenFixture::SetUp();
        for (const char* name : {"userhead.jpg", "severhead.png"})
            fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name,
                                                        testing_support::packageDir() / name);
    }

    // The text measurer is shared by the whole process; resetting it keeps the fixed metrics of
    // the bubble test from reaching the tests after it.
    void TearDown() override
    {
        gfx::TextMeasurer::setCurrent(nullptr);
        ServiceScreenFixture::TearDown();
    }

    // The question that opened the thread is the reply's own record and becomes row 0; the
    // messages follow from row 1. Two messages therefore give three rows.
    void serveThread(std::vector<fnd::Value> messages)
    {
        fnd::Value opening = entry("我", "收藏的职位不见了");
        opening["messages"] = fnd::Value(messages);
        service.on("/msg/cusMsgDetail", Reply::success(opening));
    }

    void open()
    {
        showRoot(ui::ViewController::create());
        auto created = OpinionDetailViewController::create();
        // Set before the push, because the screen asks for its thread as soon as it is shown.
        created->setOpinionId("8800");
        conversation = push(created);
        settle(1);
    }

    // The number is the total of thread requests since the test began, not of new ones: 1 after
    // opening, 2 after one reload.
    void settle(std::size_t asked)
    {
        ASSERT_TRUE(testing_support::runUntil(
            [&] {
                return service.requestsFor("/msg/cusMsgDetail").size() >= asked && !conversation->HUD()->isShowing();
            },
            5));
        testing_support::runUntilIdle();
    }

    std::shared_ptr<OpinionBubbleCell> cell(int row) const
    {
        return std::dynamic_pointer_cast<OpinionBubbleCell>(conversation->table()->cellForRowAtIndexPath({0, row}));
    }

    std::shared_ptr<OpinionDetailViewController> conversation;
};

TEST_F(FeedbackConversationTest, TheUsersEntriesAndTheServicesStandOnTheirSides)
{
    serveThread({entry("我", "是同一个账号"), entry("客服小C", "已经修复")});
    const auto trafficBefore = trafficRows();
    open();
    EXPECT_EQ(conversation->title(), "反馈详情");
    // The whole parameter is compared, so the request must carry the thread's id and nothing else.
    EXPECT_EQ(*service.requestsFor("/msg/cusMsgDetail")[0].parameter, (fnd::Value{{"id", "8800"}}));
    EXPECT_TRUE(testing_support::runUntil([&] { return trafficRows() == trafficBefore + 1; }, 5));
    ASSERT_EQ(conversation->table()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(conversation->NoDataTips()->isHidden());

    const auto avatar = UserRequest::getUserImage();
    const auto service_ = Common::fileLoadPNGWithName("severhead");
    ASSERT_NE(service_, nullptr);
    struct Case {
        int row;
        bool user;
        std::string content;
    };
    // Row 0 is the opening question; the name on an entry decides its side.
    for (const auto& row : std::vector<Case>{{0, true, "收藏的职位不见了"}, {1, true, "是同一个账号"}, {2, false, "已经修复"}}) {
        SCOPED_TRACE(row.row);
        auto shown = cell(row.row);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->side(), row.user ? OpinionBubbleCell::Side::User : OpinionBubbleCell::Side::Service);
        // The user's entries are shown by OpinionCell and the service's by another class, so the
        // cast succeeds exactly for the user's rows.
        EXPECT_NE(std::dynamic_pointer_cast<OpinionCell>(shown) != nullptr, !row.user);
        EXPECT_EQ(shown->Lab_content()->text(), row.content);
        ASSERT_TRUE(shown->Img_head()->image().has_value());
        EXPECT_EQ(shown->Img_head()->image()->size(), (row.user ? *avatar : *service_).size());
        // The name in the theme colour, the space and the time in grey.
        const auto& line = shown->Lab_nickName()->attributedText();
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->text(), (row.user ? "我" : "客服小C") + std::string(" 2026-12-10 09:12"));
    }
    ASSERT_NE(avatar, nullptr);
    // The loop tells the head pictures apart by size alone, which would prove nothing if both had
    // the same size.
    EXPECT_NE(avatar->size(), service_->size());
}

TEST_F(FeedbackConversationTest, RowsAndBubblesFollowTheMeasuredText)
{
    // Every line of Helvetica 14 measures 51 points.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>(
        gfx::FixedMetricTextMeasurer::Metrics{0.5, 1.0, 51.0 / 14}));
    serveThread({entry("客服小C", "已经修复"), entry("我", "好的")});
    open();
    auto answer = cell(1);
    ASSERT_NE(answer, nullptr);
    // The bubble runs from 10 to 102 and the row ends 2 points below it. The text starts at 41, is
    // 51 high and ends at 92, which leaves 10 points inside the bubble.
    EXPECT_EQ(conversation->tableViewHeightForRowAtIndexPath(*conversation->table(), {0, 1}), 104);
    EXPECT_EQ(answer->bgView()->frame(), gfx::Rect(13, 10, 245, 92));
    EXPECT_EQ(answer->Lab_content()->frame(), gfx::Rect(18, 41, 235, 51));
    auto mine = cell(2);
    ASSERT_NE(mine, nullptr);
    // Both bubbles end at x 258: the service's is 13 + 245, the user's 58 + 200. Each is 10 points
    // wider than its text.
    EXPECT_EQ(mine->bgView()->frame(), gfx::Rect(58, 10, 200, 92));
    EXPECT_EQ(mine->Lab_content()->frame().width(), 190);
}

TEST_F(FeedbackConversationTest, AThreadWithoutMessagesShowsTheNoDataText)
{
    // The opening question is still served; the empty list of messages is what brings up the text.
    serveThread({});
    open();
    EXPECT_FALSE(conversation->NoDataTips()->isHidden());
    EXPECT_EQ(conversation->NoDataTips()->text(), "暂无反馈意见~");
}

TEST_F(FeedbackConversationTest, SendingAReply)
{
    fnd::Device::current().setScreenSize(320, 568);
    serveThread({entry("客服小C", "您好")});
    // Read at each request, so one handler serves the three outcomes in turn.
    std::atomic<int> sendMode{0}; // 0 success, 1 refused connection, 2 another code
    service.on("/user/msgSend", [&](const ReceivedRequest&) {
        switch (sendMode.load()) {
        case 1:
            return Reply::dropConnection();
        case 2:
            return Reply::envelope(3001, "X");
        default:
            return Reply::success({}).after(0.3);
        }
    });
    open();
    // The place the bar must return to after the keyboard goes and after a successful send.
    const auto rest = OpinionDetailViewController::restFrame();
    EXPECT_EQ(conversation->bottomView()->frame(), gfx::Rect(0, 568 - 44, 320, 44));

    // The bar rides on the keyboard: its end y is 352 here, the bar's centre 330.
    ASSERT_TRUE(conversation->textview()->becomeFirstResponder());
    testing_support::runUntilIdle();
    EXPECT_EQ(ui::Keyboard::shared().shownFrame().y(), 352);
    // The bar is 44 points high, so a centre at 330 puts its lower edge at 352, right on top of
    // the keyboard.
    EXPECT_EQ(conversation->bottomView()->frame().y() + 22, 330);
    conversation->viewClickEvent();
    EXPECT_EQ(conversation->bottomView()->frame(), rest);

    conversation->sendBtnClick();
    // An empty reply is stopped on the screen with an alert, before any request.
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 请输入反馈内容"});
    EXPECT_TRUE(service.requestsFor("/user/msgSend").empty());
    ui::Application::shared().alerts().back()->pressButtonAtIndex(0);

    // The count is the total of sends so far, so the later sends wait for 2 and 3.
    const auto waitForSend = [&](std::size_t count) {
        ASSERT_TRUE(testing_support::runUntil(
            [&] { return service.requestsFor("/user/msgSend").size() >= count && !conversation->HUD()->isShowing(); },
            5));
        testing_support::runUntilIdle();
    };

    // Typed text goes to the view that has the focus, so the focus has to be taken first.
    ASSERT_TRUE(conversation->textview()->becomeFirstResponder());
    ASSERT_TRUE(ui::Driver::typeText("更新后可以了"));
    conversation->sendBtnClick();
    EXPECT_FALSE(conversation->sendButton()->isEnabled());
    // The second call comes while the first send is under way and must be ignored; the request
    // count below stays at one.
    conversation->sendBtnClick();
    waitForSend(1);
    // A successful send loads the thread again so that the new reply appears: the first request
    // came from opening, this is the second.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/msg/cusMsgDetail").size() == 2; }, 5));
    // The thread's reload hides the overlay when its reply lands: let it land before the next
    // send, or it would hide that send's overlay early.
    testing_support::runUntilQuiet();
    const auto asked = service.requestsFor("/user/msgSend");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(*asked[0].parameter,
              (fnd::Value{{"userId", "1001"}, {"targetId", "8800"}, {"content", "更新后可以了"}}));
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 发送成功"});
    // Success empties the field, puts the bar back and enables the button for the next reply.
    EXPECT_EQ(conversation->textview()->text(), "");
    EXPECT_EQ(conversation->bottomView()->frame(), rest);
    EXPECT_TRUE(conversation->sendButton()->isEnabled());
    ui::Application::shared().alerts().back()->pressButtonAtIndex(0);

    sendMode = 1;
    conversation->textview()->setText("再问一句");
    conversation->sendBtnClick();
    waitForSend(2);
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 发送失败"});
    // The text stays after a failure, so the next send below can go out without entering it again.
    EXPECT_EQ(conversation->textview()->text(), "再问一句");
    ui::Application::shared().alerts().back()->pressButtonAtIndex(0);

    sendMode = 2;
    conversation->sendBtnClick();
    waitForSend(3);
    // A refusal by the service raises no alert here, unlike the lost connection before it; the
    // text is kept in both cases.
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(conversation->textview()->text(), "再问一句");
    // Still the two requests from before: a send that fails does not reload the thread.
    EXPECT_EQ(service.requestsFor("/msg/cusMsgDetail").size(), 2u);
}

TEST_F(FeedbackConversationTest, AFailedThreadShowsTheNetworkAlertAndKeepsTheRows)
{
    serveThread({entry("客服小C", "您好")});
    open();
    ASSERT_EQ(conversation->table()->numberOfRowsInSection(0), 2);
    service.on("/msg/cusMsgDetail", Reply::dropConnection());
    // Asks for the thread again directly, now that the service drops the connection.
    conversation->BdhDtmIShZYWTJbd();
    settle(2);
    // The wait above ends when the overlay is hidden, and the alert may come a little later, so it
    // is waited for separately.
    ASSERT_TRUE(testing_support::runUntil([] { return !ui::Application::shared().alerts().empty(); }, 5));
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    // The opening question and the one message are both still there.
    EXPECT_EQ(conversation->table()->numberOfRowsInSection(0), 2);
}

} // namespace
