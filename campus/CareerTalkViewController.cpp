#include "campus/CareerTalkViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<CareerTalkViewController> CareerTalkViewController::create()
{
    return std::make_shared<CareerTalkViewController>();
}

void CareerTalkViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("宣讲会"));
    view()->setBackgroundColor(gfx::Color::white());
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
}

void CareerTalkViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
