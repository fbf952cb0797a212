#include "account/MessageNotifyViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<MessageNotifyViewController> MessageNotifyViewController::create()
{
    return std::make_shared<MessageNotifyViewController>();
}

void MessageNotifyViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("消息通知"));
    view()->setBackgroundColor(gfx::Color::white());
}

void MessageNotifyViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
