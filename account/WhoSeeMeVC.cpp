#include "account/WhoSeeMeVC.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<WhoSeeMeVC> WhoSeeMeVC::create()
{
    return std::make_shared<WhoSeeMeVC>();
}

void WhoSeeMeVC::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("谁看过我"));
    view()->setBackgroundColor(gfx::Color::white());
}

void WhoSeeMeVC::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
