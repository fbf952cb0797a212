#include "account/UpgradeViewController.h"

#include "platform/ui/WebView.h"

std::shared_ptr<UpgradeViewController> UpgradeViewController::create()
{
    return std::make_shared<UpgradeViewController>();
}

void UpgradeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("会员等级"));
    // The page's address comes from the service together with the web sign-in ticket.
    const auto bounds = view()->bounds();
    web_ = ui::WebView::create({0, 64, bounds.width(), bounds.height() - 64});
    view()->addSubview(web_);
}
