#include "share/ShareViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<ShareViewController> ShareViewController::create()
{
    return std::make_shared<ShareViewController>();
}

void ShareViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("分享"));
    view()->setBackgroundColor(gfx::Color::white());
}

void ShareViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
