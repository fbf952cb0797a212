#include "campus/TravelDetailViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<TravelDetailViewController> TravelDetailViewController::create()
{
    return std::make_shared<TravelDetailViewController>();
}

void TravelDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("详情"));
    view()->setBackgroundColor(gfx::Color::white());
}

void TravelDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
