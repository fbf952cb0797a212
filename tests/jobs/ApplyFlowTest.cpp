/*
 * Drives the apply button of a posting screen against a loopback service and checks what the user
 * and the service see: requests, pop-ups, alerts, the button's title and the panels. A test first
 * installs a set of replies under which an application succeeds, replaces the one it cares about,
 * then opens the screen and taps. Replies must be in place before the screen is pushed, because it
 * starts loading then. The requests of that loading are dropped before the tap, so later request
 * checks see what the flow itself caused. The flow crosses several asynchronous steps, so tests
 * wait for a visible result instead of checking straight after a tap.
 */
#include "account/BindingViewController.h"
#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "jobs/ApplyFlow.h"
#include "jobs/CreatBioGraphyView.h"
#include "jobs/DeliverRecordViewController.h"
#include "jobs/DeliverySuccessPanel.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/PerfectResume.h"
#include "jobs/ResumeChoice.h"
#include "jobs/SelectBiographyView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewQuery.h"
#include "resume/SumeWebView.h"
#include "tests/jobs/PostingFixture.h"
#include "views/SharePopWindow.h"

using loopback::Reply;

namespace {

// The club flag travels as the string "1" or "0" in isDoubleChoose. With "1" the flow adds two
// steps: a phone check before the resume steps and a membership check after them.
fnd::Value posting(bool club)
{
    return { { "jobId", "880100" }, { "jobType", "1" }, { "jobName", "Java开发" }, { "isDoubleChoose", club ? "1" : "0" },
             { "isValid", "1" }, { "auditStatus", "1" }, { "entId", "33" }, { "entName", "云启科技" } };
}

class ApplyTest : public PostingFixture {
protected:
    // Installs replies that let an application run to its end: one complete resume, a phone, club
    // membership and vip 1. A later service.on() for the same method takes the place of the reply
    // set here, so a test calls this first and overrides afterwards.
    void serve(bool club = false)
    {
        service.on("/job/detail", Reply::success(posting(club)));
        service.on("/job/similarJob", Reply::success({ { "total", 0 } }));
        service.on("/job/relatedTrain", Reply::success({ { "total", 0 }, { "jobList", fnd::Value::array() } }));
        service.on("/newresume/hasapplied", Reply::success({ { "applied", 0 }, { "collected", 0 } }));
        service.on("/newresume/exist", Reply::success({ { "result", 1 } }));
        service.on("/newresume/list",
                   Reply::success({ { "resumeList", { { { "id", 9001 }, { "name", "李明的简历" } } } } }));
        service.on("/newresume/iscompleted", Reply::success({ { "result", 1 } }));
        service.on("/newresume/applyjob", Reply::success());
        service.on("/personal/baseinfo/getVip", Reply::success({ { "vip", 1 } }));
        service.on("/join/isPhoneAccount", Reply::success({ { "status", 1 } }));
        service.on("/travel/mClubAuth", Reply::success({ { "isMember", 1 } }));
        service.on("/travel/mClubJoin", Reply::success());
    }

    // Pushes the posting and returns once its loading is over. A failed ASSERT leaves this helper
    // but not the calling test, so errors after a timeout here are usually follow-ups of it.
    void open(bool signedIn = true)
    {
        if (signedIn)
            signIn("42");
        screen = PartTimeViewController::create();
        screen->setJobID("880100");
        push(screen);
        // A signed-in posting asks hasapplied twice while loading, a signed-out one is not waited
        // on for it. Waiting for both keeps the second from landing among the requests a test
        // counts later.
        ASSERT_TRUE(waitFor([&] {
            return screen->jobDetail() && screen->throwBtn() && !screen->bottomView()->isHidden()
                && sent("/job/relatedTrain").size() == 1 && (!signedIn || sent("/newresume/hasapplied").size() == 2);
        }));
        // The wait above ends when the requests have been sent, which can be before their replies
        // are handled; settling first lets the loading finish before the record is cleared.
        settle();
        service.clearRequests();
    }

    void tapApply() { ui::Driver::tap(*screen->throwBtn()); }

    // The panel of the pop-up window while it shows.
    static std::shared_ptr<ui::View> popup()
    {
        // The pop-up window is shared and outlives a single pop-up, so a view it still holds does
        // not prove that one is showing. A hidden window, a missing view and a view without a
        // superview all count as no pop-up.
        auto window = SharePopWindow::sharedWindow();
        return window->isHidden() || !window->view() || !window->view()->superview() ? nullptr : window->view();
    }
    template <typename T>
    static std::shared_ptr<T> waitPopup()
    {
        // The result of the wait is dropped on purpose of the return value: after a timeout, or
        // with a pop-up of another type showing, the cast below gives null, and callers assert on
        // that.
        waitFor([] { return std::dynamic_pointer_cast<T>(popup()) != nullptr; });
        return std::dynamic_pointer_cast<T>(popup());
    }
    static void tapIn(const std::shared_ptr<ui::View>& root, const std::string& text)
    {
        // A null root, such as a card that has not appeared, gives a null view and so a failed
        // assertion naming the text, not a crash.
        auto view = root ? ui::ViewQuery::findByText(*root, text) : nullptr;
        ASSERT_TRUE(view) << text;
        ui::Driver::tap(*view);
        // Runs the work queued by the tap, so that callers can look at top() or popup() directly
        // afterwards, as the resume page checks do.
        testing_support::runUntilIdle();
    }
    // Chooses the first resume of the choose-resume pop-up and sends it.
    void chooseFirstResume()
    {
        // Returns right after the tap on the send button; the requests that follow from it are
        // still under way, so callers wait for their outcome.
        auto choice = waitPopup<SelectBiographyView>();
        ASSERT_TRUE(choice);
        ASSERT_FALSE(choice->arrSelectBiography().empty());
        ui::Driver::tap(*choice->arrSelectBiography().front());
        tapIn(choice, "投递");
    }

    // The flow's requests in order, without those of the posting's own (re)loading.
    std::vector<std::string> methods() const
    {
        // Order and repeats are kept, so a second flow started by a double tap would show up as
        // repeated names.
        std::vector<std::string> names;
        for (const auto& request : service.requests())
            if (request.serviceMethod != "/job/detail" && request.serviceMethod != "/newresume/hasapplied"
                && request.serviceMethod != "/job/similarJob" && request.serviceMethod != "/job/relatedTrain")
                names.push_back(request.serviceMethod);
        return names;
    }
    std::string title(const std::shared_ptr<ui::Button>& button) const
    {
        // A button without a title for the normal state reads as an empty string, so comparisons
        // fail plainly instead of throwing.
        return button->titleForState(ui::ControlState::Normal).value_or("");
    }
    // The card lies in the screen's own view, not in the shared pop-up window, so popup() does not
    // find it. Null means it is not shown or has been closed.
    std::shared_ptr<ui::View> successCard() const { return screen->view()->viewWithTag(ApplyFlow::kSuccessCardTag); }
    // Holds for flows that stopped short of an application. After a successful one the button
    // stays disabled, so this remains false and tests wait for successCard() instead.
    bool flowEnded() const { return !screen->applyFlow()->isRunning() && screen->throwBtn()->isEnabled(); }

    std::shared_ptr<PartTimeViewController> screen;
};

TEST_F(ApplyTest, SignedOutOpensTheSignInScreenWithThePostingAsDelegate)
{
    serve();
    open(false);
    tapApply();
    testing_support::runUntilIdle();
    auto signIn = std::dynamic_pointer_cast<UserLoginViewController>(top());
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->delegate(), screen);
    // open() cleared the loading requests, so an empty record means that the tap itself sent
    // nothing.
    EXPECT_TRUE(service.requests().empty());
    EXPECT_TRUE(screen->throwBtn()->isEnabled());
}

TEST_F(ApplyTest, OrdinaryPostingAppliesWithTheChosenResumeAndShowsTheUpgradePanel)
{
    serve();
    // The delay keeps the flow in its first step while the second tap arrives; with an immediate
    // reply the test would say less about taps during a running flow.
    service.on("/newresume/exist", Reply::success({ { "result", 1 } }).after(0.2));
    open();
    tapApply();
    EXPECT_FALSE(screen->throwBtn()->isEnabled()) << "disabled from the tap";
    tapApply();
    chooseFirstResume();
    ASSERT_TRUE(waitFor([&] { return successCard() != nullptr; }));

    EXPECT_EQ(methods(), (std::vector<std::string> { "/newresume/exist", "/newresume/list", "/newresume/iscompleted",
                                                     "/newresume/applyjob", "/personal/baseinfo/getVip" }))
        << "one flow for two taps, no phone or club check";
    // The resume id is served as the number 9001 and goes out as the string "9001", both in the
    // completeness check and in the application.
    EXPECT_EQ(lastParameter("/newresume/exist"), (fnd::Value { { "userId", "42" } }));
    EXPECT_EQ(lastParameter("/newresume/iscompleted"), (fnd::Value { { "resumeId", "9001" } }));
    EXPECT_EQ(lastParameter("/newresume/applyjob"),
              (fnd::Value { { "jobId", "880100" }, { "userId", "42" }, { "resumeId", "9001" } }));
    // A sent application changes the title and leaves the button disabled, which blocks a second
    // application from the same screen.
    EXPECT_EQ(title(screen->throwBtn()), "已投递");
    EXPECT_FALSE(screen->throwBtn()->isEnabled());
    // vip 1 gets the taller panel, 255 high with the upgrade text; vip 2 gets 210 without it, as
    // the gold member test checks.
    EXPECT_EQ(successCard()->frame(), (gfx::Rect { 20, 150, 280, 255 }));
    EXPECT_TRUE(ui::ViewQuery::findByText(*successCard(), DeliverySuccessPanel::kUpgradeText));

    // Another tier: the upgrade page, the panel kept for the return.
    tapIn(successCard(), "查看投递跟踪");
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<UpgradeViewController>(top()) != nullptr; }));
    EXPECT_TRUE(successCard());
}

// Differs from the ordinary case in the vip reply alone, which decides both the panel's size and
// where its button leads. Here the button opens the records and closes the card, while vip 1 is
// led to the upgrade page and keeps it.
TEST_F(ApplyTest, GoldMemberGoesFromTheSmallPanelToTheRecords)
{
    serve();
    service.on("/personal/baseinfo/getVip", Reply::success({ { "vip", 2 } }));
    open();
    tapApply();
    chooseFirstResume();
    ASSERT_TRUE(waitFor([&] { return successCard() != nullptr; }));
    EXPECT_EQ(successCard()->frame().size.height, 210);
    EXPECT_FALSE(ui::ViewQuery::findByText(*successCard(), DeliverySuccessPanel::kUpgradeText));

    tapIn(successCard(), "查看投递跟踪");
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<DeliverRecordViewController>(top()) != nullptr; }));
    EXPECT_EQ(std::dynamic_pointer_cast<DeliverRecordViewController>(top())->isFreeCheck(), 1);
    EXPECT_FALSE(successCard()) << "closed for a gold member";
}

TEST_F(ApplyTest, ClubPostingAsksForAPhoneFirst)
{
    struct Case {
        std::string name;
        Reply reply;
        std::string alert;
    };
    // Alerts are compared as title, slash and message in one string. A dropped connection and a
    // body that cannot be parsed give the same network text.
    const Case cases[] = {
        { "no phone", Reply::success({ { "status", 0 }, { "phone", "" } }), "提示/请先绑定手机号码！" },
        { "transport", Reply::dropConnection(), "提示/请检查网络连接！" },
        { "unreadable", Reply::raw("<html/>"), "提示/请检查网络连接！" },
    };
    serve(true);
    open();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row taps on the same screen, so the record is emptied to let methods() show this
        // row's requests alone. One name in it proves that the flow stopped at the phone check.
        service.clearRequests();
        service.on("/join/isPhoneAccount", row.reply);
        tapApply();
        ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
        EXPECT_EQ(methods(), (std::vector<std::string> { "/join/isPhoneAccount" }));
        EXPECT_TRUE(flowEnded());
        if (row.name == "no phone") {
            EXPECT_EQ(shownAlert()->tag(), ApplyFlow::kBindPhoneAlertTag);
            EXPECT_EQ(shownAlert()->buttonTitleAtIndex(0), "绑定手机号");
            EXPECT_EQ(shownAlert()->buttonTitleAtIndex(1), "取消");
        }
        // Index 0 is the binding button in the row without a phone, so answering that alert also
        // opens the binding page checked below.
        EXPECT_EQ(answerAlert(0), row.alert);
        if (row.name == "no phone") {
            auto binding = std::dynamic_pointer_cast<BindingViewController>(top());
            ASSERT_TRUE(binding);
            EXPECT_EQ(binding->flag(), 1);
            // Back to the posting, since the next row taps its apply button again.
            navigation->popViewController(false);
            testing_support::runUntilIdle();
        }
    }
}

// Runs four pop-up situations one after another on the same screen. Each has to end its flow
// before the next tap, because the button is disabled while a flow runs.
TEST_F(ApplyTest, ResumePopUps)
{
    serve();
    open();

    // An empty list: the title and two buttons; "投递" does nothing.
    service.on("/newresume/list", Reply::success({ { "resumeList", fnd::Value::array() } }));
    tapApply();
    auto empty = waitPopup<SelectBiographyView>();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->arrSelectBiography().empty());
    EXPECT_TRUE(ui::ViewQuery::findByText(*empty, "请选择简历"));
    tapIn(empty, "投递");
    // The same view object is still showing, so sending without a choice neither closes the pop-up
    // nor opens a new one.
    EXPECT_EQ(popup(), empty);
    tapIn(empty, "取消");
    ASSERT_TRUE(waitFor([&] { return flowEnded(); })) << "closing the pop-up ends the flow";

    // A second tap on an option deselects it.
    service.on("/newresume/list", Reply::success({ { "resumeList",
                                                     { { { "id", 9001 }, { "name", "李明的简历" } },
                                                       { { "id", 9002 }, { "name", "英文简历" } } } } }));
    tapApply();
    auto choice = waitPopup<SelectBiographyView>();
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->arrSelectBiography().size(), 2u);
    // Selection is single: tapping option 0 and then option 1 leaves index 1, and tapping option 1
    // again gives -1, which stands for no choice.
    ui::Driver::tap(*choice->arrSelectBiography()[0]);
    ui::Driver::tap(*choice->arrSelectBiography()[1]);
    EXPECT_EQ(choice->selectedIndex(), 1);
    ui::Driver::tap(*choice->arrSelectBiography()[1]);
    EXPECT_EQ(choice->selectedIndex(), -1);
    // Emptied so that a completeness check sent by the tap below would stand out; with nothing
    // selected there must be none.
    service.clearRequests();
    tapIn(choice, "投递");
    EXPECT_TRUE(sent("/newresume/iscompleted").empty());
    choice->cancel();
    ASSERT_TRUE(waitFor([&] { return flowEnded(); }));

    // No resume: "创建简历" opens the web resume page.
    service.on("/newresume/exist", Reply::success({ { "result", 0 } }));
    tapApply();
    auto create = waitPopup<CreatBioGraphyView>();
    ASSERT_TRUE(create);
    EXPECT_EQ(create->lableTitle()->text(), "你还未创建简历,请创建简历后在投递");
    tapIn(create, "创建简历");
    auto page = std::dynamic_pointer_cast<SumeWebView>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url(), service.baseURL() + "/resume/mynewresume");
    EXPECT_EQ(page->isCheckLogin(), "0");
    // Leaving the page without a resume created must not leave the flow running or the button
    // disabled.
    navigation->popViewController(false);
    settle();
    EXPECT_TRUE(flowEnded());

    // Incomplete: "完善简历" opens the resume, and the return checks the same resume again.
    service.on("/newresume/exist", Reply::success({ { "result", 1 } }));
    service.on("/newresume/iscompleted", Reply::success({ { "result", 0 } }));
    // Sets the count of completeness checks to zero for this part: the first comes from choosing
    // the resume, the second from returning to the posting.
    service.clearRequests();
    tapApply();
    chooseFirstResume();
    auto perfect = waitPopup<PerfectResume>();
    ASSERT_TRUE(perfect);
    EXPECT_EQ(perfect->lableTitle()->text(), "你需要完善个人信息、求职意向、教育经历才能投递哟~");
    tapIn(perfect, "完善简历");
    page = std::dynamic_pointer_cast<SumeWebView>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url(), service.baseURL() + "/resume/index/9001");
    // The flow is already over while the resume page is open; coming back starts the check again
    // without a new tap or a new choice.
    EXPECT_TRUE(flowEnded());
    navigation->popViewController(false);
    ASSERT_TRUE(waitFor([&] { return sent("/newresume/iscompleted").size() == 2; }));
    EXPECT_EQ(lastParameter("/newresume/iscompleted"), (fnd::Value { { "resumeId", "9001" } }));
    // The reply is still result 0, so the return ends at the same pop-up and no application goes
    // out.
    ASSERT_TRUE(waitPopup<PerfectResume>()) << "still incomplete";
    EXPECT_TRUE(sent("/newresume/applyjob").empty());
}

TEST_F(ApplyTest, ResumeStepsThatFailEndTheFlow)
{
    struct Case {
        std::string method;
        Reply reply;
        bool alert;
    };
    // A refusal of the exist request (3001) ends the flow silently, whereas a dropped connection
    // or an unreadable body raises the network alert.
    const Case cases[] = {
        { "/newresume/exist", Reply::dropConnection(), true },
        { "/newresume/exist", Reply::envelope(3001, "busy"), false },
        { "/newresume/list", Reply::dropConnection(), true },
        { "/newresume/iscompleted", Reply::raw("oops"), true },
    };
    serve();
    open();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.method);
        // Restores the working replies, as the previous row's failing one would otherwise still be
        // installed and stop this row at the wrong step.
        serve();
        service.on(row.method, row.reply);
        tapApply();
        // The failures of exist and list come before the choose-resume pop-up; the completeness
        // check comes after it, so just that row has a resume to choose.
        if (row.method == "/newresume/iscompleted")
            chooseFirstResume();
        ASSERT_TRUE(waitFor([&] { return flowEnded(); }));
        // Gives a late pop-up or alert the time to appear before its absence is checked.
        settle();
        EXPECT_FALSE(popup()) << "neither pop-up";
        // Counts alerts still waiting for an answer: the second row expects 0 although the first
        // row raised one and answered it.
        EXPECT_EQ(alertCount(), row.alert ? 1u : 0u);
        if (row.alert) {
            EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
        }
        EXPECT_TRUE(sent("/newresume/applyjob").empty());
    }
}

TEST_F(ApplyTest, RefusedOrFailedApplicationsShowTheirTextAndEnableTheButton)
{
    struct Case {
        Reply reply;
        std::string alert;
    };
    // A refusal shows the service's own text, as with 3003. The 3002 text is the exception: the
    // flow drops the part that sends the user to a website and keeps the request to complete the
    // resume.
    const Case cases[] = {
        { Reply::envelope(3002, "请到Corvana网站完善你的简历后再申请！"), "提示/请完善你的简历后再申请！" },
        { Reply::envelope(3003, "职位已关闭"), "提示/职位已关闭" },
        { Reply::raw("<html>busy</html>"), "提示/请检查网络连接！" },
        { Reply::dropConnection(), "提示/请检查网络连接！" },
    };
    serve();
    open();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.alert);
        service.on("/newresume/applyjob", row.reply);
        tapApply();
        chooseFirstResume();
        ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
        EXPECT_EQ(answerAlert(), row.alert);
        EXPECT_TRUE(flowEnded());
        // A failed application leaves the button as before the tap, so the user can try again; the
        // next row relies on this.
        EXPECT_EQ(title(screen->throwBtn()), "投递简历");
        EXPECT_FALSE(successCard());
    }
}

TEST(IdentityCard, NumbersWithTheirCheckDigit)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // The last character is checked against the first 17 digits. For 11010519491231002 the
    // weighted sum is 167, and 167 mod 11 is 2, which maps to X; upper and lower case both pass,
    // while 1 in that place fails. The other rejected rows have 16, 17, 19 or 0 characters, or a
    // letter among the digits.
    const Case cases[] = {
        { "11010519491231002X", true },  { "11010519491231002x", true },  { "110105194912310021", false },
        { "1101051949123100", false },   { "11010519491231002", false },  { "11010519491231002X1", false },
        { "1101051949123100AX", false }, { "440524188001010014", true },  { "", false },
    };
    for (const auto& row : cases)
        EXPECT_EQ(ApplyFlow::isIdentityCardNumber(row.text), row.valid) << row.text;
}

TEST_F(ApplyTest, ClubNonMemberJoinsThroughThePanelThenApplies)
{
    serve(true);
    service.on("/travel/mClubAuth", Reply::success({ { "isMember", 0 } }));
    open();
    tapApply();
    chooseFirstResume();
    ASSERT_TRUE(waitFor([&] { return screen->applyFlow()->joinPanel() != nullptr; }));
    EXPECT_TRUE(flowEnded()) << "the panel ends the flow until its button";
    // Membership is asked after the resume has been chosen and found complete, so the join panel
    // appears with the choice already made.
    EXPECT_EQ(methods(), (std::vector<std::string> { "/join/isPhoneAccount", "/newresume/exist", "/newresume/list",
                                                     "/newresume/iscompleted", "/travel/mClubAuth" }));
    auto& view = *screen->view();
    ASSERT_TRUE(view.viewWithTag(ApplyFlow::kJoinCardTag));
    auto field = std::dynamic_pointer_cast<ui::TextField>(view.viewWithTag(ApplyFlow::kIdCardFieldTag));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholder(), "请输入您的身份证号码");

    auto box = view.viewWithTag(ApplyFlow::kAgreementBoxTag);
    // The box starts ticked: the first tap disables the submit button and the second enables it
    // again.
    ui::Driver::tap(*box);
    EXPECT_FALSE(screen->applyFlow()->submitBtn()->isEnabled());
    ui::Driver::tap(*box);
    EXPECT_TRUE(screen->applyFlow()->submitBtn()->isEnabled());

    // These are turned down on the device, so the alert is there without a wait. The first two
    // have 17 and 19 characters, the third has the right length but a wrong check digit.
    for (const char* wrong : { "11010519491231002", "11010519491231002X1", "110105194912310021" }) {
        field->setText(wrong);
        ui::Driver::tap(*screen->applyFlow()->submitBtn());
        ASSERT_TRUE(shownAlert()) << wrong;
        EXPECT_EQ(answerAlert(), "提示/请输入正确的身份证号码！");
    }
    // Leaves time for a join request that should not exist, so that the empty record means
    // something.
    settle();
    EXPECT_TRUE(sent("/travel/mClubJoin").empty());

    service.on("/travel/mClubJoin", Reply::envelope(3004, "身份证已被使用"));
    // A lower-case x passes the local check, so the alert that follows carries the service's
    // refusal and not the text for a wrong number.
    field->setText("11010519491231002x");
    ui::Driver::tap(*screen->applyFlow()->submitBtn());
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(answerAlert(), "提示/身份证已被使用");
    EXPECT_TRUE(screen->applyFlow()->joinPanel()) << "a refusal keeps the panel";

    service.on("/travel/mClubJoin", Reply::success());
    field->setText("11010519491231002X");
    ui::Driver::tap(*screen->applyFlow()->submitBtn());
    ASSERT_TRUE(waitFor([&] { return successCard() != nullptr; }));
    EXPECT_EQ(lastParameter("/travel/mClubJoin"), (fnd::Value { { "userId", "42" }, { "idCard", "11010519491231002X" } }));
    // No resume is chosen a second time: joining carries on with the one picked before the panel
    // appeared, and the refused attempt sent no application.
    EXPECT_EQ(sent("/newresume/applyjob").size(), 1u);
    EXPECT_FALSE(screen->applyFlow()->joinPanel());
    EXPECT_FALSE(view.viewWithTag(ApplyFlow::kJoinCardTag));
    // The test's own pointer keeps the field alive after the panel is gone, which is what allows
    // this look at its text.
    EXPECT_TRUE(field->text().empty()) << "the number leaves with the panel";
    EXPECT_EQ(title(screen->throwBtn()), "已投递");
    EXPECT_FALSE(screen->throwBtn()->isEnabled());
}

// A membership check without an answer must not be taken for isMember 0, which would offer the
// join panel to someone who may already be a member.
TEST_F(ApplyTest, ClubCheckThatFailsShowsTheNetworkAlertNotThePanel)
{
    serve(true);
    service.on("/travel/mClubAuth", Reply::dropConnection());
    open();
    tapApply();
    chooseFirstResume();
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
    EXPECT_FALSE(screen->applyFlow()->joinPanel());
    EXPECT_TRUE(flowEnded());
}

// The fixture still holds the popped screen, so its destruction cannot be what stops the flow; the
// flow has to give up because the screen was closed.
TEST_F(ApplyTest, NoReplyReachesAClosedPosting)
{
    serve();
    service.on("/newresume/exist", Reply::success({ { "result", 1 } }).after(0.3));
    open();
    tapApply();
    navigation->popViewController(false);
    // Longer than the reply's delay of 0.3, so the reply falls inside the wait and its effects, if
    // there were any, would show.
    settle(0.8);
    EXPECT_FALSE(popup());
    EXPECT_TRUE(sent("/newresume/list").empty());
}

} // namespace
