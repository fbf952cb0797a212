/*
 * Offers two ways on for a QQ account: both buttons push another screen that receives the open id,
 * and this class makes no service call itself. The opener must set the nickname before the view
 * loads, since viewDidLoad reads it once for the label. The record under kUserDataKey is left
 * alone on the way forward and removed in PopViewController.
 */
#include "account/BindPhoneViewController.h"

#include "account/RegisterViewController.h"
#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/ViewFrame.h"
#include "platform/foundation/Device.h"
#include "core/UserDataManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

const gfx::Color kTextColor = gfx::Color::fromRgb255(85, 85, 85);

std::shared_ptr<ui::Label> makeLabel(const gfx::Rect& frame, std::string text)
{
    auto label = ui::Label::create(frame);
    label->setText(std::move(text));
    label->setTextColor(kTextColor);
    label->setFont(gfx::Font::helvetica(18));
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

std::shared_ptr<ui::Button> makeButton(const gfx::Rect& frame, std::string title)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTitle(std::move(title));
    button->setTitleColor(gfx::Color::white());
    button->titleLabel()->setFont(gfx::Font::helvetica(18));
    // The flat colour takes the place of a missing picture so that the white title stays readable;
    // the pressed state has no such substitute.
    if (auto normal = Common::fileLoadPNGWithName("navBtn"))
        button->setBackgroundImage(*normal);
    else
        button->setBackgroundColor(gfx::Color::fromRgb255(0, 195, 195));
    if (auto pressed = Common::fileLoadPNGWithName("navBtn_on"))
        button->setBackgroundImage(*pressed, ui::ControlState::Highlighted);
    return button;
}

} // namespace

std::shared_ptr<BindPhoneViewController> BindPhoneViewController::create()
{
    return std::make_shared<BindPhoneViewController>();
}

void BindPhoneViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("QQ绑定Corvana"));

    // 84 is the 64 points of the bars plus the same 20-point gap that is used before system 7.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 84 : 20;
    auto nick = makeLabel({15, top, 290, 30}, "要绑定的QQ号：" + nickName_);
    view()->addSubview(nick);
    // The rows are chained, this and the later ones being placed from the bottom of the one above:
    // with a top of 84 they start at 84, 124, 159, 223 and 258. A changed height moves the rows
    // below it.
    auto newcomer = makeLabel({15, bottom(*nick) + 10, 290, 30}, "还没有Corvana号？");
    view()->addSubview(newcomer);
    std::weak_ptr<BindPhoneViewController> weakSelf =
        std::static_pointer_cast<BindPhoneViewController>(sharedBase());
    // Makes a button handler out of a member function. The screen owns the buttons through its
    // view, so the handler holds the screen weakly and does nothing once it is gone.
    auto on = [weakSelf](void (BindPhoneViewController::*method)()) {
        return [weakSelf, method](ui::Control&) {
            if (auto screen = weakSelf.lock())
                ((*screen).*method)();
        };
    };
    auto quick = makeButton({15, bottom(*newcomer) + 5, 290, 44}, "快速注册");
    quick->addTarget(weakSelf, on(&BindPhoneViewController::quickBtnClick), ui::ControlEvent::TouchUpInside);
    view()->addSubview(quick);
    auto member = makeLabel({15, bottom(*quick) + 20, 290, 30}, "已有Corvana号");
    view()->addSubview(member);
    auto bind = makeButton({15, bottom(*member) + 5, 290, 44}, "立即绑定");
    bind->addTarget(weakSelf, on(&BindPhoneViewController::bindBtnClick), ui::ControlEvent::TouchUpInside);
    view()->addSubview(bind);
}

void BindPhoneViewController::quickBtnClick()
{
    auto registration = RegisterViewController::create();
    registration->setIsQQLogin(1);
    // The open id is handed over before the push, so it is in place when the new screen's view
    // loads.
    registration->setOpenID(opendID_);
    registration->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(registration, true);
}

void BindPhoneViewController::bindBtnClick()
{
    auto login = UserLoginViewController::create();
    login->setIsBindView(1);
    login->setFlag(2);
    login->setOpenID(opendID_);
    login->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(login, false);
}

// Removes the whole record, not a part of it, before the base class takes over. The pushes in
// quickBtnClick and bindBtnClick do not come through here, so they leave the record stored.
void BindPhoneViewController::PopViewController()
{
    // Giving up the binding drops the provisional record of the QQ account.
    Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
    BaseViewController::PopViewController();
}

void BindPhoneViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
