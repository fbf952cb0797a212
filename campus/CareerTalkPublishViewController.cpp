#include "campus/CareerTalkPublishViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<CareerTalkPublishViewController> CareerTalkPublishViewController::create()
{
    return std::make_shared<CareerTalkPublishViewController>();
}

void CareerTalkPublishViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("宣讲会信息发布"));
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
}

void CareerTalkPublishViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
