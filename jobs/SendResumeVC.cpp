#include "jobs/SendResumeVC.h"

#include "model/SearchJob.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<SendResumeVC> SendResumeVC::create()
{
    return std::make_shared<SendResumeVC>();
}

void SendResumeVC::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("批量投递"));
}

void SendResumeVC::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
