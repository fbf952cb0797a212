#include "account/UserLoginViewController.h"

#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "core/UserDataManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "service/UserRequest.h"

#include <thread>

namespace {

const gfx::Color kLoginColor = gfx::Color::fromRgb255(0, 195, 195);

std::shared_ptr<ui::TextField> makeField(const gfx::Rect& frame, std::string placeholder, int tag)
{
    auto field = ui::TextField::create(frame);
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setBackgroundColor(gfx::Color::white());
    field->setFont(gfx::Font::helvetica(15));
    field->setPlaceholder(std::move(placeholder));
    field->setTag(tag);
    return field;
}

} // namespace

std::shared_ptr<UserLoginViewController> UserLoginViewController::create()
{
    return std::make_shared<UserLoginViewController>();
}

void UserLoginViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("Corvana"));
    initNavBar();
    setBackBtmTitle("返回");
    if (flag_ == 1)
        leftBtn()->setHidden(true);

    accountField_ = makeField({10, 90, 300, 40}, "手机号/邮箱", kAccountFieldTag);
    view()->addSubview(accountField_);
    passwordField_ = makeField({10, 140, 300, 40}, "请输入密码", kPasswordFieldTag);
    passwordField_->setSecureTextEntry(true);
    view()->addSubview(passwordField_);

    auto login = ui::Button::create(ui::ButtonType::Custom, {10, 215, 300, 40});
    login->setTitle(std::string("登录"));
    login->setBackgroundColor(kLoginColor);
    login->setCornerRadius(4);
    std::weak_ptr<UserLoginViewController> weakSelf = std::static_pointer_cast<UserLoginViewController>(sharedBase());
    login->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock())
            self->rightNavItemClicked();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(login);
}

void UserLoginViewController::rightNavItemClicked()
{
    loginEvent();
}

void UserLoginViewController::loginEvent()
{
    if (!accountField_ || accountField_->text().empty() || passwordField_->text().empty())
        return;
    std::weak_ptr<UserLoginViewController> weakSelf = std::static_pointer_cast<UserLoginViewController>(sharedBase());
    // The session exists before the worker asks for it.
    auto session = UserDataManager::sharedUserDataManager();
    std::thread([weakSelf, session, userName = accountField_->text(), password = passwordField_->text()] {
        const long long userId = session->userLoginWithUserNamePassword(userName, password);
        fnd::DispatchQueue::main().async([weakSelf, userId, session] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (userId > 0)
                self->gotoIndividualCenter();
            else
                Common::alerViewTip(session->getErrMsg());
        });
    }).detach();
}

void UserLoginViewController::gotoIndividualCenter()
{
    fnd::NotificationCenter::defaultCenter().post(kDidLoginNotification);
    popToOpener();
}

void UserLoginViewController::callbackOK(const std::string& openId, const std::string& nickName)
{
    Common::setStringToUserDefaultsWithKey(nickName, "QQnickName");
    const long long answer = UserRequest::checkIsRegistedType(openId, "3");
    if (answer == 1) {
        UserDataManager::userLoginWithQQ(openId);
        popToOpener();
    } else if (answer == 0) {
        // Counts as signed in until the account is bound, registered or given up.
        fnd::Value provisional = fnd::Value::object();
        provisional["userId"] = "";
        provisional["skin"] = "";
        provisional["background"] = "1.jpg";
        Common::setObjectToUserDefaultsWithKey(provisional, UserDataManager::kUserDataKey);
        auto keepAlive = sharedBase();
        if (auto opener = delegate())
            opener->BindQQNickName(openId, nickName);
        popToOpener();
    }
}

void UserLoginViewController::popToOpener()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void UserLoginViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
