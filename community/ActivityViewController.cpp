#include "community/ActivityViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<ActivityViewController> ActivityViewController::create()
{
    return std::make_shared<ActivityViewController>();
}

void ActivityViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("活动专区"));
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
}

void ActivityViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
