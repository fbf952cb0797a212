#include "campus/CareerTalkListViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<CareerTalkListViewController> CareerTalkListViewController::create(std::string flag)
{
    return std::make_shared<CareerTalkListViewController>(std::move(flag));
}

std::shared_ptr<CareerTalkListViewController> CareerTalkListViewController::initWithFlag(std::string flag)
{
    return create(std::move(flag));
}

CareerTalkListViewController::CareerTalkListViewController(std::string flag) : flag_(std::move(flag)) { }

void CareerTalkListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
    if (isMyTalks()) {
        setTitle(std::string("我的宣讲会"));
        initNoDataTips(view()->frame(), "暂无我的宣讲会~");
    } else {
        setTitle(std::string("提醒记录"));
        initNoDataTips(view()->frame(), "暂无提醒记录~");
    }
}

void CareerTalkListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
