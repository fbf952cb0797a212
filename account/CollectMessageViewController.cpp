#include "account/CollectMessageViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<CollectMessageViewController> CollectMessageViewController::create()
{
    return std::make_shared<CollectMessageViewController>();
}

void CollectMessageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("收藏信息"));
    view()->setBackgroundColor(gfx::Color::white());
}

void CollectMessageViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
