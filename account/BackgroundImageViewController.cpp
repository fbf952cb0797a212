#include "account/BackgroundImageViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<BackgroundImageViewController> BackgroundImageViewController::create()
{
    return std::make_shared<BackgroundImageViewController>();
}

void BackgroundImageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("更换背景封面"));
    view()->setBackgroundColor(gfx::Color::white());
}

void BackgroundImageViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
