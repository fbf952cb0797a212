#include "search/JobRecommendedViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<JobRecommendedViewController> JobRecommendedViewController::create(std::string userId)
{
    return std::make_shared<JobRecommendedViewController>(std::move(userId));
}

std::shared_ptr<JobRecommendedViewController> JobRecommendedViewController::initUserId(std::string userId)
{
    return create(std::move(userId));
}

JobRecommendedViewController::JobRecommendedViewController(std::string userId) : userId_(std::move(userId)) { }

void JobRecommendedViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("职位推荐"));
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
}

void JobRecommendedViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
