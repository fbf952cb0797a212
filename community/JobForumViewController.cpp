#include "community/JobForumViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<JobForumViewController> JobForumViewController::create()
{
    return std::make_shared<JobForumViewController>();
}

void JobForumViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("职位讲堂"));
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
}

void JobForumViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
