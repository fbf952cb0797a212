/*
 * Drives the report screens and their share panel with simulated taps against a loopback service,
 * then checks the requests, alerts and posts that result. Opening a screen sends a report request,
 * and the reply ends in a layout or an alert. From there the share item raises a panel, a tap on a
 * target fetches the share text, and the screen hands that text to the social share singleton,
 * where the test finishes the post. Requests and posts pile up within a test, so a wait inside a
 * loop compares with a count taken beforehand.
 */
#include "assessment/CreativityExamViewController.h"
#include "assessment/EQExamViewController.h"
#include "assessment/ExamReportViewController.h"
#include "assessment/ExamResultShareViewController.h"
#include "assessment/PressureExamResultViewController.h"
#include "assessment/SkillsExamResultViewController.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/assessment/ServiceFixture.h"

#include <functional>

using loopback::Reply;

namespace {

constexpr const char* kReportMethod = ExamReportViewController::kReportMethod;
constexpr const char* kShareTextMethod = ExamResultShareViewController::kShareTextMethod;

// A report screen of the stress type that only counts its layouts.
class CountingReport : public ExamReportViewController {
public:
    CountingReport() : ExamReportViewController("10001", 6, "评测结果") { }
    int layouts = 0;

protected:
    void layoutReport() override { ++layouts; }
};

class ReportScreensTest : public AssessmentServiceFixture {
protected:
    // The base call comes first because it starts the service. The replies set here are defaults
    // for both methods; a test that needs another outcome calls service.on again before the
    // request goes out.
    void SetUp() override
    {
        AssessmentServiceFixture::SetUp();
        service.on(kReportMethod, Reply::success({ { "content", "<report/>" } }));
        service.on(kShareTextMethod, Reply::success({ { "content", "我完成了创造力测评" } }));
    }

    // Pushes the screen and waits until its report request was answered and handled.
    template <typename Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen)
    {
        // Counted before the push, because the log keeps the requests of screens opened earlier in
        // the same test. With two logged already, the wait ends at the third.
        const auto before = service.requestsFor(kReportMethod).size();
        push(screen);
        EXPECT_TRUE(testing_support::runUntil([&] { return service.requestsFor(kReportMethod).size() > before; }));
        // A logged request only proves that the service received it, so the loop runs on until the
        // screen has handled the reply.
        testing_support::runUntilQuiet();
        return screen;
    }

    // The fatal assertion leaves this helper only, not the calling test, which is why the helper
    // returns void and puts the missing text in the failure message.
    static void tapText(const std::string& text)
    {
        auto view = ui::ViewQuery::findOnScreenByText(text);
        ASSERT_NE(view, nullptr) << text;
        ui::Driver::tap(*view);
    }

    // Opens the panel with the bar item and lets it slide up.
    std::shared_ptr<ExamResultShareViewController> openPanel(ExamReportViewController& screen)
    {
        tapText("分享");
        // The mask stays hidden until the slide is over, so a test that taps or checks it needs
        // the full duration to pass first.
        testing_support::advance(ExamResultShareViewController::kSlideSeconds);
        return screen.shareViewController();
    }

    // A panel without a mask and a mask without a superview both count as off the window.
    static bool maskOnWindow(const ExamResultShareViewController& panel)
    {
        return panel.maskView() && panel.maskView()->superview() != nullptr;
    }
};

TEST_F(ReportScreensTest, EachScreenAsksForItsOwnReportTypeUnderItsTitle)
{
    struct Row {
        std::function<std::shared_ptr<ExamReportViewController>()> make;
        const char* title;
    };
    // The row order must match the list of types expected after the loop: 1, 4, 2, 3, 5, 6. The
    // two titles differ in the order of their first two characters, and the comparison is exact,
    // so they can't be merged into one.
    const Row rows[] = {
        { [] { return SkillsExamResultViewController::initUserId("10001", 1); }, "评测结果" },
        { [] { return SkillsExamResultViewController::initUserId("10001", 4); }, "评测结果" },
        { [] { return CreativityExamViewController::initWithUserId("10001"); }, "测评结果" },
        { [] { return EQExamViewController::initWithUserId("10001"); }, "测评结果" },
        { [] { return PressureExamResultViewController::initUserId("10001", 5); }, "评测结果" },
        { [] { return PressureExamResultViewController::initUserId("10001", 6); }, "评测结果" },
    };
    for (const auto& row : rows) {
        showRoot(ui::ViewController::create());
        auto screen = open(row.make());
        EXPECT_EQ(screen->title(), row.title);
        EXPECT_TRUE(showsText(row.title));
        EXPECT_TRUE(showsText("分享"));
        EXPECT_EQ(screen->scrollView()->frame().width(), ui::Screen::main().bounds().width());
        EXPECT_NE(screen->xmlDoc(), nullptr);
    }
    // Compared once after the loop, since the log then holds one request per row in the order the
    // screens were opened.
    EXPECT_EQ(typesSent(kReportMethod), (std::vector<std::string> { "1", "4", "2", "3", "5", "6" }));
    for (const auto& request : service.requestsFor(kReportMethod))
        EXPECT_EQ(request.parameter->value("userId", fnd::Value()), "10001");
}

TEST_F(ReportScreensTest, TheReplyDecidesBetweenLayoutAndAlert)
{
    struct Case {
        const char* name;
        Reply reply;
        std::vector<std::string> alerts;
        int layouts;
        bool document;
    };
    // Only a refusal or a lost connection alerts and skips the layout. A success lays out once
    // even when its content is empty, null or unparsable, as with the unclosed "<report>", so
    // layoutReport has to cope with a null xmlDoc. The last case declares GBK and must still give
    // a document.
    const Case cases[] = {
        { "refused", Reply::envelope(5001, "报告尚未生成"), { "提示 / 报告尚未生成" }, 0, false },
        { "transport", Reply::dropConnection(), { "提示 / 请检查网络连接！" }, 0, false },
        { "empty content", Reply::success({ { "content", "" } }), {}, 1, false },
        { "null content", Reply::success({ { "content", nullptr } }), {}, 1, false },
        { "not XML", Reply::success({ { "content", "<report>" } }), {}, 1, false },
        { "report", Reply::success({ { "content", R"(<?xml version="1.0" encoding="GBK"?><report/>)" } }), {}, 1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.on(kReportMethod, c.reply);
        showRoot(ui::ViewController::create());
        auto screen = open(std::make_shared<CountingReport>());
        // The whole list is compared, so an alert left over from the previous case would fail here
        // as well.
        EXPECT_EQ(alerts(), c.alerts);
        EXPECT_EQ(screen->layouts, c.layouts);
        EXPECT_EQ(screen->xmlDoc() != nullptr, c.document);
        EXPECT_FALSE(screen->HUD()->isShowing());
    }
}

TEST_F(ReportScreensTest, AReplyAfterTheScreenWasLeftDoesNothing)
{
    // The delay keeps the reply outstanding while the screen is popped. A refusal is used because,
    // if handled, it would show an alert, as the "refused" case does.
    service.on(kReportMethod, Reply::envelope(5001, "报告尚未生成").after(0.3));
    // The test's own pointer keeps the screen alive after the pop, so the silence checked below
    // can't come from the screen having been destroyed.
    auto screen = std::make_shared<CountingReport>();
    push(screen);
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor(kReportMethod).size() == 1; }));
    navigation->popViewController(false);
    testing_support::runUntilQuiet();
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(screen->layouts, 0);
}

TEST_F(ReportScreensTest, ThePanelSlidesUpUnderAMaskAndCancellingSendsNothing)
{
    auto screen = open(CreativityExamViewController::initWithUserId("10001"));
    const double height = ui::Screen::main().bounds().height();
    // Both ways of cancelling run on the same screen, so the second round also shows that a panel
    // can be raised again after a cancel.
    for (const char* way : { "取消", "mask" }) {
        SCOPED_TRACE(way);
        tapText("分享");
        // Fetched before time advances, to catch the state in which isShow is already true but the
        // mask is still hidden.
        auto panel = screen->shareViewController();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isShow());
        EXPECT_TRUE(panel->maskView()->isHidden()) << "the mask shows only once the panel is up";
        testing_support::advance(ExamResultShareViewController::kSlideSeconds);
        EXPECT_FALSE(panel->maskView()->isHidden());
        // The mask covers what the 250 point panel leaves free. On a screen 480 high it would span
        // y from 0 to 230, so the tap at y 200 below lands on it. It lies in window coordinates,
        // while the panel is placed within the screen's own view.
        EXPECT_EQ(panel->maskView()->frame(), (gfx::Rect { 0, 0, 320, height - 250 }));
        EXPECT_EQ(panel->maskView()->superview(), ui::Application::shared().firstWindow());
        EXPECT_EQ(panel->view()->frame().y(), screen->view()->bounds().height() - 250);

        tapText("分享");
        EXPECT_EQ(screen->shareViewController(), panel) << "no second panel while one is up";

        if (std::string(way) == "取消")
            tapText("取消");
        else
            ui::Driver::tapAt({ 160, 200 });
        // Cancelling clears the flag and removes the mask at once, but the panel's view stays
        // attached until the slide down is over.
        EXPECT_FALSE(panel->isShow());
        EXPECT_FALSE(maskOnWindow(*panel));
        testing_support::advance(ExamResultShareViewController::kSlideSeconds);
        EXPECT_EQ(panel->view()->superview(), nullptr);
    }
    // A request sent late would be missed if the log were read straight away.
    testing_support::runUntilQuiet();
    EXPECT_TRUE(service.requestsFor(kShareTextMethod).empty());
}

TEST_F(ReportScreensTest, ATargetFetchesTheShareTextAndTheScreenPostsIt)
{
    auto screen = open(CreativityExamViewController::initWithUserId("10001"));
    auto panel = openPanel(*screen);
    // Targets are found by their offset from the tag base: offset 4 leads to the WeChat session
    // channel and offset 0, further down, to Sina Weibo.
    auto weChat = ui::ViewQuery::findByTag(*panel->view(), ExamResultShareViewController::kTargetTagBase + 4);
    ASSERT_NE(weChat, nullptr);
    ui::Driver::tap(*weChat);
    EXPECT_FALSE(maskOnWindow(*panel)) << "the panel hides at once";
    // The post can't be waiting right after the tap, since its text has to arrive from the service
    // first.
    ASSERT_TRUE(testing_support::runUntil([] { return svc::SocialShare::shared().waitingPost().has_value(); }));
    const auto requests = service.requestsFor(kShareTextMethod);
    ASSERT_EQ(requests.size(), 1u);
    // The share text is asked for with the type of the report on screen, here 2 for creativity.
    EXPECT_EQ(*requests[0].parameter, (fnd::Value { { "userId", "10001" }, { "type", "2" } }));
    const auto post = *svc::SocialShare::shared().waitingPost();
    EXPECT_EQ(post.channel, svc::ShareChannel::WeChatSession);
    EXPECT_EQ(post.text, "我完成了创造力测评");
    EXPECT_FALSE(post.picture);
    ASSERT_TRUE(svc::SocialShare::shared().finishPost(svc::kSharePostSucceeded));
    testing_support::runUntilIdle();
    EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 分享成功！" }));
    // Dismissed so that the next round, which expects no alert, starts from an empty list.
    ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));

    panel = openPanel(*screen);
    ui::Driver::tap(*ui::ViewQuery::findByTag(*panel->view(), ExamResultShareViewController::kTargetTagBase));
    ASSERT_TRUE(testing_support::runUntil([] { return svc::SocialShare::shared().waitingPost().has_value(); }));
    EXPECT_EQ(svc::SocialShare::shared().waitingPost()->channel, svc::ShareChannel::SinaWeibo);
    // Finishing with 500 instead of kSharePostSucceeded leaves the user without any alert.
    ASSERT_TRUE(svc::SocialShare::shared().finishPost(500));
    testing_support::runUntilQuiet();
    EXPECT_TRUE(alerts().empty());

    // A success without its text still reaches the screen, which posts no text.
    service.on(kShareTextMethod, Reply::success({ { "shareId", 7 } }));
    panel = openPanel(*screen);
    ui::Driver::tap(*ui::ViewQuery::findByTag(*panel->view(), ExamResultShareViewController::kTargetTagBase + 1));
    ASSERT_TRUE(testing_support::runUntil([] { return svc::SocialShare::shared().waitingPost().has_value(); }));
    EXPECT_EQ(svc::SocialShare::shared().waitingPost()->text, "");
    // The count covers the whole test: the WeChat post, the Weibo post and this one.
    EXPECT_EQ(svc::SocialShare::shared().postCount(), 3u);
    ASSERT_TRUE(svc::SocialShare::shared().finishPost(500));
}

TEST_F(ReportScreensTest, ShareTextFailuresAlertAndPostNothing)
{
    struct Case {
        Reply reply;
        std::string alert;
    };
    // The titles differ by cause. A refusal of the share text alerts with an empty title, hence
    // the leading " / ", whereas a refused report request uses 提示.
    const Case cases[] = {
        { Reply::envelope(5001, "暂无分享内容"), " / 暂无分享内容" },
        { Reply::dropConnection(), "提示 / 请检查网络连接！" },
    };
    auto screen = open(CreativityExamViewController::initWithUserId("10001"));
    for (const auto& c : cases) {
        service.on(kShareTextMethod, c.reply);
        auto panel = openPanel(*screen);
        // The second case starts with the first one's request already logged, so the wait needs a
        // fresh count.
        const auto before = service.requestsFor(kShareTextMethod).size();
        ui::Driver::tap(*ui::ViewQuery::findByTag(*panel->view(), ExamResultShareViewController::kTargetTagBase + 3));
        ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor(kShareTextMethod).size() > before; }));
        testing_support::runUntilQuiet();
        EXPECT_EQ(alerts(), (std::vector<std::string> { c.alert }));
        ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
    }
    EXPECT_TRUE(svc::SocialShare::shared().posts().empty());
}

TEST_F(ReportScreensTest, AShareTextForAScreenThatWasLeftPostsNothing)
{
    // A success is delayed, because it is the reply that would lead to a post if the screen still
    // acted on it.
    service.on(kShareTextMethod, Reply::success({ { "content", "迟到的分享" } }).after(0.3));
    auto screen = open(EQExamViewController::initWithUserId("10001"));
    auto panel = openPanel(*screen);
    ui::Driver::tap(*ui::ViewQuery::findByTag(*panel->view(), ExamResultShareViewController::kTargetTagBase + 5));
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor(kShareTextMethod).size() == 1; }));
    EXPECT_EQ(typesSent(kShareTextMethod), (std::vector<std::string> { "3" }));
    // The test still holds both screen and panel here, so being popped, not being destroyed, is
    // what must stop the post.
    navigation->popViewController(false);
    testing_support::runUntilQuiet();
    EXPECT_TRUE(svc::SocialShare::shared().posts().empty());
    EXPECT_TRUE(alerts().empty());
}

// The mask hangs on the window and not on the screen's view, so popping the screen doesn't take it
// along by itself; the panel has to remove it.
TEST_F(ReportScreensTest, LeavingWithThePanelUpTakesTheMaskOffTheWindow)
{
    auto screen = open(SkillsExamResultViewController::initUserId("10001", 1));
    auto panel = openPanel(*screen);
    ASSERT_TRUE(maskOnWindow(*panel));
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    EXPECT_FALSE(maskOnWindow(*panel));
    // With the test's own pointers dropped, the weak one expires only if nothing else, such as a
    // reference cycle or a pending callback, still owns the panel. The mask is fetched beforehand
    // because it can't be reached through the panel afterwards.
    std::weak_ptr<ExamResultShareViewController> gone = panel;
    auto mask = panel->maskView();
    panel.reset();
    screen.reset();
    testing_support::runUntilQuiet();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(mask->superview(), nullptr);
}

} // namespace
