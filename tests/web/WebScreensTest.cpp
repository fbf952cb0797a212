/*
 * Drives the web screens against loopback services inside the test process and checks what a
 * person would see: page titles, alerts, bar and buttons. The fixtures start a service, point the
 * client package at its address and register replies by path; each test then shows a page and
 * pumps the run loop until the expected title or alert appears. Signed-out pages should request
 * their address as set, while signed-in ones first ask for a ticket and enter through the login
 * address. Between the two groups, a table checks the pure address building without any screen.
 * The service's record of requests proves what was, or was not, asked.
 */
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "tests/support/ClientPackage.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/WebView.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"
#include "web/JobGuidVC.h"
#include "web/ShareWebViewController.h"

#include <atomic>

namespace {

// Stores no user data, so its pages load without a ticket; only the web root is pointed at the
// service.
class WebScreensTest : public ScreenFixture {
protected:
    // The service has to be started before its address is written to the package. A failed ASSERT
    // leaves only this function, so the replies below would then not be registered.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"webRoot", service.baseURL()}});
        service.onPath("/guide", loopback::Reply::raw("<html><head><title>求职指导页</title></head><body>指导</body></html>"));
        service.onPath("/article/7", loopback::Reply::raw("<html><head><title>文章七</title></head><body>七</body></html>"));
        // The pending command lives in a shared singleton and would otherwise carry over from one
        // test into the next guide page.
        UserDataManager::sharedUserDataManager()->setDicJobGuide(nullptr);
    }

    void TearDown() override
    {
        UserDataManager::sharedUserDataManager()->setDicJobGuide(nullptr);
        ScreenFixture::TearDown();
    }

    // Waits for both the end of loading and the title, up to the limit of 10, and returns false
    // when that runs out. Either condition alone could be met by the page shown before.
    static bool shows(const ShareWebViewController& page, const std::string& pageTitle)
    {
        return testing_support::runUntil([&] { return !page.web()->isLoading() && page.web()->pageTitle() == pageTitle; },
            10);
    }

    // The address is set before the guide becomes the root, because being shown is what starts the
    // load.
    std::shared_ptr<JobGuidVC> showGuide()
    {
        auto guide = JobGuidVC::create();
        guide->setUrl(service.url("/guide"));
        showRoot(guide);
        return guide;
    }

    // Outlives TearDown, as a fixture's members are destroyed only after it, so the service still
    // exists while the screens are taken down.
    loopback::LoopbackService service{"web-screens-key"};
};

// The flags are strings, "0" or "1". NavTitle has a default even on a plain page, yet title()
// stays empty until isShowNav is "1".
TEST_F(WebScreensTest, PageDefaultsAndItsTitleShowOnlyWithTheBar)
{
    auto plain = ShareWebViewController::create();
    EXPECT_EQ(plain->isCheckLogin(), "0");
    EXPECT_EQ(plain->isShowNav(), "0");
    EXPECT_EQ(plain->NavTitle(), "详情");
    EXPECT_EQ(plain->isPassPort(), "0");
    EXPECT_EQ(plain->isOrginURL(), "0");
    plain->setUrl(service.url("/guide"));
    push(plain);
    EXPECT_EQ(plain->title(), std::nullopt);

    auto titled = ShareWebViewController::create();
    titled->setIsShowNav("1");
    titled->setNavTitle("薪资查询");
    titled->setIsCheckLogin("1");
    titled->setUrl(service.url("/guide"));
    push(titled);
    EXPECT_EQ(titled->title(), "薪资查询");
    EXPECT_TRUE(showsText("薪资查询"));
    EXPECT_EQ(titled->isCheckLogin(), "1");
}

TEST_F(WebScreensTest, PageLoadsItsAddressAsSetWhenShown)
{
    auto page = ShareWebViewController::create();
    page->setUrl(service.url("/guide"));
    push(page);
    ASSERT_TRUE(shows(*page, "求职指导页"));
    // Signed out, the request carries the address unchanged, with no ticks or iv added, and
    // showReplyStr keeps it. A ticketed page leaves showReplyStr empty instead.
    EXPECT_EQ(page->web()->request()->url, service.url("/guide"));
    EXPECT_EQ(page->showReplyStr(), service.url("/guide"));
    EXPECT_TRUE(ui::ViewQuery::isVisibleOnScreen(*page->web()));
}

TEST_F(WebScreensTest, FailedLoadOffersBackAndReload)
{
    // The connection closes without a reply, so this is a transport failure and not an error page
    // that would load normally.
    service.onPath("/broken", loopback::Reply::dropConnection());
    auto page = ShareWebViewController::create();
    page->setUrl(service.url("/broken"));
    push(page);
    ASSERT_TRUE(testing_support::runUntil([] { return !ui::Application::shared().alerts().empty(); }, 10));
    const auto& alert = ui::Application::shared().alerts().front();
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "加载失败");

    ASSERT_TRUE(ui::Driver::pressAlertButton("返回"));
    // Gives the pop time to finish; the one controller then left is the root beneath the page.
    testing_support::advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(WebScreensTest, ReloadAfterAFailedLoadLoadsTheAddressAgain)
{
    // Atomic because the reply handler may count on another thread than the one that reads the
    // total here.
    std::atomic<int> served = 0;
    // The first request makes served 1 and is dropped; the second makes it 2 and gets the page.
    // The exact count below also rules out a silent extra load.
    service.onPath("/flaky", [&](const loopback::ReceivedRequest&) {
        return ++served == 1 ? loopback::Reply::dropConnection()
                             : loopback::Reply::raw("<html><head><title>恢复</title></head></html>");
    });
    auto page = ShareWebViewController::create();
    page->setUrl(service.url("/flaky"));
    push(page);
    ASSERT_TRUE(testing_support::runUntil([] { return !ui::Application::shared().alerts().empty(); }, 10));
    ASSERT_TRUE(ui::Driver::pressAlertButton("重新加载"));
    ASSERT_TRUE(shows(*page, "恢复"));
    EXPECT_EQ(served, 2);
    EXPECT_EQ(page->web()->request()->url, service.url("/flaky"));
    EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(WebScreensTest, SignedOutPageLoadsItsAddressOnEveryAppearance)
{
    // Counts by path, each comparison adding 0 or 1, so the article request made in between does
    // not disturb the totals.
    const auto guideLoads = [&] {
        std::size_t count = 0;
        for (const auto& request : service.requests())
            count += request.path == "/guide";
        return count;
    };
    auto page = ShareWebViewController::create();
    page->setUrl(service.url("/guide"));
    push(page);
    ASSERT_TRUE(shows(*page, "求职指导页"));
    ASSERT_EQ(guideLoads(), 1u);
    // Moves the same web view to another page first. Without this the guide's title would still be
    // there after the return, and waiting for it would prove nothing.
    page->web()->loadRequest(ui::URLRequest::withURL(service.url("/article/7")));
    ASSERT_TRUE(shows(*page, "文章七"));

    // Covering the page and popping without animation gives it a second appearance, which must
    // load the set address again: the count goes from 1 to 2.
    push(ui::ViewController::create());
    navigation->popViewController(false);
    ASSERT_TRUE(shows(*page, "求职指导页"));
    EXPECT_EQ(guideLoads(), 2u);
}

// The command is stored before the guide exists. Its part before "?param=" names the action and
// the rest is the address, so the guide must end on the article, take that address as its own url
// and leave the store null, with nothing to open a second time.
TEST_F(WebScreensTest, GuidePageOpensAPendingArticleAfterItsNextLoadAndOnlyOnce)
{
    UserDataManager::sharedUserDataManager()->setDicJobGuide({{"param", "article?param=" + service.url("/article/7")}});
    auto guide = showGuide();
    EXPECT_EQ(guide->title(), "求职指导");
    ASSERT_TRUE(shows(*guide, "文章七"));
    EXPECT_EQ(guide->url(), service.url("/article/7"));
    EXPECT_TRUE(UserDataManager::sharedUserDataManager()->dicJobGuide().is_null());
}

TEST_F(WebScreensTest, GuidePageIgnoresOtherCommandsButStillClearsThem)
{
    // One case for each way to be ignored: the right word without a marker, other words with a
    // marker, and an empty command.
    const std::string others[] = {"article", "videospeech?param=" + service.url("/article/7"),
        "jobdetail?param=5", ""};
    for (const auto& param : others) {
        SCOPED_TRACE(param);
        UserDataManager::sharedUserDataManager()->setDicJobGuide({{"param", param}});
        auto guide = showGuide();
        ASSERT_TRUE(shows(*guide, "求职指导页"));
        // An article is opened on a later turn of the main queue, so the queue is drained before
        // checking that nothing opened; otherwise a late opening would go unnoticed.
        testing_support::runUntilIdle();
        EXPECT_EQ(guide->url(), service.url("/guide"));
        EXPECT_EQ(guide->web()->pageTitle(), "求职指导页");
        EXPECT_TRUE(UserDataManager::sharedUserDataManager()->dicJobGuide().is_null());
    }
}

TEST_F(WebScreensTest, GuidePageTakesEverythingAfterTheFirstMarkerAsTheAddress)
{
    auto guide = showGuide();
    ASSERT_TRUE(shows(*guide, "求职指导页"));
    // The marker occurs twice. Cutting at the first leaves the article address with its own
    // "?param=1"; cutting at the last would leave just "1".
    guide->receivedSchemaURLOpenNSNotification({{"param", "article?param=" + service.url("/article/7") + "?param=1"}});
    EXPECT_EQ(guide->url(), service.url("/guide")) << "opened on a later turn of the main queue";
    ASSERT_TRUE(shows(*guide, "文章七"));
    EXPECT_EQ(guide->url(), service.url("/article/7?param=1"));
}

// The tab has no bar: a page of another site followed from the guide shows a way back to the
// guide's own page, and our own pages keep theirs.
TEST_F(WebScreensTest, GuidePageLeadsBackFromAPageOfAnotherSite)
{
    loopback::LoopbackService other{"other-site-key"};
    ASSERT_TRUE(other.start());
    // Another host name for the same machine: another origin than the web root.
    const std::string foreign = "http://localhost:" + std::to_string(other.port()) + "/outside";
    other.onPath("/outside", loopback::Reply::raw("<html><head><title>外站</title></head><body>外面</body></html>"));
    // Replaces the reply registered in SetUp, since the link needs the other service's port, known
    // only once that has started. It must be in place before the guide is shown.
    service.onPath("/guide", loopback::Reply::raw("<html><head><title>求职指导页</title></head><body>"
                                                  "<a href=\"" + foreign + "\">外站链接</a></body></html>"));
    auto guide = showGuide();
    ASSERT_TRUE(shows(*guide, "求职指导页"));
    ASSERT_TRUE(guide->pageBackButton());
    EXPECT_TRUE(guide->pageBackButton()->isHidden()) << "our own first page has nothing to go back to";

    ASSERT_TRUE(guide->web()->tapLink("外站链接"));
    ASSERT_TRUE(shows(*guide, "外站"));
    EXPECT_FALSE(guide->pageBackButton()->isHidden());
    // isHidden reads only the button's own flag; this also requires that it can really be seen on
    // the screen.
    EXPECT_TRUE(ui::ViewQuery::isVisibleOnScreen(*guide->pageBackButton()));
    testing_support::keepPicture(ui::Screen::main().snapshot(), "guide-another-site.png");

    // A real tap, so the button must be reachable as well as shown. It leads to the guide's set
    // address, after which the button hides again.
    ASSERT_TRUE(ui::Driver::tap(*guide->pageBackButton()));
    ASSERT_TRUE(shows(*guide, "求职指导页"));
    EXPECT_EQ(guide->web()->request()->url, service.url("/guide"));
    EXPECT_TRUE(guide->pageBackButton()->isHidden());
}

} // namespace

namespace {

// For an address on the web root's origin, passPort "1" appends ticks and iv to the address
// itself. Otherwise orginURL "1" appends iv alone, and with neither the address becomes the login
// page, with the original path and query percent-encoded in s. Only the exact "1" counts, so "yes"
// acts like "0".
TEST(TicketedAddressTest, BuildsTheSignedInFormOfTheAddress)
{
    const std::string web = "http://w.example";
    // Only ticks has a default, so a row names a fifth value just when the ticket matters. "A&B"
    // must come out as A%26B, or its "&" would start a new parameter.
    const struct {
        std::string url, passPort, orginURL, expected, ticks = "T1";
    } cases[] = {
        {web + "/touch/zt/zdlm/", "0", "0", web + "/touch/teach/login?ticks=T1&s=%2Ftouch%2Fzt%2Fzdlm%2F&iv=320"},
        {web + "/touch/zt/jlhy/upgrade?type=1", "0", "0",
            web + "/touch/teach/login?ticks=T1&s=%2Ftouch%2Fzt%2Fjlhy%2Fupgrade%3Ftype%3D1&iv=320"},
        {"http://w.example", "0", "0", web + "/touch/teach/login?ticks=T1&s=&iv=320"},
        {web + "/a?x=1", "1", "0", web + "/a?x=1&ticks=T1&iv=320"},
        {web + "/x?b=1", "1", "0", web + "/x?b=1&ticks=A%26B&iv=320", "A&B"},
        {web + "/a", "1", "1", web + "/a?ticks=T1&iv=320"},
        // a ticket never ends the query early
        {web + "/a", "1", "0", web + "/a?ticks=A%26B&iv=320", "A&B"},
        {web + "/r", "0", "0", web + "/touch/teach/login?ticks=A%26B&s=%2Fr&iv=320", "A&B"},
        {web + "/a", "0", "1", web + "/a?iv=320"},
        {web + "/a?x=1", "0", "1", web + "/a?x=1&iv=320"},
        {web + "/a", "yes", "0", web + "/touch/teach/login?ticks=T1&s=%2Fa&iv=320"},
        // a page of another origin opens as it is, whatever its flags
        {"http://w.example:8081/a", "1", "0", "http://w.example:8081/a"},
        {"https://w.example/a", "1", "0", "https://w.example/a"},
        {"http://w.example:8081/a", "0", "0", "http://w.example:8081/a"},
        {"https://w.example/a?x=1", "0", "0", "https://w.example/a?x=1"},
        {"http://other.example/touch/zt/zdlm/", "0", "0", "http://other.example/touch/zt/zdlm/"},
        {"http://other.example/a", "0", "1", "http://other.example/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Scheme, host and port must all match the web root; the rows that differ in one of them
        // expect the address back untouched. "320" becomes the iv value.
        EXPECT_EQ(ShareWebViewController::ticketedAddress(c.url, c.ticks, c.passPort, c.orginURL, web, "320"), c.expected);
    }
}

// Stored user data makes the client signed in. Service root and web root are the same loopback
// service, so ticket requests and page loads land in one record.
class SignedInWebPageTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", service.baseURL()}});
        // The two titles tell the routes apart: this one appears only when the page entered
        // through the login address, the other when the address was loaded directly.
        service.onPath("/touch/teach/login", loopback::Reply::raw("<html><head><title>已登录</title></head></html>"));
        service.onPath("/touch/zt/zdlm/", loopback::Reply::raw("<html><head><title>未登录</title></head></html>"));
        Common::setObjectToUserDefaultsWithKey({{"userId", "1001"}, {"skin", "1"}}, UserDataManager::kUserDataKey);
    }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
};

TEST_F(SignedInWebPageTest, EntersTheSiteWithTheTicketOnceAndNotOnLaterAppearances)
{
    service.on("/inviteCode/getTicks", loopback::Reply::success({{"ticks", "TK-77"}}));
    auto page = ShareWebViewController::create();
    page->setUrl(service.url("/touch/zt/zdlm/"));
    push(page);
    ASSERT_TRUE(testing_support::runUntil([&] { return page->web()->pageTitle() == "已登录"; }, 10));
    const auto asked = service.requestsFor("/inviteCode/getTicks");
    ASSERT_EQ(asked.size(), 1u);
    // Only userId is sent, although the stored user data also holds skin.
    EXPECT_EQ(asked[0].parameter, (fnd::Value{{"userId", "1001"}}));
    EXPECT_EQ(page->isLogined(), 1);
    // Here iv is the client's version, and s is the page's path with its slashes encoded as %2F.
    EXPECT_EQ(page->web()->request()->url,
        service.url("/touch/teach/login?ticks=TK-77&s=%2Ftouch%2Fzt%2Fzdlm%2F&iv=") + Common::getAppVersion());

    // Covered by another screen and shown again: nothing new is asked or loaded.
    const auto before = service.requestCount();
    push(ui::ViewController::create());
    navigation->popViewController(false);
    // Allows a late request to arrive before the count is compared; checking at once could pass
    // too early.
    testing_support::runUntilQuiet(0.3);
    EXPECT_EQ(service.requestCount(), before);
    EXPECT_EQ(page->web()->pageTitle(), "已登录");
}

TEST_F(SignedInWebPageTest, AnotherSitesAddressLoadsAtOnceWithNoTicketAsked)
{
    loopback::LoopbackService elsewhere{testing_support::kTestCipherKey};
    ASSERT_TRUE(elsewhere.start());
    elsewhere.onPath("/news", loopback::Reply::raw("<html><head><title>别站</title></head></html>"));
    // Asking for a ticket would fail and raise an alert, so a mistaken request shows up on the
    // screen as well as in the record.
    service.on("/inviteCode/getTicks", loopback::Reply::dropConnection());
    for (const char* passPort : {"0", "1"}) {
        SCOPED_TRACE(passPort);
        auto page = ShareWebViewController::create();
        page->setUrl(elsewhere.url("/news"));
        page->setIsPassPort(passPort);
        push(page);
        ASSERT_TRUE(testing_support::runUntil([&] { return page->web()->pageTitle() == "别站"; }, 10));
        EXPECT_EQ(page->web()->request()->url, elsewhere.url("/news"));
        EXPECT_TRUE(ui::Application::shared().alerts().empty());
        // Returns to the root so that the second round, with the other passPort value, starts from
        // the same stack.
        navigation->popViewController(false);
    }
    EXPECT_TRUE(service.requestsFor("/inviteCode/getTicks").empty());
}

TEST_F(SignedInWebPageTest, ARefusedTicketLoadsNothingAndIsAskedAgainNextTime)
{
    service.on("/inviteCode/getTicks", loopback::Reply::envelope(2001, "失败"));
    // Requires exactly one alert, so failures piling up on each other would not pass.
    const auto failureShown = [] {
        return testing_support::runUntil([] { return ui::Application::shared().alerts().size() == 1; }, 10)
            && ui::Application::shared().alerts().front()->message() == "加载失败";
    };
    auto page = ShareWebViewController::create();
    page->setUrl(service.url("/touch/zt/zdlm/"));
    push(page);
    ASSERT_TRUE(failureShown());
    EXPECT_TRUE(testing_support::runUntil([&] { return !page->HUD()->isShowing(); }, 5));
    EXPECT_EQ(page->isLogined(), 0);
    // The web view was never given a request: a refused ticket does not fall back to the plain
    // address.
    EXPECT_FALSE(page->web()->request().has_value());

    ASSERT_TRUE(ui::Driver::pressAlertButton("重新加载"));
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/inviteCode/getTicks").size() == 2; }, 10));
    ASSERT_TRUE(failureShown());
    ASSERT_TRUE(ui::Driver::pressAlertButton("返回"));
    // The same page object is pushed again below, so it must first have left the navigation stack
    // and its web view the view tree; only then is the push a new appearance.
    ASSERT_TRUE(testing_support::runUntil([&] { return page->navigationController() == nullptr && !page->web()->superview(); }, 5));

    // Shown again: asked again.
    push(page);
    // isLogined stayed 0 after the refusals, so this appearance asks a third time.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/inviteCode/getTicks").size() == 3; }, 10));
}

TEST_F(SignedInWebPageTest, AnUnreachableTicketServiceShowsTheLoadFailure)
{
    // Only the service root moves, to a port where nothing is expected to answer. The web root
    // stays, so the page still belongs to the site and needs a ticket.
    testing_support::writeClientPackage({{"serviceRoot", "http://127.0.0.1:1"}, {"webRoot", service.baseURL()}});
    auto page = ShareWebViewController::create();
    page->setUrl(service.url("/touch/zt/zdlm/"));
    push(page);
    ASSERT_TRUE(testing_support::runUntil([] { return !ui::Application::shared().alerts().empty(); }, 10));
    EXPECT_EQ(ui::Application::shared().alerts().front()->message(), "加载失败");
    EXPECT_FALSE(page->web()->request().has_value());
}

TEST_F(SignedInWebPageTest, ReloadingATicketedPageAsksAFreshTicket)
{
    service.on("/inviteCode/getTicks", loopback::Reply::success({{"ticks", "TK-1"}}));
    // The ticket is granted but the login page fails, so the alert here comes from the page load
    // and not from the ticket request.
    service.onPath("/touch/teach/login", loopback::Reply::dropConnection());
    auto page = ShareWebViewController::create();
    page->setUrl(service.url("/touch/zt/zdlm/"));
    push(page);
    ASSERT_TRUE(testing_support::runUntil([] { return !ui::Application::shared().alerts().empty(); }, 10));
    EXPECT_EQ(page->showReplyStr(), "") << "a ticketed address is never kept";
    ASSERT_TRUE(ui::Driver::pressAlertButton("重新加载"));
    // A second ticket request shows that reloading starts over from the ticket and does not repeat
    // the address that failed.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/inviteCode/getTicks").size() == 2; }, 10));
}

} // namespace
