/*
 * Exercises phone registration, phone binding and the resend countdown on their code buttons from
 * the screen down to a loopback service, checking what the user sees, what is sent and what is
 * stored. A typical test scripts the replies, pushes a screen, fills its fields, taps a button or
 * calls its handler, runs the loop until things settle, and then reads the alerts, the recorded
 * requests, the navigation stack and the stored user. Replies have to be scripted before the
 * action that asks for them. The start of the countdown lives in the UserDataManager singleton
 * rather than in a screen, so both screens see the same wait, and a sendTime of 0 means that none
 * is running.
 */
#include "account/BindingViewController.h"
#include "account/InviteCodePanel.h"
#include "account/RegisterViewController.h"
#include "account/SMSCountdown.h"
#include "account/ServeTremViewController.h"
#include "core/CommonBackBtn.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "service/UserRequest.h"
#include "share/InviteViewController.h"
#include "tests/account/AccountFlowFixture.h"

namespace {

using loopback::Reply;

// One of the two screens with a code button, as the countdown sees it.
struct CodeScreen {
    // More than a trace label: the failed-request test compares it with "binding" to pick the
    // prompt it expects.
    std::string name;
    std::function<std::shared_ptr<BaseViewController>()> make;
    // The accessors downcast with static_cast, so they may be given only a screen built by make of
    // the same entry; another screen type would be undefined behaviour.
    std::function<std::shared_ptr<ui::Button>(BaseViewController&)> button;
    std::function<std::shared_ptr<ui::TextField>(BaseViewController&)> number;
    // The reqType value the service must receive from this screen, "1" from registration and "3"
    // from binding.
    std::string reqType;
};

// The order matters: the resume test picks a screen by position, 0 for registration and 1 for
// binding. A new entry belongs at the end.
std::vector<CodeScreen> codeScreens()
{
    return {
        {"registration", [] { return RegisterViewController::create(); },
         [](BaseViewController& s) { return static_cast<RegisterViewController&>(s).aginBtn(); },
         [](BaseViewController& s) { return static_cast<RegisterViewController&>(s).userField(); }, "1"},
        {"binding", [] { return BindingViewController::create(); },
         [](BaseViewController& s) { return static_cast<BindingViewController&>(s).aginBtn(); },
         [](BaseViewController& s) { return static_cast<BindingViewController&>(s).userNameField(); }, "3"},
    };
}

// Tests the wait through the button's title and enabled state together with the shared send time.
// Time is moved by testing_support::advance, so a full minute needs no real waiting.
class CountdownTest : public AccountFlowFixture {
protected:
    static std::string title(const ui::Button& button) { return button.currentTitle(); }
    // Puts the start of the wait into the past without sending a request: 30 leaves 30 of the 60
    // seconds. Call it before the screen is pushed, so that the screen finds the time when it
    // opens.
    static void setSentAgo(std::int64_t seconds)
    {
        UserDataManager::sharedUserDataManager()->setSendTime(SMSCountdown::now() - seconds);
    }
};

TEST_F(CountdownTest, ACodeSentStartsTheSharedWaitOfSixtySeconds)
{
    for (const auto& kind : codeScreens()) {
        SCOPED_TRACE(kind.name);
        showRoot(BaseViewController::create());
        auto screen = push(kind.make());
        auto button = kind.button(*screen);
        // The reply is held until the gate opens, which gives the test a moment in which the
        // request has arrived but is still unanswered.
        service.on("/user/sendsms", [this](const loopback::ReceivedRequest&) {
            gate.wait();
            return Reply::success();
        });
        // The first round leaves its gate open, and an open gate would let the second screen's
        // request straight through. Each round therefore starts with a fresh one.
        gate = {};
        kind.number(*screen)->setText("13900000000");
        ASSERT_TRUE(ui::Driver::tap(*button));
        // Works in the second round only because the requests are cleared at the end of the first;
        // otherwise the old request would satisfy the condition at once.
        testing_support::runUntil([&] { return service.requestCount() > 0; }, 5);
        EXPECT_FALSE(button->isEnabled()) << "no second request while the first is out";
        gate.open();
        settleAlert();
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{"正确 / 发送成功！请注意查收!"});
        EXPECT_EQ((*service.lastRequest()->parameter), (fnd::Value{{"phoneNo", "13900000000"}, {"reqType", kind.reqType}}));
        // settle() moved the clock by a second already.
        EXPECT_EQ(title(*button), "59秒");
        EXPECT_FALSE(button->isEnabled());
        // A button has a title for each state, and during the wait the disabled one is on show, so
        // the count has to be written there too.
        EXPECT_EQ(button->titleForState(ui::ControlState::Disabled), "59秒");
        testing_support::advance(1);
        EXPECT_EQ(title(*button), "58秒");
        // Completes the minute: one second passed while settling, one in the step above, and 58
        // here make 60.
        testing_support::advance(58);
        EXPECT_EQ(title(*button), SMSCountdown::kIdleTitle);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->currentTitleColor(), gfx::Color::fromRgb255(0, 153, 252));
        // The end of the wait also clears the shared time, so the next screen opened starts with
        // an idle button.
        EXPECT_EQ(UserDataManager::sharedUserDataManager()->sendTime(), 0);
        service.clearRequests();
    }
}

// Stops the loop as soon as the send time is stored instead of calling settleAlert, which moves
// the clock by a second and would already show 59.
TEST_F(CountdownTest, AStartedCodeShowsSixtyAtOnce)
{
    auto screen = push(RegisterViewController::create());
    service.on("/user/sendsms", Reply::success());
    screen->userField()->setText("13900000000");
    screen->getValidCodeEvent();
    testing_support::runUntil([&] { return UserDataManager::sharedUserDataManager()->sendTime() != 0; }, 10);
    EXPECT_EQ(title(*screen->aginBtn()), "60秒");
    EXPECT_EQ(UserDataManager::sharedUserDataManager()->sendTime(), SMSCountdown::now());
}

TEST_F(CountdownTest, AScreenOpenedDuringTheWaitResumesItAndAHiddenScreenCatchesUp)
{
    struct Row {
        // Index into codeScreens(): 0 is registration, 1 is binding.
        std::size_t screen;
        std::int64_t ago;
        std::string shown;
        bool waiting;
    };
    // The title shows 60 minus the seconds gone, so 20 gives 40 and 59 gives the last waiting
    // second. At exactly 60 the wait is over and the button is idle, not at "0秒".
    const Row rows[] = {
        {0, 30, "30秒", true}, {1, 20, "40秒", true}, {0, 59, "1秒", true}, {1, 60, SMSCountdown::kIdleTitle, false},
    };
    for (const auto& row : rows) {
        const auto kind = codeScreens()[row.screen];
        SCOPED_TRACE(kind.name + " " + std::to_string(row.ago));
        setSentAgo(row.ago);
        showRoot(BaseViewController::create());
        auto screen = push(kind.make());
        auto button = kind.button(*screen);
        EXPECT_EQ(title(*button), row.shown);
        EXPECT_EQ(button->isEnabled(), !row.waiting);
    }

    // Hidden for 30 s, the count does not run on; back, it shows what is left.
    setSentAgo(10);
    showRoot(BaseViewController::create());
    auto screen = push(BindingViewController::create());
    EXPECT_EQ(title(*screen->aginBtn()), "50秒");
    navigation->pushViewController(BaseViewController::create(), false);
    testing_support::runUntilIdle();
    // The stored start does not move while the screen is hidden. On return 10 + 30 = 40 seconds
    // have gone, so the title jumps from 50 to 20 instead of going on from 50.
    testing_support::advance(30);
    EXPECT_EQ(title(*screen->aginBtn()), "50秒") << "paused while hidden";
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    EXPECT_EQ(title(*screen->aginBtn()), "20秒");
}

// Covers both ways a tap can end without a wait: an empty number is stopped on the screen with a
// prompt, while a refusal or a lost connection comes back as an error alert. In each case the next
// tap must work at once.
TEST_F(CountdownTest, AFailedCodeRequestLeavesNoWaitAndAnEmptyNumberSendsNothing)
{
    struct Row {
        Reply reply;
        std::string alert;
    };
    const Row rows[] = {
        {Reply::envelope(3001, "手机号已注册"), "错误 / 手机号已注册"},
        {Reply::dropConnection(), "错误 / 服务器超时!"},
    };
    for (const auto& kind : codeScreens()) {
        showRoot(BaseViewController::create());
        auto screen = push(kind.make());
        auto button = kind.button(*screen);
        ASSERT_TRUE(ui::Driver::tap(*button));
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{kind.name == "binding" ? "提示 / 请输入Telvo手机号！"
                                                                                  : "提示 / 请输入手机号码！"});
        EXPECT_EQ(service.requestCount(), 0u);
        // Not a phone number, yet it is sent: the screen checks only that the field is not empty
        // and leaves the rest to the service, whose message the first row expects.
        kind.number(*screen)->setText("abc");
        for (const auto& row : rows) {
            SCOPED_TRACE(kind.name + " " + row.alert);
            service.on("/user/sendsms", row.reply);
            ASSERT_TRUE(ui::Driver::tap(*button));
            settleAlert();
            EXPECT_EQ(takeAlerts(), std::vector<std::string>{row.alert});
            EXPECT_EQ(title(*button), SMSCountdown::kIdleTitle);
            EXPECT_TRUE(button->isEnabled());
            EXPECT_EQ(UserDataManager::sharedUserDataManager()->sendTime(), 0);
        }
        // The next screen's empty-number check expects a total of zero requests, so this screen's
        // two must not be left in the record.
        service.clearRequests();
    }
}

// Closes the screen while its request is held, then lets the reply arrive. It must raise no alert
// and start no shared wait that a later screen would pick up.
TEST_F(CountdownTest, AReplyForAClosedScreenChangesNothing)
{
    auto screen = push(RegisterViewController::create());
    service.on("/user/sendsms", [this](const loopback::ReceivedRequest&) {
        gate.wait();
        return Reply::success();
    });
    screen->userField()->setText("13900000000");
    screen->getValidCodeEvent();
    testing_support::runUntil([&] { return service.requestCount() > 0; }, 5);
    // The test's own pointer is dropped below, so the weak one expires only if neither the
    // navigation stack nor the pending request keeps the screen alive.
    std::weak_ptr<RegisterViewController> gone = screen;
    navigation->popViewController(false);
    screen.reset();
    testing_support::advance(1);
    EXPECT_TRUE(gone.expired());
    gate.open();
    // There is no event to wait for when nothing should happen, so the loop runs until it has been
    // quiet for a while, giving a late callback its chance to show.
    testing_support::runUntilQuiet(0.3);
    EXPECT_TRUE(ui::Application::shared().alerts().empty());
    EXPECT_EQ(UserDataManager::sharedUserDataManager()->sendTime(), 0);
}

// The registration screen, opened from a screen that an opener pushed.
class RegistrationTest : public AccountFlowFixture {
protected:
    void SetUp() override
    {
        AccountFlowFixture::SetUp();
        screen = push(RegisterViewController::create());
        // Echoes the id it was asked for, so the userId in the stored record shows which user the
        // client fetched.
        service.on("/join/getBaseInfo", [](const loopback::ReceivedRequest& request) {
            return Reply::success({{"userId", (*request.parameter)["userId"]}, {"numberType", "1"}});
        });
        // Requests that a test does not script get an empty list, so each test sets up just the
        // replies it is about.
        service.onAnyOther([](const loopback::ReceivedRequest&) { return Reply::success(fnd::Value::array()); });
    }

    void fill(const std::string& phone, const std::string& password, const std::string& code)
    {
        screen->userField()->setText(phone);
        screen->passwordField()->setText(password);
        screen->codeField()->setText(code);
    }

    // firstLogin decides how a successful registration ends: with "0" the screen goes back by
    // itself, with "1" it stays and shows the invitation panel.
    void acceptRegistration(const std::string& firstLogin)
    {
        service.on("/user/register", Reply::success({{"userId", 10201}}));
        service.on("/user/login", Reply::success({{"userId", 10201}, {"firstLogin", firstLogin}}));
    }

    // One tap can lead to several requests in a row, so the end is taken from the activity
    // indicator and not from the first reply. A failed ASSERT here leaves this helper only; the
    // calling test goes on.
    void registerAndSettle()
    {
        ASSERT_TRUE(ui::Driver::tap(*screen->submitBtn()));
        settle([&] { return !screen->activityIndicator()->isAnimating(); });
    }

    std::vector<std::string> methods() const
    {
        std::vector<std::string> sent;
        for (const auto& request : service.requests())
            sent.push_back(request.serviceMethod);
        return sent;
    }

    std::shared_ptr<RegisterViewController> screen;
};

// Shows the order of the checks: account, password, code, agreement, password rule. Each row gets
// past the checks before its own, and just one alert may appear.
TEST_F(RegistrationTest, TheFirstFailingCheckAlertsAndNothingIsSent)
{
    struct Row {
        std::string phone, password, code;
        bool agreed;
        std::string message;
    };
    const std::string rule = RegisterViewController::kPasswordRuleText;
    // The fourth row also breaks the password rule, but the missing agreement is reported, so that
    // check comes first. The rule rows fail for letters alone, digits alone, 5 characters, 17
    // characters and a space.
    const Row rows[] = {
        {"", "", "", true, "请输入账号！"},
        {"139", "", "", true, "请输入密码！"},
        {"139", "abc123", "", true, "请输入验证码！"},
        {"139", "abcdef", "1234", false, "请同意服务条款！"},
        {"139", "abcdef", "1234", true, rule},
        {"139", "123456", "1234", true, rule},
        {"139", "abc12", "1234", true, rule},
        {"139", "abcdefgh123456789", "1234", true, rule},
        {"139", "abc 123", "1234", true, rule},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.password + " → " + row.message);
        fill(row.phone, row.password, row.code);
        screen->agreeCheck()->setChecked(row.agreed);
        screen->rightNavItemClicked();
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{"提示 / " + row.message});
        EXPECT_EQ(screen->isAgree(), row.agreed);
    }
    EXPECT_EQ(service.requestCount(), 0u);

    // Passing passwords reach the service.
    service.on("/user/register", Reply::envelope(3001, "验证码错误"));
    screen->agreeCheck()->setChecked(true);
    // The second password has no digit: letters with symbols pass as well as letters with digits.
    // The service refuses both registrations, so the screen stays open for the next round.
    for (const std::string password : {"abc123", "abc!@#"}) {
        fill("139", password, "1234");
        registerAndSettle();
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{"提示 / 验证码错误"});
        EXPECT_EQ(screen->userField()->text(), "139") << "the form keeps its contents";
    }
    EXPECT_EQ(service.requestsFor("/user/register").size(), 2u);
    EXPECT_TRUE(storedUser().is_null());
}

TEST_F(RegistrationTest, ARegistrationSignsInOnceReturnsTwoDownAndEndsTheWait)
{
    acceptRegistration("0");
    screen->userField()->setText("13900000000");
    service.on("/user/sendsms", Reply::success());
    screen->getValidCodeEvent();
    settleAlert();
    // Drops the alert about the sent code, so that the empty list expected after the registration
    // speaks for the registration alone.
    takeAlerts();
    ASSERT_NE(UserDataManager::sharedUserDataManager()->sendTime(), 0);

    fill("13900000000", "abc123", "1234");
    registerAndSettle();
    EXPECT_TRUE(takeAlerts().empty());
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(navigation->topViewController(), opener) << "past the screen that opened registration";
    // Only a few of the sixty seconds have passed, so it is the registration that ended the wait,
    // not the countdown running out.
    EXPECT_EQ(UserDataManager::sharedUserDataManager()->sendTime(), 0);
    EXPECT_EQ(storedUser()["userId"], "10201");
    EXPECT_TRUE(fnd::isData(Common::objectFromUserDefaults(UserDataManager::kHeadImageKey))) << "the default avatar";
    const auto registered = service.requestsFor("/user/register");
    ASSERT_EQ(registered.size(), 1u);
    // Compares the whole object, so an extra or missing field fails too. With no tier button
    // touched, subscribe is "1"; the gold button makes it "2".
    EXPECT_EQ(*registered[0].parameter, (fnd::Value{{"userName", "13900000000"}, {"password", "abc123"},
                                                    {"validCode", "1234"}, {"subscribe", "1"}}));
    EXPECT_EQ(service.requestsFor("/join/bind").size(), 0u);
}

TEST_F(RegistrationTest, GoldTierAndQQModeBindBetweenRegistrationAndSignIn)
{
    acceptRegistration("0");
    service.on("/join/bind", Reply::success({{"status", 1}}));
    // The QQ mode and the open id add the /join/bind request; the plain registration in the test
    // above sends none.
    screen->setIsQQLogin(1);
    screen->setOpenID("OPEN-1");
    screen->goldenVIPBtnClick();
    EXPECT_FALSE(screen->whiteVIP()->isSelected());
    fill("13900000000", "abc123", "1234");
    registerAndSettle();
    EXPECT_EQ((*service.requestsFor("/user/register")[0].parameter)["subscribe"], "2");
    // The flow may send other requests in between, so only the three whose order matters are kept
    // before comparing.
    std::vector<std::string> order;
    for (const auto& method : methods())
        if (method == "/user/register" || method == "/join/bind" || method == "/user/login")
            order.push_back(method);
    EXPECT_EQ(order, (std::vector<std::string>{"/user/register", "/join/bind", "/user/login"}));
    EXPECT_EQ(*service.requestsFor("/join/bind")[0].parameter,
              (fnd::Value{{"userName", "13900000000"}, {"password", "abc123"}, {"openId", "OPEN-1"}}));
}

TEST_F(RegistrationTest, AFailedBindingOrSignInAfterRegistrationIsShownAndTheUserStaysSignedIn)
{
    service.on("/user/register", Reply::success({{"userId", 10201}}));
    service.on("/user/login", Reply::envelope(4001, "用户名或密码错误"));
    fill("13900000000", "abc123", "1234");
    registerAndSettle();
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"提示 / 用户名或密码错误"});
    // The sign-in was refused, so this id can only come from the registration's answer: the user
    // is kept before the sign-in result is known.
    EXPECT_EQ(storedUser()["userId"], "10201");
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(navigation->topViewController(), opener);
}

TEST_F(RegistrationTest, ARegistrationWithoutAnAnswerIsAFailure)
{
    // A body that is not a service envelope and a connection that breaks off are treated alike:
    // same alert, no stored user, no sign-in request and no navigation.
    const Reply replies[] = {Reply::raw("<html>busy</html>"), Reply::dropConnection()};
    for (const auto& reply : replies) {
        service.on("/user/register", reply);
        fill("13900000000", "abc123", "1234");
        registerAndSettle();
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    }
    EXPECT_TRUE(storedUser().is_null());
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(service.requestsFor("/user/login").empty());
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(RegistrationTest, TheSubmitButtonTakesNoSecondTapWhileItsFlowRuns)
{
    service.on("/user/register", [this](const loopback::ReceivedRequest&) {
        gate.wait();
        return Reply::envelope(3001, "验证码错误");
    });
    fill("13900000000", "abc123", "1234");
    screen->rightNavItemClicked();
    testing_support::runUntil([&] { return service.requestCount() > 0; }, 5);
    EXPECT_TRUE(screen->activityIndicator()->isAnimating());
    // Calls the handler directly, so the second attempt has to be refused by the handler itself
    // and not by the state of the button. The gate keeps the first request open meanwhile.
    screen->rightNavItemClicked();
    gate.open();
    settle([&] { return !screen->activityIndicator()->isAnimating(); });
    EXPECT_EQ(service.requestsFor("/user/register").size(), 1u);
}

// Follows a first sign-in through the panel, the activation and its alert to the invitation
// screen.
TEST_F(RegistrationTest, AFirstSignInOffersTheSharedInvitationPanel)
{
    acceptRegistration("1");
    fill("13900000000", "abc123", "1234");
    registerAndSettle();
    ASSERT_TRUE(screen->invitePanel() && screen->invitePanel()->isShown());
    // The panel hangs on the window, not in the registration screen's view, so removing the screen
    // does not by itself take it away.
    EXPECT_EQ(screen->invitePanel()->inviteView()->superview(), window);
    // The service answered "1"; once the panel has been offered, the stored flag reads "2".
    EXPECT_EQ(Common::stringFromUserDefaults(UserRequest::kFirstLoginKey), "2");
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(navigation->topViewController(), screen);

    // The activation leads to the invitation screen, whose back goes three down; the screen's
    // own phone check finds a phone account, so nothing is pushed over it.
    service.on("/inviteCode/activateInviteCode", Reply::success({{"result", "1"}}));
    service.on("/join/isPhoneAccount", Reply::success({{"status", 1}}));
    screen->invitePanel()->inviteField()->setText("AB12");
    screen->invitePanel()->submitBtnClick();
    settleAlert();
    ASSERT_EQ(ui::Application::shared().alerts().size(), 1u);
    EXPECT_EQ(ui::Application::shared().alerts()[0]->message(), "激活成功！");
    // The alert is read in place and not taken, because pressing its button is what opens the
    // invitation screen.
    ui::Application::shared().alerts()[0]->pressButtonAtIndex(0);
    ASSERT_TRUE(testing_support::runUntil([&] { return !service.requestsFor("/join/isPhoneAccount").empty(); }));
    testing_support::runUntilQuiet();
    auto invite = std::dynamic_pointer_cast<InviteViewController>(navigation->topViewController());
    ASSERT_TRUE(invite);
    EXPECT_EQ(invite->isInviteCode(), 1);
    EXPECT_FALSE(showsText("激活邀请码"));
}

TEST_F(RegistrationTest, NoInvitationReturnsTwoDownClampedToTheRoot)
{
    acceptRegistration("1");
    // A shallow stack: the registration right above the root.
    root = BaseViewController::create();
    // Replaces the stack built in SetUp. The screen member must be set again as well, since fill
    // and registerAndSettle work on it. Two steps down from here would pass the root, so the
    // return stops there.
    showRoot(root);
    screen = push(RegisterViewController::create());
    fill("13900000000", "abc123", "1234");
    registerAndSettle();
    ASSERT_TRUE(screen->invitePanel());
    screen->invitePanel()->cancelBtnClick();
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_FALSE(showsText("激活邀请码"));
}

// The membership introduction page over the window.
TEST_F(RegistrationTest, TheIntroductionOpensOnlyAWebAddressAndClosesByItsOwnCommand)
{
    // Keep the key's spelling: the page opens only if the client finds its address under this
    // name.
    service.on("/msg/memberIntro", Reply::success({{"meberIntroUrl", service.url("/touch/member/intro")}}));
    service.onPath("/touch/member/intro", Reply::raw(
        R"html(<html><head><title>会员特权介绍</title></head><body><a href="javascript:jobclient.finish()">返回</a>)html"
        R"html(<a href="/touch/member/goback">更多</a></body></html>)html"));
    service.onPath("/touch/member/goback", Reply::raw("<html><head><title>更多</title></head><body></body></html>"));
    ASSERT_TRUE(ui::Driver::tap(*ui::ViewQuery::findByText(*screen->view(), "特权介绍 >")));
    // web() is null until the address has arrived and been accepted, so it is tested before the
    // title is read.
    settle([&] { return screen->web() && screen->web()->pageTitle() == "会员特权介绍"; });
    ASSERT_TRUE(screen->web());
    EXPECT_EQ(*service.requestsFor("/msg/memberIntro")[0].parameter, fnd::Value::object());
    EXPECT_EQ(screen->web()->superview(), window);
    // 20 + 548 = 568, the height of the screen: the page covers everything below the top 20
    // points.
    EXPECT_EQ(screen->web()->frame(), gfx::Rect(0, 20, 320, 548));

    // A link whose address merely ends in "back" loads.
    ASSERT_TRUE(screen->web()->tapLink("更多"));
    settle([&] { return screen->web()->pageTitle() == "更多"; });
    EXPECT_EQ(screen->web()->superview(), window);

    // The page's own finish closes it; the same view opens again, and "关闭" closes it too.
    screen->introductionClick();
    settle([&] { return screen->web()->pageTitle() == "会员特权介绍"; });
    ASSERT_TRUE(screen->web()->tapLink("返回"));
    testing_support::runUntilIdle();
    EXPECT_EQ(screen->web()->superview(), nullptr);
    auto web = screen->web();
    screen->introductionClick();
    // The title may still be that of the earlier load, so the wait is for the view to be back in
    // the window.
    settle([&] { return screen->web()->superview() != nullptr; });
    EXPECT_EQ(screen->web(), web);
    ASSERT_TRUE(ui::Driver::tap(*ui::ViewQuery::findByText(*web, "关闭")));
    EXPECT_EQ(web->superview(), nullptr);
}

TEST_F(RegistrationTest, TheIntroductionRefusesOtherSchemesAndShowsFailures)
{
    struct Row {
        Reply reply;
        std::vector<std::string> alerts;
    };
    // An address with another scheme is dropped silently, without an alert or a web view; a
    // refusal and a lost connection each show one.
    const Row rows[] = {
        {Reply::success({{"meberIntroUrl", "ftp://example.com/intro"}}), {}},
        {Reply::envelope(3001, "暂无介绍"), {"提示 / 暂无介绍"}},
        {Reply::dropConnection(), {"提示 / 请检查网络连接！"}},
    };
    for (const auto& row : rows) {
        service.on("/msg/memberIntro", row.reply);
        // Requests add up over the rows, so each row waits for the count to rise above its own
        // starting value.
        const auto before = service.requestCount();
        screen->introductionClick();
        testing_support::runUntil([&] { return service.requestCount() > before; }, 5);
        testing_support::runUntilQuiet(0.3);
        EXPECT_EQ(takeAlerts(), row.alerts);
        EXPECT_FALSE(screen->web());
    }
}

TEST_F(RegistrationTest, TheTermsPageShowsThePackagedTerms)
{
    ASSERT_TRUE(ui::Driver::tap(*ui::ViewQuery::findByText(*screen->view(), "《Corvana-大学生就业信息服务平台服务条款》")));
    testing_support::advance(1);
    auto terms = std::dynamic_pointer_cast<ServeTremViewController>(navigation->topViewController());
    ASSERT_TRUE(terms);
    EXPECT_EQ(terms->title(), "服务条款");
    EXPECT_TRUE(showsText("《Corvana-大学生就业信息服务平台 使用协议》"));
    EXPECT_EQ(terms->textView()->text(), fnd::stringValue(Common::getPlistDictionary("serverTrem")["serverTrem"]));
    // The comparison above would also hold for two empty texts, so a phrase from the terms is
    // looked up as well.
    EXPECT_NE(terms->textView()->text().find("会员服务"), std::string::npos);
    EXPECT_FALSE(terms->textView()->isEditable());
}

TEST_F(RegistrationTest, TheKeyboardLiftsTheFormOnlyForALowField)
{
    ASSERT_EQ(screen->view()->frame().height(), 568);
    screen->textFieldDidBeginEditing(*screen->codeField());
    testing_support::advance(1);
    // 188 + 62 − (568 − 216) is negative: the field is above the keyboard.
    EXPECT_EQ(screen->view()->frame().y(), 0);
    // Moved down to y 400, the field gives 400 + 62 − (568 − 216) = 110, and the view rises by
    // just that much. The field's height plays no part in the sum.
    screen->codeField()->setFrame({10, 400, 300, 40});
    screen->textFieldDidBeginEditing(*screen->codeField());
    testing_support::advance(1);
    EXPECT_EQ(screen->view()->frame().y(), -110);
    screen->textFieldShouldEndEditing(*screen->codeField());
    testing_support::advance(1);
    EXPECT_EQ(screen->view()->frame().y(), 0);
}

// The phone binding, opened with each flag.
class BindingTest : public AccountFlowFixture {
protected:
    class Delegate : public BindingViewDelegate {
    public:
        void bindingPhoneDidSuccess() override { ++told; }
        int told = 0;
    };

    void SetUp() override
    {
        AccountFlowFixture::SetUp();
        // A binding request carries the signed-in user's id, so a user has to be stored before a
        // screen is used.
        signIn("10001");
    }

    // The flag decides where the screen leads. With 1, both back and a successful binding go one
    // down, and the binding tells the delegate. With 0, back goes two down, while a binding goes
    // to the root and tells nobody.
    std::shared_ptr<BindingViewController> open(long long flag)
    {
        auto screen = BindingViewController::create();
        screen->setFlag(flag);
        screen->setDelegate(delegate);
        return push(screen);
    }

    void bind(BindingViewController& screen, const std::string& number, const std::string& code)
    {
        screen.userNameField()->setText(number);
        screen.codeField()->setText(code);
        ASSERT_TRUE(ui::Driver::tap(*screen.sendBtn()));
        settleAlert();
    }

    // Held by the fixture, so it outlives each screen and its count adds up over several screens
    // in one test.
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(BindingTest, EmptyFieldsAndARefusalKeepTheScreen)
{
    auto screen = open(1);
    // std::pair deduces const char* from the literals, so both elements have the same type
    // although their lengths differ, which the braced list needs.
    for (const auto& [number, code] : {std::pair{"", "1234"}, std::pair{"139", ""}}) {
        bind(*screen, number, code);
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{"错误 / 用户名或验证码不能为空。"});
    }
    EXPECT_EQ(service.requestCount(), 0u);
    service.on("/personal/accountbind", Reply::envelope(3001, "验证码错误"));
    bind(*screen, "13900000000", "1234");
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"提示 / 验证码错误"});
    EXPECT_EQ(screen->userNameField()->text(), "13900000000");
    EXPECT_EQ(screen->codeField()->text(), "1234");
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(*service.lastRequest()->parameter,
              (fnd::Value{{"userId", "10001"}, {"phoneNo", "13900000000"}, {"validCode", "1234"}}));
    EXPECT_EQ(delegate->told, 0);
}

TEST_F(BindingTest, ABindingStoresTheFetchedRecordAndReturnsByItsFlag)
{
    const fnd::Value fetched = {{"userId", "10001"}, {"phone", "13900000000"}, {"numberType", "1"}};
    service.on("/personal/accountbind", Reply::success(fnd::Value::object()));
    service.on("/join/getBaseInfo", Reply::success(fetched));
    auto screen = open(1);
    bind(*screen, "13900000000", "1234");
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"正确 / 绑定成功!"});
    EXPECT_EQ(delegate->told, 1);
    EXPECT_EQ(navigation->topViewController(), middle);
    // The record from signIn is replaced by the fetched one as a whole, so the comparison covers
    // every field.
    EXPECT_EQ(storedUser(), fetched);

    // A record that does not come leaves the stored one; flag 0 goes to the root.
    service.on("/join/getBaseInfo", Reply::success());
    screen = open(0);
    bind(*screen, "13900000000", "1234");
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"正确 / 绑定成功!"});
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(storedUser(), fetched);
    EXPECT_EQ(delegate->told, 1) << "flag 0 tells nobody";
}

TEST_F(BindingTest, TheOverlayIsUpForTheWholeBindAndASecondTapWaits)
{
    service.on("/personal/accountbind", [this](const loopback::ReceivedRequest&) {
        gate.wait();
        return Reply::envelope(3001, "验证码错误");
    });
    auto screen = open(1);
    screen->userNameField()->setText("139");
    screen->codeField()->setText("1234");
    screen->bindEvent();
    testing_support::runUntil([&] { return service.requestCount() > 0; }, 5);
    EXPECT_TRUE(showsText("加载中..."));
    // The first binding is still held at the gate, so this call must return without sending. The
    // count is read after the flow has ended, when a delayed second request would show.
    screen->bindEvent();
    gate.open();
    settleAlert();
    EXPECT_EQ(service.requestsFor("/personal/accountbind").size(), 1u);
}

TEST_F(BindingTest, BackGoesOneDownWithFlagOneElseTwoDownOrTheRoot)
{
    auto screen = open(1);
    screen->PopViewController();
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), middle);

    // After the first step back the middle screen is on top, so this one opens above it and two
    // down is the opener.
    screen = open(0);
    ASSERT_TRUE(ui::Driver::tap(*screen->leftBtn()));
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), opener);

    root = BaseViewController::create();
    showRoot(root);
    // With only the root below, two down would leave the stack, so the return ends at the root.
    screen = open(0);
    screen->PopViewController();
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
}

} // namespace
