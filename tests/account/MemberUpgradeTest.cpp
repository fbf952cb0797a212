#include "account/UpgradeViewController.h"
#include "account/WhoSeeMeVC.h"
#include "campus/SelectUniversityViewController.h"
#include "company/BookEntViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "jobs/DeliverRecordViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/WebView.h"
#include "search/EntPicSearchViewController.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ServiceScreenFixture.h"
#include "tools/loopback/LoopbackService.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using loopback::Reply;

TEST(UpgradeAddress, EveryQueryValueIsPercentEncoded)
{
    struct Case {
        std::string url;
        std::string ticks;
        std::string expected;
    };
    // The ticket "A&ticks=B" has to come out as "A%26ticks%3DB"; left raw, it would add a second
    // `ticks` parameter. Non-ASCII text is encoded by its UTF-8 bytes, so 升 becomes "%E5%8D%87",
    // and a space becomes "%20", not "+".
    const std::vector<Case> cases{
        {"http://h/a/b?x=1", "T", "W/touch/teach/login?ticks=T&s=%2Fa%2Fb%3Fx%3D1&iv=42"},
        {"h", "T", "W/touch/teach/login?ticks=T&s=&iv=42"},
        {"http://h", "T", "W/touch/teach/login?ticks=T&s=&iv=42"},
        {"http://h/", "A&ticks=B", "W/touch/teach/login?ticks=A%26ticks%3DB&s=%2F&iv=42"},
        {"http://h/升级 页", "", "W/touch/teach/login?ticks=&s=%2F%E5%8D%87%E7%BA%A7%20%E9%A1%B5&iv=42"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(UpgradeViewController::loginAddress(row.url, row.ticks, "W", "42"), row.expected) << row.url;
}

TEST(UpgradeAddress, TheBridgeScriptIsThePagesOwnText)
{
    // The adjacent literals join into one string, so the long runs of spaces inside them are part
    // of the compared value. EXPECT_STREQ compares the characters; EXPECT_EQ on C strings would
    // compare pointers.
    EXPECT_STREQ(UpgradeViewController::kBridgeScript,
                 "var jobclient =                  {finish: function () {document.location = \"objc://back\";},"
                 "                          begincustom: function(){document.location = \"objc://begincustom\";},"
                 "whoseeme: function(){document.location = \"objc://whoseeme\";},deliverlist: function(){"
                 "document.location = \"objc://deliverlist\";},mycustomized: function(){document.location = "
                 "\"objc://mycustomized\";},jobsearch: function(){document.location = \"objc://jobsearch\";} };");
}

// The upgrade page pushed over a root screen, signed in as 1001; the loopback service is both
// the service root and the web root, and serves the membership page.
class MemberUpgradeTest : public ServiceScreenFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, before replies are registered on the service it provides.
        ServiceScreenFixture::SetUp();
        service.on("/msg/memberUpgrade", Reply::success({{"meberUpgradeUrl", "http://m.example/touch/up"}}));
        service.on("/inviteCode/getTicks", Reply::success({{"ticks", "T"}}));
        service.on("/who/watchResume", Reply::success({{"resumeVisiteds", fnd::Value::array()}}));
        service.onPath("/touch/teach/login", Reply::raw("<html><head><title>会员中心</title></head></html>"));
        service.onPath("/p/back", Reply::raw("<html><head><title>另一页</title></head></html>"));
    }

    // Pushes the page and waits until the membership page has loaded.
    void showPage()
    {
        showRoot(ui::ViewController::create());
        upgrade = push(UpgradeViewController::create());
        // The title marks the end of the whole chain: address, ticket, then page. A failed ASSERT
        // here returns from this helper but does not end the calling test.
        ASSERT_TRUE(testing_support::runUntil([&] { return upgrade->web()->pageTitle() == "会员中心"; }, 5));
        testing_support::runUntilIdle();
    }

    // Navigates the page to `address` as its own script would.
    void go(const std::string& address)
    {
        // The address is pasted into a single-quoted script string, so it must contain no single
        // quote or backslash.
        upgrade->web()->evaluateScript("document.location = '" + address + "';");
        // Some callers expect nothing to happen, so there is no condition to wait for; a quiet
        // spell gives a navigation time to show its effect.
        testing_support::runUntilQuiet(0.2);
        testing_support::runUntilIdle();
    }

    std::shared_ptr<UpgradeViewController> upgrade;
};

TEST_F(MemberUpgradeTest, PageCommandsPushTheirScreensWithTheTabBarHidden)
{
    // `isTarget` receives the top screen as its base type. Two rows also check state that the
    // command must set on the new screen, since the type alone would not show it.
    struct Case {
        const char* command;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> isTarget;
    };
    const std::vector<Case> cases{
        {"begincustom", [](const auto& top) { return std::dynamic_pointer_cast<BookEntViewController>(top) != nullptr; }},
        {"deliverlist",
         [](const auto& top) { return std::dynamic_pointer_cast<DeliverRecordViewController>(top) != nullptr; }},
        {"mycustomized",
         [](const auto& top) {
             auto talks = std::dynamic_pointer_cast<SelectUniversityViewController>(top);
             // A failed cast gives null, and the && stops before it is dereferenced.
             return talks && talks->isFromCustom();
         }},
        {"whoseeme", [](const auto& top) { return std::dynamic_pointer_cast<WhoSeeMeVC>(top) != nullptr; }},
        {"jobsearch",
         [](const auto& top) {
             auto search = std::dynamic_pointer_cast<EntPicSearchViewController>(top);
             return search && search->pushFlag() == 1;
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.command);
        // A new root and page for each row keep the screen pushed by the previous command out of
        // the stack.
        showPage();
        const auto page = upgrade->web()->request()->url;
        go(std::string("objc://") + row.command);
        auto top = navigation->topViewController();
        EXPECT_TRUE(row.isTarget(top));
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        // An unchanged request URL shows that the command was intercepted and not loaded as an
        // address.
        EXPECT_EQ(upgrade->web()->request()->url, page);
        if (std::string(row.command) == "jobsearch") {
            // The back button seen on a pushed screen comes from the navigation item of the screen
            // beneath it, so the empty title is looked for on the upgrade page.
            auto back = upgrade->navigationItem().backBarButtonItem();
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->title(), "");
        }
    }
}

TEST_F(MemberUpgradeTest, BackPopsThePage)
{
    showPage();
    go("objc://back");
    // The pop may take time, so it is polled. The wait's result is ignored because the next line
    // reports the actual count, where 1 is the root alone.
    testing_support::runUntil([&] { return navigation->viewControllers().size() == 1; }, 2);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(MemberUpgradeTest, OnlyWholeCommandsFromTheWebHostAct)
{
    showPage();
    const auto page = upgrade->web()->request()->url;
    for (const char* address : {"objc://xback", "objc://backup", "objc://whoseemenot", "objc://"}) {
        SCOPED_TRACE(address);
        go(address);
        EXPECT_EQ(navigation->topViewController(), upgrade);
        EXPECT_EQ(upgrade->web()->request()->url, page);
    }

    // A page of our host whose path merely ends in "back" loads.
    go(service.url("/p/back"));
    // The new title proves the load finished, so the unchanged top screen is not merely a check
    // made too early.
    ASSERT_TRUE(testing_support::runUntil([&] { return upgrade->web()->pageTitle() == "另一页"; }, 5));
    EXPECT_EQ(navigation->topViewController(), upgrade);

    // The same service reached by another host name is another origin: its commands do nothing.
    const auto foreign = "http://localhost:" + std::to_string(service.port()) + "/p/back";
    upgrade->web()->loadRequest(ui::URLRequest::withURL(foreign));
    // The title cannot be waited on here: the previous load already left the same one. The URL
    // alone may change before loading ends, so both conditions are needed.
    ASSERT_TRUE(testing_support::runUntil([&] { return upgrade->web()->request()->url == foreign && !upgrade->web()->isLoading(); }, 5));
    go("objc://whoseeme");
    go("objc://back");
    EXPECT_EQ(navigation->topViewController(), upgrade);
    EXPECT_EQ(upgrade->web()->request()->url, foreign);
    // `typeof` does not throw for an undeclared name, so this asks whether the bridge exists on
    // the foreign page. A script that gives no value counts as absent.
    EXPECT_FALSE(upgrade->web()->evaluateScript("typeof jobclient").value_or("") == "object");
}

TEST_F(MemberUpgradeTest, ThePagesBridgeOpensTheListAndComingBackAsksForANewTicket)
{
    showPage();
    EXPECT_EQ(upgrade->web()->evaluateScript("typeof jobclient.whoseeme"), "function");
    upgrade->web()->evaluateScript("jobclient.whoseeme();");
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return std::dynamic_pointer_cast<WhoSeeMeVC>(navigation->topViewController()) != nullptr; }, 5));
    navigation->popViewController(false);
    // The first request came from the push, the second from reappearing. The ticket follows the
    // upgrade address, so once it has been asked twice the address count below can be read without
    // waiting.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/inviteCode/getTicks").size() == 2; }, 5));
    EXPECT_EQ(service.requestsFor("/msg/memberUpgrade").size(), 2u);
}

TEST_F(MemberUpgradeTest, ATransportFailureShowsTheNetworkAlert)
{
    // Replaces the set-up's reply before the push. `showPage` is not used because it waits for a
    // title that never arrives when this request fails.
    service.on("/msg/memberUpgrade", Reply::dropConnection());
    showRoot(ui::ViewController::create());
    upgrade = push(UpgradeViewController::create());
    ASSERT_TRUE(testing_support::runUntil([] { return !ui::Application::shared().alerts().empty(); }, 5));
    const auto alert = ui::Application::shared().alerts().back();
    EXPECT_EQ(alert->title() + " / " + alert->message(), "提示 / 请检查网络连接！");
    // The ticket is asked for after the upgrade address has arrived, so a failure there must end
    // the chain.
    EXPECT_TRUE(service.requestsFor("/inviteCode/getTicks").empty());
    EXPECT_EQ(upgrade->web()->frame().y(), 64);
}

} // namespace
