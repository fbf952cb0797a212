/*
 * Binds a phone number to the user's account in two steps: getValidCodeEvent asks for a code
 * through countdown_, and bindEvent sends number and code and then reloads the user record.
 * viewDidLoad creates the fields, the buttons and countdown_, so both steps need a loaded view.
 * flag_ decides where the screen leads: with 1 it goes back one screen and tells its delegate of a
 * success, otherwise it goes further back.
 */
#include "account/BindingViewController.h"

#include "account/AccountFormViews.h"
#include "account/SMSCountdown.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "service/UserRequest.h"

#include <optional>
#include <utility>

namespace {

void alert(std::string title, std::string message)
{
    ui::AlertView::create(std::move(title), std::move(message), {}, std::string("确定"))->show();
}

} // namespace

std::shared_ptr<BindingViewController> BindingViewController::create()
{
    return std::make_shared<BindingViewController>();
}

BindingViewController::~BindingViewController() = default;

std::shared_ptr<BindingViewController> BindingViewController::self()
{
    return std::static_pointer_cast<BindingViewController>(sharedBase());
}

void BindingViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    std::weak_ptr<BindingViewController> weakSelf = self();
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    AccountFormViews::onTap(*view(), weakSelf, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->viewClickEvent();
    });

    setTitle(std::string("绑定账号"));
    initNavBar();
    setBackBtmTitle("返回");

    auto tips = ui::Label::create({8, 78, 320, 20});
    tips->setText("为了让我们更好的服务于您，请绑定手机号码吧！");
    tips->setFont(gfx::Font::helvetica(13));
    tips->setTextColor(gfx::Color::gray());
    tips->setTextAlignment(gfx::TextAlignment::Left);
    tips->setBackgroundColor(gfx::Color::clear());
    view()->addSubview(tips);

    userNameField_ = AccountFormViews::field({5, 98, 310, 44}, "输入Telvo手机号码", kNumberFieldTag, "ico_input_name", {10, 0, 20, 20});
    // The number pad has no return key, so editing ends here by a tap on the form or a press on
    // the bind button. It is no check of the text: pasted letters would still get in.
    userNameField_->setKeyboardType(ui::KeyboardType::NumberPad);
    userNameField_->setDelegate(weakSelf);
    view()->addSubview(userNameField_);
    codeField_ = AccountFormViews::field({5, 142, 310, 44}, "请输入验证码", kCodeFieldTag, "ico_input_code", {10, 0, 14.5, 22.5});
    codeField_->setDelegate(weakSelf);
    view()->addSubview(codeField_);

    sendBtn_ = AccountFormViews::blueButton({5, 250, 310, 44}, "确定绑定");
    sendBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->bindEvent();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(sendBtn_);

    aginBtn_ = ui::Button::create(ui::ButtonType::Custom, {210, 200, 102, 34});
    if (auto image = Common::fileLoadPNGWithName("btn_blue_emptyon"))
        aginBtn_->setBackgroundImage(*image);
    aginBtn_->setBackgroundImage(AccountFormViews::stretchable("btn_blue"), ui::ControlState::Highlighted);
    aginBtn_->setTitle(std::string(SMSCountdown::kIdleTitle));
    aginBtn_->titleLabel()->setFont(gfx::Font::helvetica(15));
    aginBtn_->setTitleColor(gfx::Color::fromRgb255(0, 153, 252));
    aginBtn_->setTitleColor(gfx::Color::white(), ui::ControlState::Highlighted);
    aginBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->getValidCodeEvent();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(aginBtn_);
    // Made after the button, which it is given, and before the view appears, so that
    // viewWillAppear finds it.
    countdown_ = SMSCountdown::create(aginBtn_);
    countdown_->resumeIfWaiting();

    initProgress();
}

void BindingViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // Pairs with the pause in viewDidDisappear; without it a screen that comes back would be left
    // with a paused countdown.
    if (countdown_)
        countdown_->resume();
}

void BindingViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    if (countdown_)
        countdown_->pause();
}

void BindingViewController::getValidCodeEvent()
{
    countdown_->requestCode(*this, calls_, userNameField_->text(), "3", "请输入Telvo手机号！");
}

void BindingViewController::bindEvent()
{
    // The name must match the one passed to start below; with a different one a second tap would
    // send the binding again.
    if (calls_.running("bind"))
        return;
    viewClickEvent();
    const std::string userName = userNameField_->text();
    const std::string validCode = codeField_->text();
    // Tests for empty text alone: spaces or a number of the wrong length go on to the service.
    if (userName.empty() || validCode.empty()) {
        alert("错误", "用户名或验证码不能为空。");
        return;
    }
    // Carries the outcome from the first lambda to the second. The status starts at -1, which
    // counts as a failure until the service's answer replaces it, and record stays empty unless
    // the binding went through.
    struct Bound {
        long long status = -1;
        std::string error;
        std::optional<fnd::Value> record;
    };
    const std::string userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    // The first lambda works on copies and touches no control; alerts, storing and navigation
    // belong to the second, which gets the screen as an argument instead of capturing it.
    calls_.start(*this, "bind",
                 [userId, userName, validCode] {
                     Bound bound;
                     bound.status = UserRequest::updateUserPassportWithPhoneWithCode(userId, userName, validCode);
                     if (bound.status < 0) {
                         bound.error = UserDataManager::sharedUserDataManager()->getErrMsg();
                         return bound;
                     }
                     bound.record = UserRequest::getUserDataWithUserId(fnd::intValue(fnd::Value(userId)));
                     return bound;
                 },
                 [](BindingViewController& screen, Bound bound) {
                     // A failure leaves the screen and both texts as they are, so the user can
                     // correct the code and press again.
                     if (bound.status < 0) {
                         alert("提示", bound.error);
                         return;
                     }
                     alert("正确", "绑定成功!");
                     // The binding stands even if the reload brought nothing usable; the old
                     // record is then kept rather than overwritten with an empty one.
                     if (bound.record && bound.record->is_object() && !bound.record->empty())
                         Common::setObjectToUserDefaultsWithKey(*bound.record, UserDataManager::kUserDataKey);
                     auto navigation = screen.navigationController();
                     if (screen.flag_ == 1) {
                         // The delegate is told before the pop, while this screen is still on the
                         // stack.
                         if (auto delegate = screen.delegate())
                             delegate->bindingPhoneDidSuccess();
                         if (navigation)
                             navigation->popViewController(true);
                     } else if (navigation) {
                         navigation->popToRootViewController(true);
                     }
                 });
}

void BindingViewController::PopViewController()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // With flag 1 the back button leaves this screen alone; otherwise the screen below goes too,
    // so a stack of four returns to index 1. The base class version is not called.
    if (flag_ == 1)
        navigation->popViewController(true);
    else
        AccountFormViews::popTwoScreens(*navigation);
}

void BindingViewController::viewClickEvent()
{
    // The fields are null until viewDidLoad has made them, hence the test.
    for (const auto& field : {userNameField_, codeField_}) {
        if (field)
            field->endEditing(true);
    }
}

// The return key just ends editing in whichever field asked; it does not start the binding.
bool BindingViewController::textFieldShouldReturn(ui::TextField& field)
{
    field.endEditing(true);
    return true;
}
