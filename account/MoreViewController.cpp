#include "account/MoreViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<MoreViewController> MoreViewController::initWithUserId(std::string userId)
{
    auto screen = std::make_shared<MoreViewController>();
    screen->userId_ = std::move(userId);
    return screen;
}

void MoreViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("设置"));
    view()->setBackgroundColor(gfx::Color::white());
}

void MoreViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
