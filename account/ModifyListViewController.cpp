#include "account/ModifyListViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<ModifyListViewController> ModifyListViewController::create()
{
    return std::make_shared<ModifyListViewController>();
}

void ModifyListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("安全隐私"));
    view()->setBackgroundColor(gfx::Color::white());
}

void ModifyListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
