#include "jobs/DeliverRecordViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<DeliverRecordViewController> DeliverRecordViewController::create()
{
    return std::make_shared<DeliverRecordViewController>();
}

void DeliverRecordViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("投递记录"));
    view()->setBackgroundColor(gfx::Color::white());
}

void DeliverRecordViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
