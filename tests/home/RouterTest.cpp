#include "home/AppLinkRouter.h"
#include "home/OutsideAddress.h"
#include "tests/home/RouterAppTest.h"

#include "account/UserLoginViewController.h"
#include "assessment/JobExamViewController.h"
#include "campus/CareerTalkDetailViewController.h"
#include "campus/CareerTalkViewController.h"
#include "campus/JobTypeViewController.h"
#include "community/ActivityViewController.h"
#include "community/ArticleDetailViewController.h"
#include "community/JobForumViewController.h"
#include "company/EntDetailViewController.h"
#include "company/EntJobListViewController.h"
#include "core/BaseViewController.h"
#include "core/Common.h"
#include "jobs/PartTimeViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "search/AdvancedJobsViewController.h"
#include "search/AroundJobViewController.h"
#include "search/EntPicSearchViewController.h"
#include "search/JobRecommendedViewController.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"
#include "web/ShareWebViewController.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using home_testing::kWebRoot;
using home_testing::heldPageViews;

// The routing screen at the root of tab 0 of a four-tab frame in a window.
class RouterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // animated pushes finish only when their time has passed on the virtual clock
        ui::AnimationTiming::setWatchesClock(true);
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", kWebRoot}});
        for (int i = 0; i < 4; ++i)
            navigations.push_back(ui::NavigationController::create(i == 0 ? home : ui::ViewController::create()));
        frame->setViewControllers({navigations.begin(), navigations.end()});
        window->makeKeyAndVisible();
        ui::ViewController::setRootViewController(*window, frame);
        testing_support::runUntilIdle();
    }

    void TearDown() override { ui::AnimationTiming::reset(); }

    static void signIn(const std::string& userId)
    {
        Common::setObjectToUserDefaultsWithKey({{"userId", userId}}, "UserData");
    }

    // Routes and settles the main loop without moving the clock: an animated push has not
    // finished yet, one without animation has.
    std::shared_ptr<ui::ViewController> routed(const std::string& link)
    {
        AppLinkRouter::route(link, home, AppLinkRouter::Origin::Home);
        testing_support::runUntilIdle();
        return navigations[0]->topViewController();
    }

    static void settle()
    {
        testing_support::advance(ui::NavigationController::transitionDuration);
        testing_support::runUntilIdle();
    }

    void backHome()
    {
        navigations[0]->popToRootViewController(false);
        settle();
    }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<ui::TabBarController> frame = ui::TabBarController::create();
    std::shared_ptr<BaseViewController> home = BaseViewController::create();
    std::vector<std::shared_ptr<ui::NavigationController>> navigations;
};

// Tabs are switched through the application delegate's frame: the launched application.
class RouterTabTest : public home_testing::LaunchedApp { };

template <typename Screen>
std::shared_ptr<Screen> as(const std::shared_ptr<ui::ViewController>& screen)
{
    return std::dynamic_pointer_cast<Screen>(screen);
}

TEST_F(RouterTest, KeywordsOpenTheirScreensWithTheirArgumentsAnimatedWithoutTheBottomBar)
{
    Common::setObjectToUserDefaultsWithKey("106.500000", "LOCATION_Longitude");
    Common::setObjectToUserDefaultsWithKey("29.600000", "LOCATION_Latitude");
    signIn("42");
    struct Case {
        std::string link;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> opened;
    };
    const Case cases[] = {
        {"wenzhangxiangqing|315", [](auto s) { auto a = as<ArticleDetailViewController>(s); return a && a->flag() == 1 && a->articleID() == "315"; }},
        {"sousuozhiwei|", [](auto s) { auto e = as<EntPicSearchViewController>(s); return e && e->pushFlag() && !e->isInternShip() && e->strKey().empty(); }},
        {"xuanjianghui|", [](auto s) { return as<CareerTalkViewController>(s) != nullptr; }},
        {"vantorelhui|", [](auto s) { auto j = as<JobTypeViewController>(s); return j && j->typeID() == 3 && j->flag() == 0; }},
        {"zhaoshixi|", [](auto s) { auto e = as<EntPicSearchViewController>(s); return e && e->isInternShip() && !e->pushFlag(); }},
        {"zhaojianzhi|", [](auto s) { auto e = as<EntPicSearchViewController>(s); return e && e->isParttime() && !e->pushFlag(); }},
        {"zhiweixiangqing|2|12345", [](auto s) { auto p = as<PartTimeViewController>(s); return p && p->typeID() == 2 && p->JobID() == "12345"; }},
        {"zhiweixiangqing|x|1", [](auto s) { auto p = as<PartTimeViewController>(s); return p && p->typeID() == 0 && p->JobID() == "1"; }},
        {"zhiweixiangqing|||", [](auto s) { auto p = as<PartTimeViewController>(s); return p && p->typeID() == 0 && p->JobID().empty(); }},
        {"xuanjianghuixiangqing|宣讲会|88", [](auto s) {
             auto d = as<CareerTalkDetailViewController>(s);
             return d && d->careerTalk().careerTalkId() == "88" && d->careerTalk().careerTalkName() == "宣讲会"
                 && !d->careerTalk().startTime();
         }},
        {"gaoxinzhiwei|", [](auto s) { return as<AdvancedJobsViewController>(s) != nullptr; }},
        {"fujingongzuo|", [](auto s) { auto a = as<AroundJobViewController>(s); return a && a->geoCoord() == "106.500000,29.600000"; }},
        {"zhiweidingzhi|", [](auto s) { auto r = as<JobRecommendedViewController>(s); return r && r->userId() == "42"; }},
        {"qiyexiangqing|重庆某公司|77", [](auto s) { auto e = as<EntDetailViewController>(s); return e && e->entID() == "77" && e->entName() == "重庆某公司"; }},
        {"huodongzhuanqu|", [](auto s) { return as<ActivityViewController>(s) != nullptr; }},
        {"zhiweijiangtang|", [](auto s) { return as<JobForumViewController>(s) != nullptr; }},
        {"zhiweiceping|", [](auto s) { return as<JobExamViewController>(s) != nullptr; }},
        {"wenzhangliebiao|3", [](auto s) { auto l = as<EntJobListViewController>(s); return l && l->type() == 3; }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.link);
        backHome();
        auto top = routed(row.link);
        ASSERT_NE(top, home);
        EXPECT_TRUE(row.opened(top));
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        EXPECT_FALSE(top->hasAppeared()); // still moving in: animated
        EXPECT_EQ(frame->selectedIndex(), 0);
        settle();
    }
}

TEST_F(RouterTest, SearchKeywordsBlankTheRoutingScreensBackTitle)
{
    EXPECT_EQ(home->navigationItem().backBarButtonItem(), nullptr);
    routed("zhaojianzhi|");
    ASSERT_NE(home->navigationItem().backBarButtonItem(), nullptr);
    EXPECT_EQ(home->navigationItem().backBarButtonItem()->title(), std::optional<std::string>(""));
}

TEST_F(RouterTabTest, TabKeywordsSelectTheApplicationFramesTabAndPushNothing)
{
    for (auto [link, tab] : {std::pair{"wo", 0}, {"zhishuo|", 1}, {"faxian|", 2}, {"wo|", 3}}) {
        SCOPED_TRACE(link);
        frame->setSelectedIndex(0);
        AppLinkRouter::route(link, home, AppLinkRouter::Origin::Home);
        testing_support::runUntilIdle();
        EXPECT_EQ(navigations[0]->topViewController(), home);
        EXPECT_EQ(frame->selectedIndex(), tab);
    }
}

TEST_F(RouterTest, MalformedLinksOpenNothing)
{
    for (const char* link : {"wo", "huodongzhuanqu", "", "zhiweixiangqing|2", "xuanjianghuixiangqing|标题",
                             "qiyexiangqing|公司"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(routed(link), home);
    }
}

TEST_F(RouterTest, ZhiweidingzhiSignedOutPushesSignInAnimatedKeepingTheTabBar)
{
    for (bool provisional : {false, true}) {
        SCOPED_TRACE(provisional ? "provisional QQ record" : "signed out");
        if (provisional)
            signIn("");
        backHome();
        auto login = as<UserLoginViewController>(routed("zhiweidingzhi|"));
        ASSERT_NE(login, nullptr);
        EXPECT_FALSE(login->hidesBottomBarWhenPushed());
        EXPECT_FALSE(login->hasAppeared());
        EXPECT_EQ(login->delegate(), home);
        settle();
    }
}

TEST_F(RouterTest, WebLinksOpenThePageWithTheirFlagsOrSignInFirst)
{
    const std::string page = std::string(kWebRoot) + "/act/2015.html|1|1|春季招聘|1|0";

    auto login = as<UserLoginViewController>(routed(page));
    ASSERT_NE(login, nullptr) << "signed out: only the sign-in screen";
    EXPECT_TRUE(login->hidesBottomBarWhenPushed());
    EXPECT_TRUE(login->hasAppeared()) << "pushed without animation";
    EXPECT_EQ(login->delegate(), home);
    EXPECT_EQ(navigations[0]->viewControllers().size(), 2u);

    backHome();
    signIn("42");
    auto web = as<ShareWebViewController>(routed(page));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url(), std::string(kWebRoot) + "/act/2015.html");
    EXPECT_EQ(web->isCheckLogin(), "1");
    EXPECT_EQ(web->isShowNav(), "1");
    EXPECT_EQ(web->NavTitle(), "春季招聘");
    EXPECT_EQ(web->isPassPort(), "1");
    EXPECT_EQ(web->isOrginURL(), "0");
    EXPECT_TRUE(web->hidesBottomBarWhenPushed());
    EXPECT_FALSE(web->hasAppeared());
    EXPECT_EQ(heldPageViews("147"), 2u) << "each routed web link logs the home page view";
}

TEST_F(RouterTest, WebLinksShortOfTheirSixFieldsOpenNothing)
{
    signIn("42");
    // Such a page would lie over the bar with no address and no way back.
    for (const char* link : {"https://m.corvana.example/a|1|1|标题|1", "https://m.corvana.example/a|0", "Zhishuo|", "|"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(routed(link), home);
    }
}

TEST_F(RouterTest, AnEmptyUserIdIsSignedOutForWebLinksToo)
{
    signIn("");
    auto login = as<UserLoginViewController>(routed(std::string(kWebRoot) + "/act/member.html|1|0|0|1|0"));
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->hasAppeared()) << "pushed without animation";
    EXPECT_EQ(navigations[0]->viewControllers().size(), 2u) << "no page under the sign-in";
}

TEST_F(RouterTest, TheJobTalkPagesPicturesNeverOpenTheActivityZone)
{
    AppLinkRouter::route("huodongzhuanqu|", home, AppLinkRouter::Origin::JobTalk);
    testing_support::runUntilIdle();
    EXPECT_EQ(navigations[0]->topViewController(), home);
    // every other keyword and the web fallback as elsewhere, without the home's page view
    signIn("42");
    AppLinkRouter::route("zhiweixiangqing|2|12345", home, AppLinkRouter::Origin::JobTalk);
    testing_support::runUntilIdle();
    auto posting = as<PartTimeViewController>(navigations[0]->topViewController());
    ASSERT_NE(posting, nullptr);
    EXPECT_EQ(posting->typeID(), 2);
    EXPECT_EQ(posting->JobID(), "12345");
    backHome();
    AppLinkRouter::route(std::string(kWebRoot) + "/act/spring.html|0|1|春季招聘|0|0", home, AppLinkRouter::Origin::JobTalk);
    testing_support::runUntilIdle();
    EXPECT_NE(as<ShareWebViewController>(navigations[0]->topViewController()), nullptr);
    EXPECT_EQ(heldPageViews("147"), 0u);
}

TEST_F(RouterTest, OnlyWebAddressesOpenAndOnlyTheWebHostGetsTheTicket)
{
    signIn("42");
    struct Case {
        std::string address;
        bool opens;
        const char* passPort;
    };
    const Case cases[] = {
        {"javascript:alert(document.cookie)", false, ""},
        {"file:///etc/passwd", false, ""},
        {"tovanapp://jobdetail?param=1", false, ""},
        {"Huodongzhuanqu", false, ""}, // a keyword in the wrong case is an address, and not a web one
        {"https://m.corvana.example/news", true, "1"},             // same origin
        {"HTTPS://M.Corvana.Example:443/job?id=1", true, "1"},     // upper case, default port
        {"https://m.corvana.example:/job", true, "1"},              // empty port: the default
        {"https://m.corvana.example:8443/job", true, "0"},          // other port
        {"http://m.corvana.example/news", true, "0"},               // other scheme
        {"http://m.corvana.example:443/news", true, "0"},           // other scheme on our port
        {"https://evil.example/steal", true, "0"},                  // other host
        {"https://m.corvana.example.evil.example/", true, "0"},
        {"https://m.corvana.example@evil.example/", true, "0"},    // user-info tricks
        {"https://user:pw@m.corvana.example/", true, "0"},
        {"https://evil.example\\@m.corvana.example/", true, "0"},
        {"https://m.corvana.example:443@evil.example/", true, "0"},
        {"https://m.corvana.example:99999/", true, "0"},            // no such port
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.address);
        backHome();
        auto top = routed(row.address + "|0|1|标题|1|0");
        if (!row.opens) {
            EXPECT_EQ(top, home);
            continue;
        }
        auto web = as<ShareWebViewController>(top);
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->url(), row.address);
        EXPECT_EQ(web->isPassPort(), row.passPort);
        // the same decision where the page would carry the ticket, whatever flag reached it
        const bool onWebHost = std::string(row.passPort) == "1";
        EXPECT_EQ(OutsideAddress::isOnWebHost(row.address), onWebHost);
        const auto ticketed = ShareWebViewController::ticketedAddress(row.address, "T1", "1", "0", kWebRoot, "320");
        EXPECT_EQ(ticketed.find("ticks=T1") != std::string::npos, onWebHost) << ticketed;
        settle();
    }
}

TEST_F(RouterTabTest, EveryBannerTapSendsBehaviour147AndRoutesItsLink)
{
    const fnd::Value banners = fnd::Value::array({{{"img", "a.png"}, {"title", "一"}, {"iosLink", "faxian|"}},
                                                  {{"img", "b.png"}, {"title", "二"}},
                                                  {{"img", "c.png"}, {"title", "三"}, {"iosLink", "wo"}}});
    service.on("/behavior/record", loopback::Reply::success());
    for (int tag : {1000, 1001, 1002, 1003, 999})
        AppLinkRouter::routeBannerTap(banners, tag, home);
    EXPECT_EQ(frame->selectedIndex(), 2);
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/behavior/record").size() == 5; }));
    for (const auto& sent : service.requestsFor("/behavior/record")) {
        ASSERT_TRUE(sent.parameter);
        EXPECT_EQ(fnd::stringValue((*sent.parameter)["logs"]["type"]), "147");
    }
    EXPECT_EQ(heldPageViews("147"), 0u) << "no web page was opened";
}

TEST(OutsideAddressTest, FieldsAreSplitAtEveryBarWithEmptyFieldsCounting)
{
    EXPECT_EQ(AppLinkRouter::splitFields("wo|"), (std::vector<std::string>{"wo", ""}));
    EXPECT_EQ(AppLinkRouter::splitFields("|a||b"), (std::vector<std::string>{"", "a", "", "b"}));
    EXPECT_EQ(AppLinkRouter::splitFields("wo"), (std::vector<std::string>{"wo"}));
    EXPECT_EQ(OutsideAddress::host("https://user:pw@Web.Example:8080/x?y#z"), "web.example");
    EXPECT_EQ(OutsideAddress::host("https:///nohost"), "");
    EXPECT_FALSE(OutsideAddress::opensInClient("https://web.example/a b"));
}

} // namespace
