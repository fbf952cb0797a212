#include "company/EntJobListViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<EntJobListViewController> EntJobListViewController::create()
{
    return std::make_shared<EntJobListViewController>();
}

std::string EntJobListViewController::titleForType(int type)
{
    switch (type) {
    case 0:
        return "企业风采";
    case 1:
        return "招聘职位";
    case 2:
        return "企业攻略";
    case 3:
        return "企业图集";
    default:
        return "每日精彩";
    }
}

void EntJobListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(titleForType(type_));
    initTableView();
    initNoDataTips(view()->bounds(), "暂无数据~");
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
    table()->setBackgroundColor(gfx::Color::white());
}

void EntJobListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
