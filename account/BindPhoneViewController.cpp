#include "account/BindPhoneViewController.h"

#include "core/Common.h"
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

    auto nick = makeLabel({15, 84, 290, 30}, "要绑定的QQ号：" + nickName_);
    view()->addSubview(nick);
    auto newcomer = makeLabel({15, 124, 290, 30}, "还没有Corvana号？");
    view()->addSubview(newcomer);
    // Registering or signing in bound to the open id come with the screens that do it.
    auto quick = makeButton({15, 159, 290, 44}, "快速注册");
    quick->setEnabled(false);
    view()->addSubview(quick);
    auto member = makeLabel({15, 223, 290, 30}, "已有Corvana号");
    view()->addSubview(member);
    auto bind = makeButton({15, 258, 290, 44}, "立即绑定");
    bind->setEnabled(false);
    view()->addSubview(bind);
}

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
