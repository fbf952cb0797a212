/*
 * Drives the sign-in screen against a loopback service and checks the requests it sends, the
 * alerts it raises, the navigation stack and the stored user data. A test installs the service's
 * answer, fills in the fields, starts the action, lets the pending work run out and then reads the
 * result. PasswordSignInTest installs its default answers before it pushes the screen, and
 * ActivationTest continues from there to a first sign-in whose invitation panel is already open.
 * The layout tests use the bare fixture and push the screen themselves, since some of them must
 * set flags on it beforehand.
 */
#include "account/BindingViewController.h"
#include "account/ForgetViewController.h"
#include "account/RegisterViewController.h"
#include "core/CommonBackBtn.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "service/UserRequest.h"
#include "share/InviteViewController.h"
#include "tests/account/SignInFixture.h"

namespace {

using loopback::Reply;

constexpr const char* kFirstLogin = UserRequest::kFirstLoginKey;

class PasswordSignInTest : public SignInFixture {
protected:
    // The base fixture has to be up before handlers can be registered, and the handlers have to be
    // there before pushLogin(), because the screen may send requests as soon as it appears.
    void SetUp() override
    {
        SignInFixture::SetUp();
        // Echoes the asked userId, so the answer fits whichever user a test signs in.
        service.on("/join/getBaseInfo", [](const loopback::ReceivedRequest& request) {
            return Reply::success({{"userId", (*request.parameter)["userId"]}, {"numberType", "1"}, {"skin", "2"}});
        });
        // Requests without a handler of their own succeed with an empty array, so they cannot add
        // alerts that the tests would then count.
        service.onAnyOther([](const loopback::ReceivedRequest&) { return Reply::success(fnd::Value::array()); });
        pushLogin();
    }

    // The userId is a number here while the app hands it out as text: 10001 comes back from
    // getUserId() as "10001". A firstLogin of "1" brings up the invitation panel, and "0" returns
    // to the opener.
    void acceptSignIn(const std::string& firstLogin)
    {
        service.on("/user/login", Reply::success({{"userId", 10001}, {"firstLogin", firstLogin}}));
    }

    // Searches the log entries held back under DelayLogList. rfind with position 0 is a prefix
    // test, and the "|" closes the code: "134|..." matches 134, while "1345|..." does not.
    bool loggedPageView(const std::string& code) const
    {
        const auto held = fnd::UserDefaults::standard().arrayForKey("DelayLogList");
        for (const auto& entry : held)
            if (fnd::stringValue(entry).rfind(code + "|", 0) == 0)
                return true;
        return false;
    }
};

TEST_F(PasswordSignInTest, EmptyFieldsAlertAndSendNothing)
{
    // Covers a missing account, a missing password and both missing. The three share one alert
    // text, written by alerts() as title, slash, message.
    const std::pair<const char*, const char*> rows[] = {{"", "demo2015"}, {"13800138000", ""}, {"", ""}};
    for (const auto& [account, password] : rows) {
        SCOPED_TRACE(std::string(account) + "/" + password);
        fillIn(account, password);
        ASSERT_TRUE(ui::Driver::tap(*ui::ViewQuery::findByText(*login->view(), "登录")));
        EXPECT_EQ(alerts(), std::vector<std::string>{"错误 / 用户名或密码不能为空。"});
        answerAlert();
    }
    // The catch-all handler would answer a stray request without a trace on the screen, so the
    // count at the service is what proves that nothing was sent in the three rounds.
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(loggedPageView("134"));
}

// Blanks count as input: three spaces pass the empty check, and neither field is trimmed on its
// way into the request.
TEST_F(PasswordSignInTest, BlanksAreSentAsTyped)
{
    service.on("/user/login", Reply::envelope(3001, "用户名或密码错误"));
    fillIn("   ", " pw ");
    login->loginEvent();
    settle();
    const auto asked = service.requestsFor("/user/login");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].parameter, (fnd::Value{{"userName", "   "}, {"password", " pw "}}));
    EXPECT_EQ(login->userName(), "   ");
}

TEST_F(PasswordSignInTest, ARefusalShowsTheServicesTextAndStaysEvenWithAStaleRecord)
{
    service.on("/user/login", Reply::envelope(3001, "X"));
    // The second round leaves a user record with userId 7 in the defaults. Success must be judged
    // by the reply, so the old record must not turn the refusal into a sign-in.
    for (bool stale : {false, true}) {
        SCOPED_TRACE(stale);
        if (stale)
            Common::setObjectToUserDefaultsWithKey({{"userId", "7"}}, UserDataManager::kUserDataKey);
        fillIn("13800138000", "wrong");
        login->loginEvent();
        settle();
        EXPECT_EQ(alerts(), std::vector<std::string>{"错误 / X"});
        answerAlert();
        EXPECT_EQ(navigation->topViewController(), login);
        EXPECT_EQ(posted, 0);
    }
}

// The envelope reports success but the userId is 0, which counts as no user. The stored record
// with userId 7 must not stand in for the missing id either.
TEST_F(PasswordSignInTest, AnAnswerWithoutAUserIdIsAFailure)
{
    service.on("/user/login", Reply::success({{"userId", 0}, {"firstLogin", "0"}}));
    Common::setObjectToUserDefaultsWithKey({{"userId", "7"}}, UserDataManager::kUserDataKey);
    fillIn("13800138000", "demo2015");
    login->loginEvent();
    settle();
    // Just the title is compared, which leaves the wording of the message free.
    ASSERT_EQ(ui::Application::shared().alerts().size(), 1u);
    EXPECT_EQ(ui::Application::shared().alerts().front()->title(), "错误");
    EXPECT_EQ(navigation->topViewController(), login);
    EXPECT_EQ(posted, 0);
}

TEST_F(PasswordSignInTest, AnAcceptedSignInPostsOnceAndReturnsToTheOpener)
{
    acceptSignIn("0");
    fillIn("13800138000", "demo2015");
    ASSERT_TRUE(ui::Driver::tap(*ui::ViewQuery::findByText(*login->view(), "登录")));
    // A second tap while the first sign-in runs sends nothing more.
    login->loginEvent();
    settle();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(navigation->topViewController(), opener);
    EXPECT_EQ(service.requestsFor("/user/login").size(), 1u);
    EXPECT_EQ(UserDataManager::sharedUserDataManager()->getUserId(), "10001");
    EXPECT_TRUE(loggedPageView("134"));
    EXPECT_FALSE(meBadge()) << "the password road leaves the badge alone";
}

TEST_F(PasswordSignInTest, AFirstSignInShowsTheInvitationPanelOverTheWholeWindow)
{
    acceptSignIn("1");
    fillIn("13800138001", "demo2015");
    // The slide takes its time on the virtual clock, so that the mark is seen before it ends.
    ui::AnimationTiming::setWatchesClock(true);
    login->loginEvent();
    // Waits for the panel to exist and no longer. A settle() here would also run the slide to its
    // end, and the mark would already have gone from "1" to "2".
    testing_support::runUntil([&] { return login->inviteView() != nullptr; }, 10);
    ASSERT_TRUE(login->inviteView());
    EXPECT_EQ(login->inviteView()->superview(), window);
    EXPECT_EQ(Common::stringFromUserDefaults(kFirstLogin), "1") << "marked only when the slide ends";
    settle();
    EXPECT_EQ(login->inviteView()->frame(), gfx::Rect(0, 0, 320, 568));
    EXPECT_EQ(Common::stringFromUserDefaults(kFirstLogin), "2");
    EXPECT_EQ(posted, 1);
    // Opener and sign-in screen are both still on the stack: the sign-in is posted at once, but
    // the return waits until the panel is dismissed.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_TRUE(showsText("激活邀请码"));

    // The search starts at the window because the panel hangs there and not in the sign-in
    // screen's own view.
    ASSERT_TRUE(ui::Driver::tap(*ui::ViewQuery::findByText(*window, "无邀请，返回")));
    testing_support::runUntilQuiet(0.8);
    EXPECT_EQ(navigation->topViewController(), opener);
    EXPECT_FALSE(showsText("激活邀请码"));
}

// The panel of a first sign-in, its code typed, for each answer of the activation.
class ActivationTest : public PasswordSignInTest {
protected:
    // Runs a complete first sign-in, so each test begins with the panel open and its slide
    // finished. The assertion stops a test early when the panel did not come up.
    void SetUp() override
    {
        PasswordSignInTest::SetUp();
        acceptSignIn("1");
        fillIn("13800138001", "demo2015");
        login->loginEvent();
        settle();
        ASSERT_TRUE(login->inviteField());
    }

    // Sets the code directly on the field, then taps the real button, which has to be looked up
    // from the window as the panel's parent.
    void submit(const std::string& code)
    {
        login->inviteField()->setText(code);
        ASSERT_TRUE(ui::Driver::tap(*ui::ViewQuery::findByText(*window, "提交")));
    }

    // Suits answers that raise an alert. For silent ones the wait would run to its limit, which is
    // why OtherAnswersLeaveThePanel counts requests instead.
    static void waitForAlert()
    {
        testing_support::runUntil([] { return !ui::Application::shared().alerts().empty(); }, 5);
    }
};

// After an accepted code the stored numberType picks the next screen: "1" leads to the
// invitations, while "0" or a missing value leads to the phone binding.
TEST_F(ActivationTest, AnActivatedCodeLeadsToTheInvitationOrThePhoneBinding)
{
    struct Row {
        fnd::Value record;
        bool invitation;
    };
    const Row rows[] = {
        {{{"userId", "10002"}, {"numberType", "1"}}, true},
        {{{"userId", "10002"}}, false},
        {{{"userId", "10002"}, {"numberType", "0"}}, false},
    };
    service.on("/inviteCode/activateInviteCode", Reply::success({{"result", "1"}}));
    // The invitations check the bound phone as they come on screen, then load.
    service.on("/join/isPhoneAccount", Reply::success({{"status", 1}}));
    service.on("/inviteCode/getInviteRecords", Reply::success({{"inviteCode", "C1"}, {"records", fnd::Value::array()}}));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.record.dump());
        // The first row uses the panel from SetUp. Its success removes the panel and pushes
        // another screen, so later rows go back to the sign-in screen and build a new panel.
        if (!login->inviteField()) {
            navigation->popToViewController(login, false);
            login->initInviteView();
            settle();
        }
        // Replaces the record left by the sign-in. It has to be written before the code is
        // submitted, because both the request's userId and the choice of the next screen come from
        // it.
        Common::setObjectToUserDefaultsWithKey(row.record, UserDataManager::kUserDataKey);
        submit("AB12");
        waitForAlert();
        EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 激活成功！"});
        answerAlert();
        testing_support::runUntilQuiet(0.8);
        EXPECT_FALSE(showsText("激活邀请码"));
        auto top = navigation->topViewController();
        if (row.invitation) {
            auto invite = std::dynamic_pointer_cast<InviteViewController>(top);
            ASSERT_TRUE(invite);
            EXPECT_EQ(invite->isInviteCode(), 1);
        } else {
            auto binding = std::dynamic_pointer_cast<BindingViewController>(top);
            ASSERT_TRUE(binding);
            EXPECT_EQ(binding->flag(), 0);
        }
        EXPECT_EQ(navigation->viewControllers()[1], login) << "the sign-in stays below";
    }
    const auto sent = service.requestsFor("/inviteCode/activateInviteCode");
    ASSERT_EQ(sent.size(), 3u);
    // The id is the 10002 of the stored record and not the 10001 that the sign-in returned.
    EXPECT_EQ(sent[0].parameter, (fnd::Value{{"userId", "10002"}, {"inviteCode", "AB12"}}));
}

TEST_F(ActivationTest, OtherAnswersLeaveThePanel)
{
    struct Row {
        Reply reply;
        std::vector<std::string> alerts;
    };
    // A result of "0" and a body that is not JSON are silent, whereas a refusal shows the
    // service's own text and a lost connection the network text. In the four cases the panel stays
    // open for another try.
    const Row rows[] = {
        {Reply::success({{"result", "0"}}), {}},
        {Reply::envelope(4001, "邀请码无效"), {"提示 / 邀请码无效"}},
        {Reply::raw("<html>busy</html>"), {}},
        {Reply::dropConnection(), {"提示 / 请检查网络连接！"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.alerts.empty() ? "" : row.alerts.front());
        service.on("/inviteCode/activateInviteCode", row.reply);
        // Taken before the tap, so the wait below ends when this row's request has arrived, not an
        // earlier row's. The quiet period after it gives the screen time to handle the reply.
        const auto before = service.requestsFor("/inviteCode/activateInviteCode").size();
        submit("AB12");
        testing_support::runUntil(
            [&] { return service.requestsFor("/inviteCode/activateInviteCode").size() > before; }, 5);
        testing_support::runUntilQuiet(0.3);
        EXPECT_EQ(alerts(), row.alerts);
        if (!row.alerts.empty())
            answerAlert();
        EXPECT_TRUE(showsText("激活邀请码"));
        EXPECT_EQ(navigation->topViewController(), login);
    }
}

TEST_F(ActivationTest, AnEmptyCodeIsNotSentAndASecondTapWaitsForTheFirst)
{
    submit("");
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 邀请码不能为空"});
    answerAlert();
    EXPECT_TRUE(service.requestsFor("/inviteCode/activateInviteCode").empty());

    // A result of "0" keeps the panel and its field in place. The two clicks follow each other
    // with no time for a reply, so the second one finds the first still running and is dropped.
    service.on("/inviteCode/activateInviteCode", Reply::success({{"result", "0"}}));
    login->inviteField()->setText("AB12");
    login->submitBtnClick();
    login->submitBtnClick();
    testing_support::runUntilQuiet(0.5);
    EXPECT_EQ(service.requestsFor("/inviteCode/activateInviteCode").size(), 1u);
}

// How the screen is laid out and where its other buttons lead.
using SignInLayoutTest = SignInFixture;

TEST_F(SignInLayoutTest, TheFormAndItsButtons)
{
    // The fixture has created the screen but not pushed it, which is what lets the tests below set
    // flags first.
    pushLogin();
    EXPECT_EQ(login->userField()->tag(), UserLoginViewController::kAccountFieldTag);
    EXPECT_EQ(login->userField()->frame(), gfx::Rect(10, 90, 300, 40));
    EXPECT_EQ(login->passwordField()->frame(), gfx::Rect(10, 140, 300, 40));
    EXPECT_TRUE(login->passwordField()->isSecureTextEntry());
    for (const char* text : {"忘记密码?", "登录", "注册"})
        EXPECT_TRUE(showsText(text)) << text;
    EXPECT_FALSE(navigation->interactivePopGestureRecognizer()->isEnabled());

    // The eye shows the password in clear and hides it again.
    auto eye = std::dynamic_pointer_cast<ui::Button>(login->passwordField()->rightView());
    ASSERT_TRUE(eye);
    login->disPlayPswBtnClick();
    EXPECT_FALSE(login->passwordField()->isSecureTextEntry());
    EXPECT_TRUE(eye->isSelected());
    login->disPlayPswBtnClick();
    EXPECT_TRUE(login->passwordField()->isSecureTextEntry());

    // Opening the registration resets the flag, so 1 is set beforehand to make the change to 0
    // visible.
    login->setFlag(1);
    ASSERT_TRUE(ui::Driver::tap(*ui::ViewQuery::findByText(*login->view(), "注册")));
    testing_support::runUntilQuiet(0.6);
    EXPECT_TRUE(std::dynamic_pointer_cast<RegisterViewController>(navigation->topViewController()));
    EXPECT_EQ(login->flag(), 0);
    // Back to the sign-in screen, whose view holds the next button to tap.
    navigation->popViewController(false);
    ASSERT_TRUE(ui::Driver::tap(*ui::ViewQuery::findByText(*login->view(), "忘记密码?")));
    testing_support::runUntilQuiet(0.6);
    EXPECT_TRUE(std::dynamic_pointer_cast<ForgetViewController>(navigation->topViewController()));
}

// Both values are set before the push so that they are known when the view is built. The QQ button
// still exists in this mode, hence the visibility check in place of a null check.
TEST_F(SignInLayoutTest, BindModeHasNeitherRegistrationNorQQ)
{
    login->setIsBindView(1);
    login->setFlag(2);
    pushLogin();
    EXPECT_TRUE(showsText("登录"));
    EXPECT_FALSE(showsText("注册"));
    EXPECT_FALSE(ui::ViewQuery::isVisibleOnScreen(*login->qqBtn()));
}

// With flag 1 the screen serves as the root of a tab and hides its back button. It takes itself
// off the stack in two situations: when another tab is selected without a sign-in, and when it
// appears while a user is already stored.
TEST_F(SignInLayoutTest, TheTabsSignInGivesTheTabBackWhenLeftUnsignedOrFoundSignedIn)
{
    login->setFlag(1);
    pushLogin();
    EXPECT_TRUE(login->leftBtn()->isHidden());
    tabs->setSelectedIndex(0);
    testing_support::runUntilIdle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // A new screen is used because the first one has left the stack. The user record is stored
    // before the push, so the screen finds it on appearing and goes away, leaving the root alone.
    auto again = UserLoginViewController::create();
    again->setFlag(1);
    Common::setObjectToUserDefaultsWithKey({{"userId", "10001"}}, UserDataManager::kUserDataKey);
    tabs->setSelectedIndex(UserLoginViewController::kMeTabIndex);
    push(again);
    testing_support::runUntilIdle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
