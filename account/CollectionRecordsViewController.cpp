#include "account/CollectionRecordsViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<CollectionRecordsViewController> CollectionRecordsViewController::create()
{
    return std::make_shared<CollectionRecordsViewController>();
}

void CollectionRecordsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("收藏记录"));
    view()->setBackgroundColor(gfx::Color::white());
}

void CollectionRecordsViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
