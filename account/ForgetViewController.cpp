/*
 * Runs a two-step password reset on one screen: the views of both steps are built at load, step
 * 2's hidden, and setViewType swaps the two sets. nextEvent stores the account and its kind and
 * requestCode sends them; a status of 0 opens step 2, where sendEvent joins the account with the
 * code and the new password. Workers get copies of these values and hand back a ForgetAnswer,
 * which the screen then acts on. The account kind is worked out in nextEvent alone, so that step
 * has to come before a resend or a reset.
 */
#include "account/ForgetViewController.h"

#include "account/AccountFormViews.h"
#include "account/RegisterViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "service/UserRequest.h"
#include "views/MaskedPasswordEntry.h"

#include <algorithm>
#include <utility>

namespace {

const gfx::Color kForgetTeal = gfx::Color::fromRgb255(0, 195, 195);

void forgetAlert(std::string title, std::string message)
{
    ui::AlertView::create(std::move(title), std::move(message), {}, std::string("确定"))->show();
}

std::shared_ptr<ui::Button> forgetTealButton(const gfx::Rect& frame, std::string title)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setBackgroundColor(kForgetTeal);
    button->setCornerRadius(4);
    button->setTitle(std::move(title));
    button->setTitleColor(gfx::Color::white());
    button->titleLabel()->setFont(gfx::Font::helvetica(16));
    return button;
}

// What a request came to: 0 on success, else the session's last error text.
struct ForgetAnswer {
    // Starts as a failure, so an answer that was not filled in cannot pass for success.
    long long status = -1;
    std::string error;
};

// Called on the worker straight after its request: the error text is the session's last one, and a
// later request could replace it before the main thread reads it. On success no text is fetched,
// so an old error is not carried along.
ForgetAnswer forgetAnswer(long long status)
{
    return {status, status == 0 ? std::string() : UserDataManager::sharedUserDataManager()->getErrMsg()};
}

} // namespace

std::shared_ptr<ForgetViewController> ForgetViewController::create()
{
    return std::make_shared<ForgetViewController>();
}

// Defaulted here and not in the header, where MaskedPasswordEntry is only declared: the unique_ptr
// needs the complete type to delete it.
ForgetViewController::ForgetViewController() = default;
ForgetViewController::~ForgetViewController() = default;

// The callbacks capture nothing and find the spinner through the screen they are given. The cast
// holds because each calls_.start here passes this screen. A spinner that is not built yet is
// skipped.
ServiceCall::Overlay ForgetViewController::cover()
{
    return ServiceCall::Overlay::custom(
        "cover",
        [](BaseViewController& screen) {
            if (auto& spinner = static_cast<ForgetViewController&>(screen).sendPhoneActivityIndicator_) {
                // Raised on each start, so it lies over views added or raised since the last one.
                screen.view()->bringSubviewToFront(spinner.get());
                spinner->startAnimating();
            }
        },
        [](BaseViewController& screen) {
            if (auto& spinner = static_cast<ForgetViewController&>(screen).sendPhoneActivityIndicator_)
                spinner->stopAnimating();
        });
}

void ForgetViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Weak, because the handlers below are kept by views the screen itself owns; a strong pointer
    // in them would form a cycle and the screen would not be freed.
    std::weak_ptr<ForgetViewController> weakSelf = std::static_pointer_cast<ForgetViewController>(sharedBase());
    // Turns a method of this class into a tap handler that does nothing once the screen is gone.
    auto on = [weakSelf](void (ForgetViewController::*method)()) {
        return [weakSelf, method](ui::Control&) {
            if (auto screen = weakSelf.lock())
                ((*screen).*method)();
        };
    };
    // Frames for systems before 7 sit 64 points higher, under a bar that is not see-through.
    const double lift = fnd::Device::current().systemVersionNumber() >= 7 ? 0 : 64;

    view()->setBackgroundColor(gfx::Color::fromWhite(248.0 / 255));
    AccountFormViews::onTap(*view(), weakSelf, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->viewClickEvent();
    });

    setTitle(std::string("找回密码"));
    initNavBar();
    setBackBtmTitle("登录");

    // The two steps share one area: this label and the account field both start at 68, and the
    // code field, 88 to 132, overlaps nextBtn_, 120 to 164. This works because setViewType shows
    // one set or the other. With a lift of 64 the label starts at 4.
    sendTips_ = ui::Label::create({8, 68 - lift, 320, 20});
    sendTips_->setText("验证码已发送，请填写收到的6位验证码");
    sendTips_->setFont(gfx::Font::helveticaBold(12));
    sendTips_->setTextColor(gfx::Color::black());
    sendTips_->setTextAlignment(gfx::TextAlignment::Left);
    sendTips_->setBackgroundColor(gfx::Color::clear());
    sendTips_->setHidden(true);
    view()->addSubview(sendTips_);

    userNameField_ = AccountFormViews::field({5, 68 - lift, 310, 44}, "输入注册手机号 (Telvo)/邮箱", kUserNameFieldTag,
                                             "ico_input_name", {10, 0, 20, 20});
    userNameField_->setKeyboardType(ui::KeyboardType::NumbersAndPunctuation);
    userNameField_->setDelegate(weakSelf);
    view()->addSubview(userNameField_);

    nextBtn_ = forgetTealButton({5, 120 - lift, 310, 44}, "下一步");
    nextBtn_->addTarget(weakSelf, on(&ForgetViewController::nextEvent), ui::ControlEvent::TouchUpInside);
    view()->addSubview(nextBtn_);

    codeField_ = AccountFormViews::field({6, 88 - lift, 310, 44}, "请输入验证码", kCodeFieldTag, "ico_input_code",
                                         {10, 0, 14.5, 22.5});
    codeField_->setDelegate(weakSelf);
    codeField_->setHidden(true);
    view()->addSubview(codeField_);

    aginBtn_ = ui::Button::create(ui::ButtonType::Custom, {210, 150 - lift, 102, 34});
    aginBtn_->setTitle(std::string("重新发送"));
    aginBtn_->titleLabel()->setFont(gfx::Font::helvetica(15));
    aginBtn_->setTitleColor(kForgetTeal);
    aginBtn_->setCornerRadius(4);
    aginBtn_->setBorderWidth(1);
    aginBtn_->setBorderColor(kForgetTeal);
    aginBtn_->addTarget(weakSelf, on(&ForgetViewController::sendAginEvent), ui::ControlEvent::TouchUpInside);
    aginBtn_->setHidden(true);
    view()->addSubview(aginBtn_);

    auto visiblePassword = AccountFormViews::field({6, 200 - lift, 310, 44}, "请输入新密码", kPasswordFieldTag,
                                                   "ico_input_passwd", {10, 0, 17, 21});
    visiblePassword->setSecureTextEntry(true);
    visiblePassword->setDelegate(weakSelf);
    visiblePassword->setHidden(true);
    view()->addSubview(visiblePassword);
    // The entry pairs the visible field with a hidden one under its own tag, by which the delegate
    // methods below tell the two apart.
    passwordEntry_ = std::make_unique<MaskedPasswordEntry>(visiblePassword, kRealPasswordFieldTag);
    passwordEntry_->hiddenField()->setDelegate(weakSelf);
    view()->addSubview(passwordEntry_->hiddenField());

    sendBtn_ = forgetTealButton({5, 256 - lift, 310, 44}, "提交");
    sendBtn_->addTarget(weakSelf, on(&ForgetViewController::sendEvent), ui::ControlEvent::TouchUpInside);
    sendBtn_->setHidden(true);
    view()->addSubview(sendBtn_);

    const gfx::Rect bounds = view()->bounds();
    sendPhoneActivityIndicator_ = AccountFormViews::activityCover({0, 0, bounds.width(), bounds.height()});
    view()->addSubview(sendPhoneActivityIndicator_);
}

void ForgetViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

std::shared_ptr<ui::TextField> ForgetViewController::passwordField() const
{
    return passwordEntry_ ? passwordEntry_->visibleField() : nullptr;
}

std::shared_ptr<ui::TextField> ForgetViewController::realPwdField() const
{
    return passwordEntry_ ? passwordEntry_->hiddenField() : nullptr;
}

// Nothing both before load, when there is no entry, and while the entry has no text to give;
// sendEvent takes either as an empty password.
std::optional<std::string> ForgetViewController::password() const
{
    return passwordEntry_ ? passwordEntry_->text() : std::nullopt;
}

// A type other than 2 counts as step 1. The view must be loaded, since the pointers are used
// unchecked. viewDidLoad sets up step 1 through the hidden flags instead of calling this, so the
// account field is not given the cursor at load.
void ForgetViewController::setViewType(int type)
{
    const bool second = type == 2;
    // The casts give the list a single element type; a mix of label, field and button pointers
    // would not compile here.
    for (const std::shared_ptr<ui::View>& view : {std::static_pointer_cast<ui::View>(sendTips_),
                                                  std::static_pointer_cast<ui::View>(codeField_),
                                                  std::static_pointer_cast<ui::View>(aginBtn_),
                                                  std::static_pointer_cast<ui::View>(passwordField()),
                                                  std::static_pointer_cast<ui::View>(sendBtn_)})
        view->setHidden(!second);
    nextBtn_->setHidden(second);
    userNameField_->setHidden(second);
    if (!second)
        userNameField_->becomeFirstResponder();
}

void ForgetViewController::nextEvent()
{
    userName_ = userNameField_->text();
    // One '@' anywhere is enough: "a@b" gives 1, "12345" gives 0. It is stored because the resend
    // and the reset send it too.
    isPhoneType_ = userName_.find('@') != std::string::npos ? 1 : 0;
    if (userName_.empty()) {
        forgetAlert("错误", "请输入手机号或邮箱！");
        return;
    }
    requestCode(nextBtn_, true);
}

void ForgetViewController::sendAginEvent()
{
    requestCode(aginBtn_, false);
}

// Works from the stored userName_ and isPhoneType_, so a resend need not read the hidden account
// field. showsStep2 also picks the call's name, which keeps the first request and the resend apart
// in calls_.
void ForgetViewController::requestCode(const std::shared_ptr<ui::Button>& button, bool showsStep2)
{
    button->setEnabled(false);
    std::weak_ptr<ui::Button> weakButton = button;
    calls_.start(
        *this, showsStep2 ? "next" : "again",
        [userName = userName_, type = isPhoneType_] {
            return forgetAnswer(UserRequest::userSendSMSWithPhoneNoReqTypeSNStype(userName, "2", type));
        },
        [weakButton, showsStep2](ForgetViewController& screen, ForgetAnswer answer) {
            // Comes before the status check, so that a failed request also leaves the button ready
            // for another try.
            if (auto pressed = weakButton.lock())
                pressed->setEnabled(true);
            if (answer.status != 0)
                forgetAlert("错误", answer.error);
            else if (showsStep2)
                screen.setViewType(2);
        },
        cover());
}

// A tap during a running reset returns before any member is overwritten. The account field is
// hidden in step 2 but keeps its text, so it can still be read here.
void ForgetViewController::sendEvent()
{
    if (calls_.running("reset"))
        return;
    userName_ = userNameField_->text();
    validCode_ = codeField_->text();
    // One local copy serves both checks and the request, so the password that passed the rule is
    // the one sent.
    const std::string typed = password().value_or("");
    if (typed.empty() || validCode_.empty()) {
        forgetAlert("错误", "密码或者验证码不能为空。");
        return;
    }
    // Reached with a non-empty password only; an empty one has already had the alert above instead
    // of the rule text.
    if (!Common::validatePassword(typed)) {
        forgetAlert("提示", RegisterViewController::kPasswordRuleText);
        return;
    }
    // Values are captured by copy because the request may outlast the screen, so the worker must
    // not reach into its members.
    calls_.start(
        *this, "reset",
        [userName = userName_, typed, code = validCode_, type = isPhoneType_] {
            return forgetAnswer(
                UserRequest::userFindPasswordWithUserNamePasswordValidCodeType(userName, typed, code, type));
        },
        [](ForgetViewController& screen, ForgetAnswer answer) {
            if (answer.status != 0) {
                forgetAlert("错误", answer.error);
                return;
            }
            forgetAlert("提示", "找回密码成功！");
            // Only a success closes the screen; after a failure the code and password stay in
            // place for another try.
            screen.PopViewController();
        },
        cover());
}

// Asks each field to give up the keyboard, as the one being edited is not tracked. The two
// password fields are null before load, hence the check.
void ForgetViewController::viewClickEvent()
{
    for (const auto& field : {userNameField_, passwordField(), codeField_, realPwdField()}) {
        if (field)
            field->resignFirstResponder();
    }
}

// The entry decides whether the visible password field may take the cursor; the other fields may
// always.
bool ForgetViewController::textFieldShouldBeginEditing(ui::TextField& field)
{
    if (field.tag() == kPasswordFieldTag && passwordEntry_)
        return passwordEntry_->visibleShouldBeginEditing();
    return true;
}

// Called before the edit lands, while the field still holds the old text, so the new text is
// worked out here to keep userName_ and validCode_ in step with the typing. The visible password
// field falls to the default case and stores nothing.
bool ForgetViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                                  const std::string& replacement)
{
    // Counts in UTF-16 units, as the range does, and clamps the range to the text. With "12345",
    // location 3 and length 4 the length becomes 2, so "45" is replaced; location 9 becomes 5 with
    // length 0, which appends.
    const auto changed = [&] {
        const std::string& text = field.text();
        const std::size_t length = fnd::utf16Length(text);
        const std::size_t location = std::min(range.location, length);
        return fnd::utf16Replace(text, location, std::min(range.length, length - location), replacement);
    };
    switch (field.tag()) {
    case kRealPasswordFieldTag:
        // Used without a null check: only the entry's own hidden field is given this tag, so the
        // entry exists by then.
        return passwordEntry_->hiddenShouldChange(range, replacement);
    case kUserNameFieldTag:
        userName_ = changed();
        return true;
    case kCodeFieldTag:
        validCode_ = changed();
        return true;
    default:
        return true;
    }
}

// On an empty field the return key leaves the cursor where it is; on a filled one it stores an
// account or code and closes the keyboard, but sends no request.
bool ForgetViewController::textFieldShouldReturn(ui::TextField& field)
{
    const int tag = field.tag();
    if (field.text().empty()) {
        if (tag == kUserNameFieldTag)
            forgetAlert("错误", "用户名不能为空。");
        else if (tag == kCodeFieldTag)
            forgetAlert("错误", "验证码不能为空。");
        else if (tag == kPasswordFieldTag)
            forgetAlert("错误", "密码不能为空。");
        return false;
    }
    if (tag == kUserNameFieldTag)
        userName_ = field.text();
    else if (tag == kCodeFieldTag)
        validCode_ = field.text();
    viewClickEvent();
    return true;
}
