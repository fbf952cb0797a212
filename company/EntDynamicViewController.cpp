#include "company/EntDynamicViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<EntDynamicViewController> EntDynamicViewController::create()
{
    return std::make_shared<EntDynamicViewController>();
}

void EntDynamicViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("名企动态"));
    initTableView();
    const auto bounds = view()->bounds();
    const gfx::Rect listFrame{0, 64, bounds.width(), bounds.height() - 64};
    table()->setFrame(listFrame);
    initNoDataTips(listFrame, "暂无名企动态信息~");
}

void EntDynamicViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
