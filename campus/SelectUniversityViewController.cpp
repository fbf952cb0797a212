#include "campus/SelectUniversityViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<SelectUniversityViewController> SelectUniversityViewController::create()
{
    return std::make_shared<SelectUniversityViewController>();
}

void SelectUniversityViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("选择定制学校"));
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
}

void SelectUniversityViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
