/*
 * Exercises QQ sign-in, binding a QQ account to an existing one, and the membership page, all
 * against a loopback service. A web page, or the test itself, hands over an open id and nickname;
 * the service's status then decides whether the user is signed in, offered the binding or left
 * where they are. The sign-in tests judge the outcome by the stored user, the saved nickname,
 * alerts, the navigation stack and the `posted` counter. Replies have to be registered before the
 * action that asks for them, and settle() comes between that action and the checks.
 */
#include "account/BindPhoneViewController.h"
#include "account/RegisterViewController.h"
#include "account/UpgradeViewController.h"
#include "core/CommonBackBtn.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/account/SignInFixture.h"

#include <chrono>
#include <thread>

namespace {

using loopback::Reply;

// The QQ page of the sign-in screen and the service's answers about the open id.
class QQSignInTest : public SignInFixture {
protected:
    void SetUp() override
    {
        SignInFixture::SetUp();
        pushLogin();
    }

    // A page the service's return host gives (or another host, when `onReturnHost` is false)
    // whose script sends the client `address`.
    void pageAsksFor(const std::string& address, bool onReturnHost = true)
    {
        // The web view appears with the first click on the QQ button. Later calls in the same test
        // reuse it and just load another page into it.
        if (!login->web())
            login->qqLoginBtnClick();
        // The base address gives the page its origin. Both variants use the same port and path, so
        // the host name is the only thing that tells an accepted page from a refused one.
        const std::string base = onReturnHost ? service.url("/user/login3") : "http://localhost:" + std::to_string(service.port()) + "/user/login3";
        login->web()->loadHTMLString("<script>document.location = '" + address + "';</script>", base);
        // The page's script has to run and send its command first; settle() then waits for what
        // the command set off.
        testing_support::runUntilQuiet(0.3);
        settle();
    }

    // The known account 10001 and the counters of its badge.
    void knownAccount(Reply views, Reply messages)
    {
        // Status 1 means the open id is known. The client then gets the user id from getByQQ, the
        // record from getBaseInfo and finally the counters, so each step needs its reply here.
        service.on("/join/isUsernameExist", Reply::success({{"status", 1}}));
        service.on("/join/getByQQ", Reply::success({{"userId", "10001"}}));
        service.on("/join/getBaseInfo", Reply::success({{"userId", "10001"}, {"numberType", "1"}, {"skin", "1"}}));
        service.on("/resume/unreadCount", std::move(views));
        service.on("/msg/msgCount", std::move(messages));
        // Signing in also asks for things these tests don't vary, such as /job/applyChangeCount
        // and /personal/baseinfo/getVip. They get an empty array, which adds nothing to the badge.
        service.onAnyOther([](const loopback::ReceivedRequest&) { return Reply::success(fnd::Value::array()); });
    }

    // Counts tagged views directly on the window, where the overlay is placed, so that a second
    // overlay put up by mistake would show as 2.
    std::size_t overlays() const
    {
        std::size_t count = 0;
        for (const auto& view : window->subviews())
            count += view->tag() == BaseViewController::kBindDimTag ? 1 : 0;
        return count;
    }
};

TEST_F(QQSignInTest, TheAuthorisationAddressEncodesEveryValue)
{
    // An app id with an ampersand tests the encoding: left as it is, it would end the client_id
    // value and start a new parameter. It has to come out as 101%262, and the return address needs
    // its colons and slashes encoded too.
    testing_support::writeClientPackage({{"qqAuthRoot", "https://graph.example"},
                                         {"qqReturnRoot", "http://back.example:8080"},
                                         {"qqAppId", "101&2"}});
    EXPECT_EQ(UserLoginViewController::authorizeAddress(),
              "https://graph.example/oauth2.0/authorize?response_type=code&client_id=101%262"
              "&redirect_uri=http%3A%2F%2Fback.example%3A8080%2Fuser%2Flogin3&scope=get_user_info&display=mobile");
}

// Follows the whole route: the button opens the authorisation page, its link leads to the return
// page, and that page's script calls the client through the `jobclient` object, which triggers the
// account query.
TEST_F(QQSignInTest, ThePageAnswersThroughTheBridgeAndClosesAgain)
{
    service.onPath("/oauth2.0/authorize",
                   Reply::raw(R"(<html><body><a href="/user/login3?code=7">小明</a></body></html>)"));
    service.onPath("/user/login3", Reply::raw(R"(<html><head><script>
        function loginCallback() { jobclient.callbackOK("ABC%20", "%E5%BC%A0"); }
        </script></head><body>正在登录</body></html>)"));
    // Status -1 is neither the known (1) nor the unknown (0) answer, so the page stays open and
    // can be examined after the query.
    service.on("/join/isUsernameExist", Reply::success({{"status", -1}}));

    ASSERT_TRUE(ui::Driver::tap(*login->qqBtn()));
    ASSERT_TRUE(login->web());
    // The page starts at 64 and is 568 - 114 = 454 high, ending at 518, which leaves 50 points
    // free at the bottom.
    EXPECT_EQ(login->web()->frame(), gfx::Rect(0, 64, 320, 568 - 114));
    EXPECT_EQ(login->navigationItem().leftBarButtonItem()->title(), "返回");
    // The link can be tapped only once the page has loaded and its links have been collected.
    ASSERT_TRUE(testing_support::runUntil([&] { return !login->web()->links().empty(); }, 10));
    EXPECT_EQ(login->web()->request()->url, UserLoginViewController::authorizeAddress());

    ASSERT_TRUE(login->web()->tapLink("小明"));
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/join/isUsernameExist").size() == 1; }, 10));
    settle();
    EXPECT_EQ(service.requestsFor("/join/isUsernameExist")[0].parameter, (fnd::Value{{"userName", "ABC%20"}, {"type", "3"}}))
        << "the open id goes as the page sent it";
    // The two arguments are treated differently: the nickname is percent-decoded to 张 before it is
    // saved, while the open id above keeps its literal %20.
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("QQnickName"), "张");
    EXPECT_EQ(navigation->topViewController(), login) << "an unclear answer leaves the page";
    EXPECT_TRUE(login->web()->superview());

    // With the page open, the same button acts as a toggle: it removes the web view and puts the
    // usual left button back in place of the 返回 item.
    login->qqBtnClick();
    EXPECT_FALSE(login->web());
    EXPECT_EQ(login->navigationItem().leftBarButtonItem()->customView(), std::static_pointer_cast<ui::View>(login->leftBtn()));
}

TEST_F(QQSignInTest, CommandsCountOnlyWholeAndFromTheReturnHost)
{
    service.on("/join/isUsernameExist", Reply::success({{"status", -1}}));
    struct Row {
        std::string address;
        bool onReturnHost;
        // The total number of queries so far, not the number per row, since the request log isn't
        // cleared in the loop. That is why the one accepted command comes last.
        std::size_t asked;
    };
    // The first row has a valid command from the wrong host. The second comes from the right host,
    // but its name merely begins with callbackOK, so matching by prefix would accept it.
    const Row rows[] = {
        {"objc://callbackOK?openId=ABC%20&nickName=%E5%BC%A0", false, 0},
        {"objc://callbackOKAY?openId=ABC&nickName=x", true, 0},
        {"objc://callbackOK?openId=ABC%20&nickName=%E5%BC%A0", true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        pageAsksFor(row.address, row.onReturnHost);
        EXPECT_EQ(service.requestsFor("/join/isUsernameExist").size(), row.asked);
        // The command is caught before navigation, so the web view's current request must still be
        // that of the page that issued it.
        EXPECT_NE(login->web()->request()->url.rfind("objc:", 0), 0u) << "a command is never loaded";
    }

    pageAsksFor("objc://callbackError?error=%E9%94%99");
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 错"});
    // The first alert is answered so that the empty list below can be put down to the other host.
    answerAlert();
    pageAsksFor("objc://callbackError?error=%E9%94%99", false);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(QQSignInTest, AKnownAccountSignsInSetsTheBadgeAndReturns)
{
    struct Row {
        Reply views;
        Reply messages;
        // No value means that the badge is removed altogether, not that it shows a zero.
        std::optional<std::string> badge;
    };
    // The badge is the sum of both counters, whether they arrive as a number or as text: 3 and "2"
    // give "5". A sum of zero removes it, and a counter that fails is left out, so the last row
    // shows "2".
    const Row rows[] = {
        {Reply::success({{"changeCount", 3}}), Reply::success({{"sysMsgCount", "2"}}), "5"},
        {Reply::success({{"changeCount", 0}}), Reply::success({{"sysMsgCount", "0"}}), std::nullopt},
        {Reply::dropConnection(), Reply::success({{"sysMsgCount", "2"}}), "2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.badge.value_or("none"));
        // A successful sign-in takes the screen off the stack, so each row after the first needs a
        // new one, with its delegate set before it is pushed.
        if (navigation->topViewController() != login) {
            login = UserLoginViewController::create();
            login->setDelegate(opener);
            pushLogin();
        }
        // An old value of 9 makes sure the badge is really rewritten or removed and not just left
        // untouched.
        tabs->viewControllers()[UserLoginViewController::kMeTabIndex]->tabBarItem()->setBadgeValue("9");
        // Emptying the log for each row means the order check after the loop sees the requests of
        // the last row alone.
        service.clearRequests();
        knownAccount(row.views, row.messages);
        posted = 0;
        login->callbackOK("OPENID-1", "小明");
        settle();
        EXPECT_EQ(meBadge(), row.badge);
        EXPECT_EQ(navigation->topViewController(), opener);
        EXPECT_EQ(posted, 1);
        // The service sent numberType "1", yet "2" is stored: signing in through QQ replaces the
        // value from the record.
        EXPECT_EQ(storedUser()["numberType"], "2");
        EXPECT_EQ(storedUser()["userId"], "10001");
    }
    // Keeps the four counter requests in order of arrival and skips everything else. They are
    // expected one after the other in this fixed order, each exactly once.
    std::vector<std::string> counters;
    for (const auto& request : service.requests()) {
        for (const char* path : {"/job/applyChangeCount", "/personal/baseinfo/getVip", "/msg/msgCount", "/resume/unreadCount"})
            if (request.serviceMethod == path)
                counters.push_back(path);
    }
    EXPECT_EQ(counters, (std::vector<std::string>{"/job/applyChangeCount", "/personal/baseinfo/getVip", "/msg/msgCount",
                                                  "/resume/unreadCount"}));
}

TEST_F(QQSignInTest, AKnownAccountWithoutARecordIsAFailure)
{
    service.on("/join/isUsernameExist", Reply::success({{"status", 1}}));
    service.on("/join/getByQQ", Reply::success(fnd::Value::object()));
    // An older user is already stored, so taking its id in place of the absent one would show up
    // as a notification or a closed screen. The empty getByQQ answer must end in an error alert
    // instead.
    Common::setObjectToUserDefaultsWithKey({{"userId", "7"}}, UserDataManager::kUserDataKey);
    login->callbackOK("OPENID-1", "小明");
    settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].rfind("错误 / ", 0), 0u);
    EXPECT_EQ(navigation->topViewController(), login);
    EXPECT_EQ(posted, 0);
}

TEST_F(QQSignInTest, AnUnknownAccountLeavesOnlyThePlaceholderAndOneBindOverlay)
{
    service.on("/join/isUsernameExist", Reply::success({{"status", 0}}));
    // The earlier user has a name and a skin, so the exact comparison below proves that the
    // placeholder replaces the record and isn't merged into it: showName has to be gone.
    Common::setObjectToUserDefaultsWithKey({{"userId", "7"}, {"showName", "前一位"}, {"skin", "3"}},
                                           UserDataManager::kUserDataKey);
    login->callbackOK("OPENID-42", "小明");
    settle();

    EXPECT_EQ(storedUser(), (fnd::Value{{"userId", ""}, {"skin", ""}, {"background", "1.jpg"}}));
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("QQnickName"), "小明");
    // The sign-in screen closes and passes the open id and nickname to its opener, which needs
    // them for the binding. Nobody is signed in yet, hence no notification.
    EXPECT_EQ(opener->openid(), "OPENID-42");
    EXPECT_EQ(opener->nickname(), "小明");
    EXPECT_EQ(overlays(), 1u);
    EXPECT_EQ(navigation->topViewController(), opener);
    EXPECT_EQ(posted, 0);
}

TEST_F(QQSignInTest, AnUnclearAnswerLeavesTheScreenAsItIs)
{
    service.on("/join/isUsernameExist", Reply::envelope(5001, "系统繁忙"));
    login->callbackOK("OPENID-42", "小明");
    settle();

    // The nickname is saved even though the query failed, so saving it doesn't depend on the
    // answer. The placeholder, the overlay and the opener's open id do depend on it.
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("QQnickName"), "小明");
    EXPECT_TRUE(storedUser().is_null());
    EXPECT_EQ(opener->openid(), "");
    EXPECT_EQ(overlays(), 0u);
    EXPECT_EQ(navigation->topViewController(), login);
}

TEST_F(QQSignInTest, AnAnswerForAClosedScreenChangesNothing)
{
    // The delay of 300 ms lets the screen be popped and released first, and the 0.8 s wait below
    // outlasts it. Status 0 is used because on a live screen it would write the placeholder and
    // raise the overlay, the two things checked.
    service.on("/join/isUsernameExist", [](const loopback::ReceivedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return Reply::success({{"status", 0}});
    });
    login->callbackOK("OPENID-42", "小明");
    navigation->popViewController(false);
    login.reset();
    testing_support::runUntilQuiet(0.8);
    EXPECT_TRUE(storedUser().is_null());
    EXPECT_EQ(overlays(), 0u);
}

// Binding a QQ account to an existing one: the bind-or-register screen and the sign-in in
// bind mode above it.
class BindModeTest : public SignInFixture {
protected:
    void SetUp() override
    {
        SignInFixture::SetUp();
        // The same placeholder that an unknown QQ account leaves behind, so binding starts from
        // the state a user would really be in.
        Common::setObjectToUserDefaultsWithKey({{"userId", ""}, {"skin", ""}, {"background", "1.jpg"}},
                                               UserDataManager::kUserDataKey);
        bindPhone = BindPhoneViewController::create();
        bindPhone->setOpendID("OPENID-42");
        bindPhone->setNickName("小红");
        push(bindPhone);
        // The sign-in screen is reached through the bind screen's button and not created here, so
        // that its bind mode and open id are set by the code under test.
        ASSERT_TRUE(ui::Driver::tap(*ui::ViewQuery::findByText(*bindPhone->view(), "立即绑定")));
        testing_support::runUntilIdle();
        login = std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController());
        ASSERT_TRUE(login);
        fillIn("13800138000", "demo2015");
        service.on("/join/getBaseInfo", Reply::success({{"userId", "10001"}, {"numberType", "1"}}));
        service.on("/resume/unreadCount", Reply::success({{"changeCount", 1}}));
        // Replies for /join/bind and /user/login are left to each test, as they decide its
        // outcome; other requests not named here get an empty array.
        service.onAnyOther([](const loopback::ReceivedRequest&) { return Reply::success(fnd::Value::array()); });
    }

    std::shared_ptr<BindPhoneViewController> bindPhone;
};

TEST_F(BindModeTest, TheBindScreenOpensTheSignInInBindModeOrRegistration)
{
    EXPECT_EQ(login->isBindView(), 1);
    EXPECT_EQ(login->flag(), 2);
    EXPECT_EQ(login->openID(), "OPENID-42");
    EXPECT_FALSE(ui::ViewQuery::isVisibleOnScreen(*login->qqBtn()));

    // Returns to the bind screen so that its second button can be tried from the same starting
    // point.
    navigation->popViewController(false);
    ASSERT_TRUE(ui::Driver::tap(*ui::ViewQuery::findByText(*bindPhone->view(), "快速注册")));
    testing_support::runUntilQuiet(0.6);
    auto registration = std::dynamic_pointer_cast<RegisterViewController>(navigation->topViewController());
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->isQQLogin(), 1);
    EXPECT_EQ(registration->openID(), "OPENID-42");

    navigation->popViewController(false);
    // This is the screen's own way back, and it also removes the placeholder user. The direct pops
    // on the navigation controller above only take away the screen on top.
    bindPhone->PopViewController();
    EXPECT_TRUE(storedUser().is_null()) << "giving up the binding drops the placeholder";
}

// Binding comes before signing in. When it is refused, the chain has to stop there, so /user/login
// must never be asked.
TEST_F(BindModeTest, ARefusedBindingShowsTheServicesText)
{
    service.on("/join/bind", Reply::envelope(3002, "账号已绑定QQ"));
    login->loginEvent();
    settle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 账号已绑定QQ"});
    EXPECT_EQ(navigation->topViewController(), login);
    EXPECT_TRUE(service.requestsFor("/user/login").empty());
}

TEST_F(BindModeTest, AnAcceptedBindingSignsInAndTakesBothScreensOffAtOnce)
{
    service.on("/join/bind", Reply::success({{"status", 1}}));
    // The id arrives as a number here, while the stored record is expected to hold the text
    // "10001".
    service.on("/user/login", Reply::success({{"userId", 10001}, {"firstLogin", "0"}}));
    login->loginEvent();
    settle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 绑定成功!"});
    // Comparing the complete stack shows that the sign-in and the bind screen are both gone, not
    // just the one on top.
    EXPECT_EQ(navigation->viewControllers(), std::vector<std::shared_ptr<ui::ViewController>>{opener});
    EXPECT_EQ(storedUser()["userId"], "10001");
    EXPECT_EQ(posted, 1);
    // The badge comes from the unread count of 1 alone, as the other counters are answered with
    // empty arrays.
    EXPECT_EQ(meBadge(), "1");
    const auto bound = service.requestsFor("/join/bind");
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].parameter,
              (fnd::Value{{"userName", "13800138000"}, {"password", "demo2015"}, {"openId", "OPENID-42"}}));
}

TEST_F(BindModeTest, ABindingWhoseSignInFailsShowsBothAlerts)
{
    // Status 0 is reported as a successful binding just like the status 1 of the previous test, so
    // it's the successful reply that counts and not this field.
    service.on("/join/bind", Reply::success({{"status", 0}}));
    service.on("/user/login", Reply::envelope(3001, "X"));
    login->loginEvent();
    settle();
    // The binding is already done when the sign-in fails, so its message is kept and the error
    // follows it. The screen stays open for another try.
    EXPECT_EQ(alerts(), (std::vector<std::string>{"提示 / 绑定成功!", "错误 / X"}));
    EXPECT_EQ(navigation->topViewController(), login);
    EXPECT_EQ(posted, 0);
}

} // namespace

namespace {

class UpgradePageTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The service has to be running before the package is written, because its base address
        // goes into both roots.
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", service.baseURL()}});
        Common::setObjectToUserDefaultsWithKey({{"userId", "1001"}}, UserDataManager::kUserDataKey);
        service.onPath("/touch/teach/login", Reply::raw("<html><head><title>会员中心</title></head></html>"));
    }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
};

// Two requests come before the page: one for the upgrade address, one for a ticket for the stored
// user. The web view then opens the login page with both, and its title shows that loading has
// finished.
TEST_F(UpgradePageTest, EntersTheMembershipPageWithTheUsersTicket)
{
    service.on("/msg/memberUpgrade", Reply::success({{"meberUpgradeUrl", "http://m.example/touch/zt/jlhy/upgrade"}}));
    service.on("/inviteCode/getTicks", Reply::success({{"ticks", "TK-9"}}));
    auto upgrade = push(UpgradeViewController::create());
    ASSERT_TRUE(testing_support::runUntil([&] { return upgrade->web()->pageTitle() == "会员中心"; }, 10));
    const auto asked = service.requestsFor("/inviteCode/getTicks");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].parameter, (fnd::Value{{"userId", "1001"}}));
    // Only the path of the upgrade address is passed on, percent-encoded in `s`; the host
    // m.example is dropped. The app's version is appended as `iv`.
    EXPECT_EQ(upgrade->web()->request()->url, service.url("/touch/teach/login?ticks=TK-9&s=%2Ftouch%2Fzt%2Fjlhy%2Fupgrade&iv=")
        + Common::getAppVersion());
}

TEST_F(UpgradePageTest, ARefusedAddressAsksForNoTicket)
{
    service.on("/msg/memberUpgrade", Reply::envelope(3002, "暂不可用"));
    auto upgrade = push(UpgradeViewController::create());
    // The refused request must have arrived before the quiet wait, otherwise an empty ticket log
    // might just mean that nothing has happened yet.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/msg/memberUpgrade").size() == 1; }, 10));
    testing_support::runUntilQuiet(0.3);
    EXPECT_TRUE(service.requestsFor("/inviteCode/getTicks").empty());
    // Without an address nothing at all may be loaded, so the web view must not even hold a
    // request.
    EXPECT_FALSE(upgrade->web()->request().has_value());
}

} // namespace
