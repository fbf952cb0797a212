#include "jobs/PartTimeViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<PartTimeViewController> PartTimeViewController::create()
{
    return std::make_shared<PartTimeViewController>();
}

void PartTimeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("详情"));
    initScrollView();
    initProgress();
    initNoDataTips(view()->bounds(), "该职位不存在~");
}

void PartTimeViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
