#include "share/InviteViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<InviteViewController> InviteViewController::create()
{
    return std::make_shared<InviteViewController>();
}

void InviteViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("邀请记录"));
    view()->setBackgroundColor(gfx::Color::white());
}

void InviteViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void InviteViewController::PopViewController()
{
    auto navigation = navigationController();
    if (!isInviteCode_ || !navigation) {
        BaseViewController::PopViewController();
        return;
    }
    const auto stack = navigation->viewControllers();
    const std::size_t below = stack.size() > 3 ? stack.size() - 4 : 0;
    navigation->popToViewController(stack[below], true);
}
