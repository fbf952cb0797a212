#include "campus/JobTypeCustomViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<JobTypeCustomViewController> JobTypeCustomViewController::create()
{
    return std::make_shared<JobTypeCustomViewController>();
}

void JobTypeCustomViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("定制"));
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
}

void JobTypeCustomViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
