/*
 * Sends a screen on to sign-in or to phone binding, or lets it continue, according to the answer
 * it is given; without a navigation controller both pushes do nothing.
 */
#include "share/BoundPhone.h"

#include "account/BindingViewController.h"
#include "account/UserLoginViewController.h"
#include "core/BaseViewController.h"
#include "core/Common.h"
#include "platform/ui/NavigationController.h"
#include "service/RequestCall.h"

namespace {

void pushHidingTheBottomBar(BaseViewController& screen, std::shared_ptr<ui::ViewController> next)
{
    // Set before the push, which is when the flag takes effect.
    next->setHidesBottomBarWhenPushed(true);
    if (auto navigation = screen.navigationController())
        navigation->pushViewController(std::move(next), true);
}

} // namespace

void BoundPhone::pushSignIn(BaseViewController& screen)
{
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(screen.sharedBase());
    pushHidingTheBottomBar(screen, signIn);
}

bool BoundPhone::accept(BaseViewController& screen, std::optional<long long> phone)
{
    if (!phone) {
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return false;
    }
    // 0 passes as bound: UserRequest's phone check gives it for a non-empty phone.
    if (*phone < 0) {
        pushHidingTheBottomBar(screen, BindingViewController::create());
        return false;
    }
    return true;
}
