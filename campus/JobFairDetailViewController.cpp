#include "campus/JobFairDetailViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<JobFairDetailViewController> JobFairDetailViewController::create()
{
    return std::make_shared<JobFairDetailViewController>();
}

void JobFairDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("招聘会详情"));
    view()->setBackgroundColor(gfx::Color::white());
}

void JobFairDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
