#include "account/OpinionViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<OpinionViewController> OpinionViewController::create()
{
    return std::make_shared<OpinionViewController>();
}

void OpinionViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("意见反馈"));
    view()->setBackgroundColor(gfx::Color::white());
}

void OpinionViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
