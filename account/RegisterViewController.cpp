#include "account/RegisterViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<RegisterViewController> RegisterViewController::create()
{
    return std::make_shared<RegisterViewController>();
}

void RegisterViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("注册"));
    view()->setBackgroundColor(gfx::Color::white());
}

void RegisterViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
