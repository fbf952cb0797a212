/*
 * Guards an action that needs a user: a non-empty user id lets it go on, anything else leads to
 * the sign-in screen.
 */
#include "assessment/AssessmentSignIn.h"

#include "account/UserLoginViewController.h"
#include "core/UserDataManager.h"
#include "platform/ui/NavigationController.h"

bool signedInOrAskSignIn(BaseViewController& screen)
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    if (userId && !userId->empty())
        return true;
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(screen.sharedBase());
    signIn->setHidesBottomBarWhenPushed(true);
    // Without a navigation controller no screen opens, yet the answer is still false.
    if (auto navigation = screen.navigationController())
        navigation->pushViewController(signIn, true);
    return false;
}
