#include "account/ForgetViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<ForgetViewController> ForgetViewController::create()
{
    return std::make_shared<ForgetViewController>();
}

void ForgetViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("找回密码"));
    view()->setBackgroundColor(gfx::Color::white());
}

void ForgetViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
