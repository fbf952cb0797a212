#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ScreenFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/WebView.h"
#include "tools/loopback/LoopbackService.h"

namespace {

using loopback::Reply;

// The QQ page's answer reaches the sign-in screen opened by a base screen; the service says
// whether it knows the open id.
class QQSignInTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        testing_support::useSystemClock();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}});
        opener = BaseViewController::create();
        showRoot(opener);
        login = UserLoginViewController::create();
        login->setDelegate(opener);
        push(login);
    }

    // Lets the animated pop back to the opener finish.
    void waitForOpener()
    {
        testing_support::runUntil([&] { return navigation->topViewController() == opener; }, 2);
    }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
    std::shared_ptr<BaseViewController> opener;
    std::shared_ptr<UserLoginViewController> login;
};

TEST_F(QQSignInTest, UnknownAccountLeavesTheProvisionalRecordAndTheOpenersBindOverlay)
{
    service.on("/join/isUsernameExist", Reply::success({{"status", 0}}));
    login->callbackOK("OPENID-42", "小明");
    waitForOpener();

    const auto asked = service.requestsFor("/join/isUsernameExist");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].parameter, (fnd::Value{{"userName", "OPENID-42"}, {"type", "3"}}));
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("QQnickName"), "小明");
    EXPECT_EQ(Common::objectFromUserDefaults(UserDataManager::kUserDataKey),
        (fnd::Value{{"userId", ""}, {"skin", ""}, {"background", "1.jpg"}}));
    EXPECT_EQ(UserDataManager::sharedUserDataManager()->getUserId(), "");
    EXPECT_EQ(opener->openid(), "OPENID-42");
    EXPECT_EQ(opener->nickname(), "小明");
    EXPECT_NE(ui::ViewQuery::findOnScreenByTag(BaseViewController::kBindDimTag), nullptr);
    EXPECT_EQ(navigation->topViewController(), opener);
}

TEST_F(QQSignInTest, AnUnclearAnswerLeavesTheScreenAsItIs)
{
    service.on("/join/isUsernameExist", Reply::envelope(5001, "系统繁忙"));
    login->callbackOK("OPENID-42", "小明");
    testing_support::runUntilIdle();

    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("QQnickName"), "小明");
    EXPECT_TRUE(Common::objectFromUserDefaults(UserDataManager::kUserDataKey).is_null());
    EXPECT_EQ(opener->openid(), "");
    EXPECT_EQ(ui::ViewQuery::findOnScreenByTag(BaseViewController::kBindDimTag), nullptr);
    EXPECT_EQ(navigation->topViewController(), login);
}

} // namespace

namespace {

class UpgradePageTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        testing_support::useSystemClock();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", service.baseURL()}});
        Common::setObjectToUserDefaultsWithKey({{"userId", "1001"}}, UserDataManager::kUserDataKey);
        service.onPath("/touch/teach/login", Reply::raw("<html><head><title>会员中心</title></head></html>"));
    }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
};

TEST_F(UpgradePageTest, EntersTheMembershipPageWithTheUsersTicket)
{
    service.on("/msg/memberUpgrade", Reply::success({{"meberUpgradeUrl", "http://m.example/touch/zt/jlhy/upgrade"}}));
    service.on("/inviteCode/getTicks", Reply::success({{"ticks", "TK-9"}}));
    auto upgrade = push(UpgradeViewController::create());
    ASSERT_TRUE(testing_support::runUntil([&] { return upgrade->web()->pageTitle() == "会员中心"; }, 10));
    const auto asked = service.requestsFor("/inviteCode/getTicks");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].parameter, (fnd::Value{{"userId", "1001"}}));
    EXPECT_EQ(upgrade->web()->request()->url, service.url("/touch/teach/login?ticks=TK-9&s=/touch/zt/jlhy/upgrade&iv=")
        + Common::getAppVersion());
}

TEST_F(UpgradePageTest, ARefusedAddressAsksForNoTicket)
{
    service.on("/msg/memberUpgrade", Reply::envelope(3002, "暂不可用"));
    auto upgrade = push(UpgradeViewController::create());
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/msg/memberUpgrade").size() == 1; }, 10));
    testing_support::runUntil([] { return false; }, 0.3);
    EXPECT_TRUE(service.requestsFor("/inviteCode/getTicks").empty());
    EXPECT_FALSE(upgrade->web()->request().has_value());
}

} // namespace

namespace {

// The password sign-in runs on a worker thread and ends on the main thread.
class PasswordSignInTest : public QQSignInTest {
protected:
    void fillIn(const std::string& account, const std::string& password)
    {
        ASSERT_TRUE(ui::Driver::typeText(*ui::ViewQuery::findByTag(*login->view(), UserLoginViewController::kAccountFieldTag), account));
        ASSERT_TRUE(ui::Driver::typeText(*ui::ViewQuery::findByTag(*login->view(), UserLoginViewController::kPasswordFieldTag), password));
    }
};

TEST_F(PasswordSignInTest, AcceptedAccountPostsTheNotificationAndReturns)
{
    service.on("/user/login", Reply::success({{"userId", 10001}, {"firstLogin", "0"}}));
    service.onAnyOther([](const loopback::ReceivedRequest&) { return Reply::success({{"userId", "10001"}, {"skin", "2"}}); });
    int posted = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserverForName("UserDidLoginNotification",
        [&](const fnd::Notification&) { ++posted; });
    fillIn("13800138000", "demo2015");
    ASSERT_NE(ui::Driver::tap(*ui::ViewQuery::findByText(*login->view(), "登录")), nullptr);
    waitForOpener();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(navigation->topViewController(), opener);
    EXPECT_EQ(UserDataManager::sharedUserDataManager()->getUserId(), "10001");
    const auto asked = service.requestsFor("/user/login");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].parameter, (fnd::Value{{"userName", "13800138000"}, {"password", "demo2015"}}));
}

TEST_F(PasswordSignInTest, RefusedAccountShowsTheServicesTextAndStays)
{
    service.on("/user/login", Reply::envelope(3001, "用户名或密码错误"));
    fillIn("13800138000", "wrong");
    login->loginEvent();
    ASSERT_TRUE(testing_support::runUntil([] { return !ui::Application::shared().alerts().empty(); }, 10));
    EXPECT_EQ(ui::Application::shared().alerts().front()->message(), "用户名或密码错误");
    EXPECT_EQ(navigation->topViewController(), login);
    EXPECT_FALSE(UserDataManager::sharedUserDataManager()->isLogin());
}

TEST_F(PasswordSignInTest, NothingIsSentWhileAFieldIsEmpty)
{
    fillIn("13800138000", "");
    login->loginEvent();
    testing_support::runUntil([] { return false; }, 0.2);
    EXPECT_EQ(service.requestCount(), 0u);
}

} // namespace
