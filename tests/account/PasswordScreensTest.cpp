/*
 * Drives the change-password and forgotten-password screens through taps and typing, and checks
 * the alerts shown, the bodies sent and the screen left on top. A visible password field shows
 * asterisks while a hidden field takes the keyboard, so the tests compare both with the value the
 * screen stores. The second fixture builds on the first and adds the two steps of a reset: asking
 * for a code, then submitting it with a new password. Replies can be held behind a shared gate to
 * examine a screen in mid-request; the gate must be opened before the resulting alert is waited
 * for. Taking the alerts also clears them, so each check sees the new ones.
 */
#include "account/ForgetViewController.h"
#include "account/ModifyListViewController.h"
#include "account/ModifyPasswordController.h"
#include "account/RegisterViewController.h"
#include "core/CommonBackBtn.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/account/AccountFlowFixture.h"

#include <optional>

namespace {

using loopback::Reply;

class PasswordScreensTest : public AccountFlowFixture {
protected:
    void SetUp() override
    {
        AccountFlowFixture::SetUp();
        // The pictures go into the package directory under their own names before a screen is
        // pushed.
        for (const char* name : {"ico_input_name.png", "ico_input_code.png", "ico_input_passwd.png",
                                 "btn_blue_loginOn.png", "btn_blue_on.png"})
            fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name,
                                                        testing_support::packageDir() / name);
        // This account number is the `userId` expected in the change request's body.
        signIn("10001");
    }

    // The security list over the stack, and the change-password screen its row opens.
    std::shared_ptr<ModifyPasswordController> openChange()
    {
        securityList = push(ModifyListViewController::create());
        // The picture has to be taken before the tap, which covers the list with the next screen.
        testing_support::keepPicture(ui::Screen::main().snapshot(), "security-list.png");
        ui::ControllerDriver::tapRow(*securityList->table(), {0, 0});
        testing_support::advance(1);
        // Gives null when the row opened some other screen, so callers assert the result before
        // using it.
        return std::dynamic_pointer_cast<ModifyPasswordController>(navigation->topViewController());
    }

    // Touches the visible field (which starts the password afresh) and types into the field
    // that takes the keyboard.
    static void typePassword(ui::TextField& visible, std::string_view text)
    {
        // The tap alone empties the stored password. Empty `text` therefore leaves a field that is
        // touched but empty, which differs from one never touched.
        ASSERT_TRUE(ui::Driver::tap(visible));
        testing_support::runUntilIdle();
        if (!text.empty()) {
            // No field is named because the keyboard has moved to the hidden one; typing goes to
            // whichever field holds it.
            ASSERT_TRUE(ui::Driver::typeText(text));
        }
    }

    void holdReplies(const std::string& method, Reply reply)
    {
        // The request is recorded before the handler blocks, so a test can see it arrive while the
        // answer is still held. A later `service.on` for the same method replaces this handler.
        service.on(method, [this, reply](const loopback::ReceivedRequest&) {
            gate.wait();
            return reply;
        });
    }

    fnd::Value lastSent(const std::string& method) const
    {
        // A missing request or body gives a null value, so a comparison fails normally and nothing
        // null is dereferenced.
        const auto sent = service.requestsFor(method);
        return sent.empty() || !sent.back().parameter ? fnd::Value() : *sent.back().parameter;
    }

    std::shared_ptr<ModifyListViewController> securityList;
};

TEST_F(PasswordScreensTest, TheMaskedEntryKeepsWhatTheHiddenFieldHolds)
{
    auto screen = openChange();
    ASSERT_TRUE(screen);
    // No `selection` leaves the caret where typing ended. A range is a start and a length: {1, 1}
    // covers "b" of "abc123", {1, 2} covers "bc", and {6, 0} is a caret at the end.
    struct Case {
        std::string name;
        std::optional<ui::TextRange> selection;
        std::function<void()> edit;
        std::string stored;
    };
    // Replacing "bc" by "XY" gives "aXY123". The input method's "ni" is composed and then
    // committed, and must be stored once, giving "abc123ni" and eight asterisks.
    const Case cases[] = {
        {"typed", std::nullopt, [] {}, "abc123"},
        {"last deleted", std::nullopt, [] { ui::Driver::deleteBackward(); }, "abc12"},
        {"deleted at 1", ui::TextRange{1, 1}, [] { ui::Driver::deleteBackward(); }, "ac123"},
        {"pasted over a selection", ui::TextRange{1, 2}, [] { ui::Driver::typeText("XY"); }, "aXY123"},
        {"an input method's text", ui::TextRange{6, 0},
         [] {
             ui::Driver::compose("ni");
             ui::Driver::commitComposition();
         },
         "abc123ni"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tapping the field starts the password again, so one screen serves all rows without
        // carrying over the previous edit.
        typePassword(*screen->updatePasswordField(), "abc123");
        if (c.selection)
            screen->realUpdatePasswordField()->setSelectedRange(*c.selection);
        c.edit();
        EXPECT_EQ(screen->updatePassword(), c.stored);
        // One asterisk stands for each stored byte, which equals one per character because the
        // samples are ASCII.
        EXPECT_EQ(screen->updatePasswordField()->text(), std::string(c.stored.size(), '*'));
        EXPECT_EQ(screen->realUpdatePasswordField()->text(), c.stored);
    }
    EXPECT_FALSE(screen->updatePasswordField()->isEditing()) << "the visible field never edits";
    // A tap with no typing must clear the stored value, the mask and the hidden text together; a
    // leftover in one would put them out of step.
    typePassword(*screen->updatePasswordField(), "");
    EXPECT_EQ(screen->updatePassword(), "");
    EXPECT_EQ(screen->updatePasswordField()->text(), "");
    EXPECT_EQ(screen->realUpdatePasswordField()->text(), "");
    EXPECT_EQ(screen->currentPassword(), std::nullopt) << "untouched fields stay absent";
}

TEST_F(PasswordScreensTest, TheSecurityListOpensTheChangeScreen)
{
    auto screen = openChange();
    EXPECT_EQ(securityList->title(), "安全隐私");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    EXPECT_EQ(screen->title(), "修改密码");
    EXPECT_EQ(screen->leftBtn()->titleLa()->text(), "安全隐私");
    EXPECT_TRUE(showsText("密码至少6位"));
    EXPECT_EQ(screen->currentPasswordField()->placeholder(), "请输入原密码");
    EXPECT_EQ(screen->realConfirmPasswordField()->tag(), 105);
    // The field that takes the keyboard has no width, so the user sees just the masked one.
    EXPECT_EQ(screen->realConfirmPasswordField()->frame().width(), 0);
    ASSERT_TRUE(ui::Driver::tap(*screen->leftBtn()));
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), securityList);
}

TEST_F(PasswordScreensTest, AChangeIsCheckedBeforeItIsSent)
{
    // An absent value means the field is never touched, and "" means it is tapped and left empty.
    // Both must count as incomplete.
    struct Case {
        std::string name;
        std::optional<std::string> current, updated, confirmed;
        std::string alert;
    };
    // The rule's text comes from the registration screen's constant, so both screens must show the
    // same wording.
    const std::string rule = std::string("提示 / ") + RegisterViewController::kPasswordRuleText;
    // "123456" has no letter and "abcdef" no digit. In the last row the new password is valid, so
    // the alert proves that the confirmation is checked against the rule as well.
    const Case cases[] = {
        {"none touched", std::nullopt, std::nullopt, std::nullopt, "错误 / 请输入完整。"},
        {"current empty", "", "abc123", "abc123", "错误 / 请输入完整。"},
        {"confirm absent", "old123", "abc123", std::nullopt, "错误 / 请输入完整。"},
        {"digits only", "old123", "123456", "123456", rule},
        {"confirm breaks the rule", "old123", "abc123", "abcdef", rule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen per row is needed for the untouched cases, as a field touched once would no
        // longer be absent.
        auto screen = openChange();
        ASSERT_TRUE(screen);
        const std::pair<std::shared_ptr<ui::TextField>, std::optional<std::string>> typed[] = {
            {screen->currentPasswordField(), c.current},
            {screen->updatePasswordField(), c.updated},
            {screen->confirmPasswordField(), c.confirmed}};
        for (const auto& [field, text] : typed) {
            if (text)
                typePassword(*field, *text);
        }
        ASSERT_TRUE(ui::Driver::tap(*screen->sendBtn()));
        testing_support::runUntilIdle();
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{c.alert});
    }
    // Waiting for quiet gives a wrongly sent request time to arrive; one check after the loop then
    // covers all the rows.
    testing_support::runUntilQuiet(0.2);
    EXPECT_TRUE(service.requestsFor("/user/changepwd").empty());
}

TEST_F(PasswordScreensTest, AChangeIsSentAsTypedAndReturnsToTheList)
{
    auto screen = openChange();
    ASSERT_TRUE(screen);
    typePassword(*screen->currentPasswordField(), "old123");
    typePassword(*screen->updatePasswordField(), "abc123");
    // This value satisfies the rule but differs from the new password, so the body checked below
    // shows that each key carries its own field's text.
    typePassword(*screen->confirmPasswordField(), "abc124");
    testing_support::keepPicture(ui::Screen::main().snapshot(), "change-password.png");
    ASSERT_TRUE(ui::Driver::pressReturn());
    EXPECT_EQ(ui::Driver::keyboardInput(), nullptr) << "the return key ends editing";

    // Held so that the progress display and the second tap can be examined while the request is
    // running.
    holdReplies("/user/changepwd", Reply::envelope(3001, "原密码错误"));
    ASSERT_TRUE(ui::Driver::tap(*screen->sendBtn()));
    testing_support::runUntil([&] { return !service.requestsFor("/user/changepwd").empty(); }, 5);
    testing_support::advance(1);
    EXPECT_TRUE(screen->HUD()->isShowing()) << "up while the service holds the reply";
    // The tap's result is not checked; what matters is the request count, read after the reply.
    ui::Driver::tap(*screen->sendBtn());
    gate.open();
    settleAlert();
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"提示 / 原密码错误"});
    EXPECT_EQ(service.requestsFor("/user/changepwd").size(), 1u) << "no second change while one runs";
    EXPECT_EQ(lastSent("/user/changepwd"), (fnd::Value{{"userId", "10001"}, {"oldPassword", "old123"},
                                                         {"newPassword", "abc123"}, {"confirmPassword", "abc124"}}));
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(screen->updatePassword(), "abc123") << "the passwords stay";
    EXPECT_EQ(screen->confirmPasswordField()->text(), "******");

    // The second attempt sends the values kept from the first, with nothing typed again.
    service.on("/user/changepwd", Reply::success());
    ASSERT_TRUE(ui::Driver::tap(*screen->sendBtn()));
    settleAlert();
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"正确 / 修改密码成功!"});
    // Compared with the same list object that opened the screen, so a newly created list would not
    // pass.
    EXPECT_EQ(navigation->topViewController(), securityList);
}

class ForgetPasswordTest : public PasswordScreensTest {
protected:
    // The forgotten-password screen over the sign-in screen (`middle`).
    std::shared_ptr<ForgetViewController> openForget()
    {
        forget = push(ForgetViewController::create());
        return forget;
    }

    void next(const std::string& account)
    {
        // Returns without waiting for the service's answer; callers wait on `showsStep2` or on an
        // alert.
        ASSERT_TRUE(ui::Driver::typeText(*forget->userNameField(), account));
        ASSERT_TRUE(ui::Driver::tap(*forget->nextBtn()));
        testing_support::runUntilIdle();
    }

    bool showsStep2() const
    {
        // True only when the five views of the second step show and both views of the first are
        // hidden. A false result may thus mean a half-made switch, so it does not by itself prove
        // that the first step is showing.
        return !forget->codeField()->isHidden() && !forget->sendTips()->isHidden() && !forget->aginBtn()->isHidden()
            && !forget->passwordField()->isHidden() && !forget->sendBtn()->isHidden()
            && forget->userNameField()->isHidden() && forget->nextBtn()->isHidden();
    }

    void submit(const std::string& code, const std::string& password)
    {
        // The code is an ordinary field and can be set directly. The password must go through the
        // tap and the keyboard, as that is how the stored value behind the mask is filled. Each
        // call starts it afresh, so a submit can be repeated on one screen.
        forget->codeField()->setText(code);
        typePassword(*forget->passwordField(), password);
        ASSERT_TRUE(ui::Driver::tap(*forget->sendBtn()));
        testing_support::runUntilIdle();
    }

    std::shared_ptr<ForgetViewController> forget;
};

TEST_F(ForgetPasswordTest, EachChannelAsksForACodeAndResetsThroughItsOwnCalls)
{
    // An account with "@" goes by mail and a number by text message. The two channels differ in
    // paths and in keys: the code is `veriCode` for mail but `validCode` for a phone, and the
    // account is `email` in one and `userName` in the other.
    struct Case {
        std::string account;
        std::string codePath;
        fnd::Value codeSent;
        std::string resetPath;
        fnd::Value resetSent;
    };
    const Case cases[] = {
        {"a@b.cn", "/join/sendEmailVeriCode", {{"email", "a@b.cn"}, {"type", "2"}}, "/join/sendEmailResetPsw",
         {{"email", "a@b.cn"}, {"password", "abc123"}, {"veriCode", "654321"}}},
        {"13800000000", "/user/sendsms", {{"phoneNo", "13800000000"}, {"reqType", "2"}}, "/user/findpwd",
         {{"userName", "13800000000"}, {"password", "abc123"}, {"validCode", "654321"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        service.on(c.codePath, Reply::success());
        service.on(c.resetPath, Reply::success());
        openForget();
        EXPECT_EQ(forget->title(), "找回密码");
        next(c.account);
        settle([&] { return showsStep2(); });
        // The whole body is compared, so a key sent under the other channel's name fails too.
        EXPECT_EQ(lastSent(c.codePath), c.codeSent);
        EXPECT_TRUE(showsStep2());
        EXPECT_TRUE(ui::Application::shared().alerts().empty());
        submit("654321", "abc123");
        settleAlert();
        EXPECT_EQ(lastSent(c.resetPath), c.resetSent);
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{"提示 / 找回密码成功！"});
        // A successful reset pops the screen, which leaves the stack ready for the next row to
        // push its own.
        EXPECT_EQ(navigation->topViewController(), middle) << "back to the sign-in screen";
    }
}

TEST_F(ForgetPasswordTest, TheCodeRequestHoldsItsButtonAndAFailureKeepsStep1)
{
    openForget();
    // With no account entered, the alert comes at once, without a request.
    ASSERT_TRUE(ui::Driver::tap(*forget->nextBtn()));
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"错误 / 请输入手机号或邮箱！"});

    holdReplies("/user/sendsms", Reply::envelope(3001, "该账号不存在"));
    next("13800000000");
    testing_support::runUntil([&] { return !service.requestsFor("/user/sendsms").empty(); }, 5);
    testing_support::advance(1);
    EXPECT_FALSE(forget->nextBtn()->isEnabled()) << "no second request while one is out";
    EXPECT_TRUE(forget->sendPhoneActivityIndicator()->isAnimating());
    gate.open();
    settleAlert();
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"错误 / 该账号不存在"});
    EXPECT_TRUE(forget->nextBtn()->isEnabled());
    EXPECT_FALSE(forget->sendPhoneActivityIndicator()->isAnimating());
    EXPECT_FALSE(showsStep2());
    // Checked separately because `showsStep2` is also false when the views are only partly
    // switched.
    EXPECT_FALSE(forget->userNameField()->isHidden());

    service.on("/user/sendsms", Reply::success());
    // The account is still in its field after the refusal, so the retry needs no typing.
    ASSERT_TRUE(ui::Driver::tap(*forget->nextBtn()));
    settle([&] { return showsStep2(); });
    ASSERT_TRUE(showsStep2());
    ASSERT_TRUE(ui::Driver::tap(*forget->aginBtn()));
    // The third request is the resend, after one refused and one accepted. The count rises when a
    // request arrives, before its reply is handled, so the button's return is awaited as well.
    settle([&] { return service.requestsFor("/user/sendsms").size() == 3 && forget->aginBtn()->isEnabled(); });
    EXPECT_EQ(service.requestsFor("/user/sendsms").size(), 3u);
    EXPECT_TRUE(ui::Application::shared().alerts().empty()) << "a resend that succeeds shows nothing";
    EXPECT_TRUE(forget->aginBtn()->isEnabled());
}

TEST_F(ForgetPasswordTest, ASubmitIsCheckedAndOnlyAcceptedResetsSucceed)
{
    service.on("/user/sendsms", Reply::success());
    openForget();
    next("13800138000");
    settle([&] { return showsStep2(); });
    ASSERT_TRUE(showsStep2());

    const std::string rule = std::string("提示 / ") + RegisterViewController::kPasswordRuleText;
    struct Check {
        std::string code, password, alert;
    };
    // "abcdefg" is longer than six characters but has no digit, so length alone must not let it
    // through.
    for (const Check& c : {Check{"654321", "", "错误 / 密码或者验证码不能为空。"},
                           Check{"", "abc123", "错误 / 密码或者验证码不能为空。"},
                           Check{"654321", "abcdefg", rule}}) {
        SCOPED_TRACE(c.alert);
        submit(c.code, c.password);
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{c.alert});
    }
    // Read before replies for this method are set, so it covers just the three rejected submits.
    EXPECT_TRUE(service.requestsFor("/user/findpwd").empty());

    // A refusal shows the service's own message. A dropped connection and an unreadable body carry
    // none, so each has a fixed text.
    struct Failure {
        std::string name;
        Reply reply;
        std::string alert;
    };
    const Failure failures[] = {
        {"refused", Reply::envelope(3001, "验证码错误"), "错误 / 验证码错误"},
        {"refused connection", Reply::dropConnection(), "错误 / 服务器超时!"},
        {"not JSON", Reply::raw("<html>busy</html>"), "错误 / 请检查网络连接！"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        service.on("/user/findpwd", f.reply);
        submit("654321", "abc123");
        settleAlert();
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{f.alert});
        // Staying on the second step lets the user try again, and lets the next row submit on the
        // same screen.
        EXPECT_EQ(navigation->topViewController(), forget);
        EXPECT_TRUE(showsStep2());
    }
}

TEST_F(ForgetPasswordTest, TheReturnKeyNamesAnEmptyField)
{
    openForget();
    struct Case {
        std::shared_ptr<ui::TextField> field;
        std::string alert;
    };
    // The view type is set directly, so the fields can be tried without a code request.
    forget->setViewType(2);
    for (const Case& c : {Case{forget->userNameField(), "错误 / 用户名不能为空。"},
                          Case{forget->codeField(), "错误 / 验证码不能为空。"},
                          Case{forget->passwordField(), "错误 / 密码不能为空。"}}) {
        SCOPED_TRACE(c.alert);
        // The return-key handler is called directly: an empty field must refuse the key and name
        // itself in the alert.
        EXPECT_FALSE(forget->textFieldShouldReturn(*c.field));
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{c.alert});
    }
    // The hidden password field refuses the key as well but stays silent, unlike its visible
    // partner.
    EXPECT_FALSE(forget->textFieldShouldReturn(*forget->realPwdField()));
    EXPECT_TRUE(ui::Application::shared().alerts().empty());
    forget->codeField()->setText("654321");
    // With text in the field the same handler accepts the key, so the earlier refusal came from
    // emptiness.
    EXPECT_TRUE(forget->textFieldShouldReturn(*forget->codeField()));
}

TEST_F(ForgetPasswordTest, AReplyReachingAClosedScreenChangesNothing)
{
    holdReplies("/user/sendsms", Reply::success());
    openForget();
    next("13800138000");
    // The request must be out before the screen closes; otherwise there would be no late reply to
    // test.
    testing_support::runUntil([&] { return !service.requestsFor("/user/sendsms").empty(); }, 5);
    std::weak_ptr<ForgetViewController> gone = forget;
    navigation->popViewController(false);
    // The fixture's own pointer would keep the screen alive, so it is dropped and a weak one
    // watches instead.
    forget.reset();
    testing_support::advance(1);
    gate.open();
    testing_support::runUntilQuiet(0.5);
    testing_support::advance(1);
    // Checked after the reply has had time to arrive, so neither the request nor its completion
    // may still hold the screen.
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(ui::Application::shared().alerts().empty());
    EXPECT_EQ(navigation->topViewController(), middle);
}

} // namespace
