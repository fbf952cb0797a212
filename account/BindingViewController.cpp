#include "account/BindingViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<BindingViewController> BindingViewController::create()
{
    return std::make_shared<BindingViewController>();
}

void BindingViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("绑定账号"));
    view()->setBackgroundColor(gfx::Color::white());
}

void BindingViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
