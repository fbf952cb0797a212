/*
 * Drives the account screens through a navigation stack and checks titles, the personal centre's
 * reaction to being signed in or out, the end of a sign-in, and the way back from the bind screen.
 * Sign-in state is set up by writing the user record straight into the user defaults, which the
 * screens then read. The tests push or pop, let the clock or the queue run, and then look at the
 * stack and the stored values.
 */
#include "account/BindPhoneViewController.h"
#include "account/IndividualCenterViewController.h"
#include "account/RegisterViewController.h"
#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "core/UserDataManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "tests/web/ScreenFixture.h"

#include <functional>

namespace {

using AccountScreensTest = ScreenFixture;

// Writes the record directly, with no request to a service; call it before the screen is shown,
// since the centre decides when it is about to appear.
void signIn(const std::string& userId)
{
    fnd::Value record = fnd::Value::object();
    record["userId"] = userId;
    record["skin"] = "1";
    Common::setObjectToUserDefaultsWithKey(record, UserDataManager::kUserDataKey);
}

// Only the titles no screen test of their own shows.
TEST_F(AccountScreensTest, EachScreenShowsItsTitle)
{
    const TitledScreen cases[] = {
        {[] { return UserLoginViewController::create(); }, "Corvana"},
        {[] { return BindPhoneViewController::create(); }, "QQ绑定Corvana"},
        {[] { return UpgradeViewController::create(); }, "会员等级"},
        {[] { return RegisterViewController::create(); }, "注册"},
    };
    expectTitles(cases);
}

TEST_F(AccountScreensTest, PersonalCentreSignedOutPushesTheTabSignInEachTimeItIsAboutToShow)
{
    auto centre = IndividualCenterViewController::create();
    showRoot(centre);
    EXPECT_EQ(centre->title(), "我");
    // Showing the centre is enough to push the sign-in, so the stack already holds two screens.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto login = std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->flag(), 1);
    EXPECT_EQ(login->isTabLogin(), 1);
    EXPECT_EQ(login->delegate(), centre);
    EXPECT_TRUE(login->leftBtn()->isHidden()) << "the tab's sign-in has no way back";
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("isFirstLogin"), "yes");

    // Back on the centre, still signed out: the sign-in comes again.
    fnd::UserDefaults::standard().removeObjectForKey("isFirstLogin");
    // The flag was removed just before, so finding "yes" again proves that the second appearance
    // wrote it and not the first.
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("isFirstLogin"), "yes");
}

TEST_F(AccountScreensTest, PersonalCentreSignedInStaysAndLeavesTheFlagAlone)
{
    signIn("1001");
    auto centre = IndividualCenterViewController::create();
    showRoot(centre);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey("isFirstLogin").has_value());
    EXPECT_TRUE(showsText("我的简历"));
}

TEST_F(AccountScreensTest, SignInEndPostsTheNotificationAndReturnsToTheOpener)
{
    auto opener = BaseViewController::create();
    showRoot(opener);
    auto login = UserLoginViewController::create();
    login->setDelegate(opener);
    push(login);
    EXPECT_FALSE(login->leftBtn()->isHidden());

    int posted = 0;
    auto observer = std::make_shared<int>();
    fnd::NotificationCenter::defaultCenter().addObserver(observer, "UserDidLoginNotification",
        [&](const fnd::Notification& notification) {
            // The order is checked inside the handler because after the clock has advanced the
            // sign-in screen is gone and the stack could no longer show it.
            ++posted;
            EXPECT_EQ(notification.object, nullptr);
            EXPECT_EQ(navigation->topViewController(), login) << "posted before the screen leaves";
        });
    login->gotoIndividualCenter();
    // Gives the animated return time to finish before the stack is compared.
    testing_support::advance(1);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(navigation->topViewController(), opener);
}

TEST_F(AccountScreensTest, BindScreenShowsTheNicknameAndItsBackDropsTheProvisionalRecord)
{
    // A record with an empty userId still counts as signed in, as the assertion below shows.
    // Leaving it behind when binding is abandoned would therefore keep the user signed in without
    // an id.
    fnd::Value provisional = fnd::Value::object();
    provisional["userId"] = "";
    provisional["background"] = "1.jpg";
    Common::setObjectToUserDefaultsWithKey(provisional, UserDataManager::kUserDataKey);
    ASSERT_TRUE(UserDataManager::sharedUserDataManager()->isLogin());

    auto opener = BaseViewController::create();
    showRoot(opener);
    auto bind = BindPhoneViewController::create();
    bind->setOpendID("OPENID-9");
    bind->setNickName("小明");
    push(bind);
    EXPECT_TRUE(showsText("要绑定的QQ号：小明"));
    EXPECT_EQ(bind->opendID(), "OPENID-9");

    // Going back must do two things: return to the opener and remove the stored record, which
    // turns isLogin false.
    ui::Driver::tap(*bind->leftBtn());
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), opener);
    EXPECT_TRUE(Common::objectFromUserDefaults(UserDataManager::kUserDataKey).is_null());
    EXPECT_FALSE(UserDataManager::sharedUserDataManager()->isLogin());
}

} // namespace
