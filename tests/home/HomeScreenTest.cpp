/*
 * Runs the real home screen inside its tab bar against a local loopback service, with simulated
 * location, clock and platform services. A test scripts replies by path, sets up location or
 * sign-in, calls launch, then waits for the lists before it checks table rows, pushed screens,
 * alerts or the requests received. The HomeScreen fixture resets process-wide state before and
 * after each test; HomeBadge and RecommendedRefresh build on it. Replies must be scripted before
 * launch, because the screen sends its first requests while starting.
 */
#include "app/MainTabBarViewController.h"
#include "core/BaseViewController.h"
#include "core/UserDataManager.h"
#include "home/AppLinkRouter.h"
#include "home/FunctionGridView.h"
#include "home/HomeLocator.h"
#include "home/MainViewController.h"
#include "home/RecommendedJobsRefresh.h"
#include "jobs/PartTimeViewController.h"
#include "model/CareerTalk.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/services/LocationSimulator.h"
#include "platform/services/StandIns.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "search/AroundJobViewController.h"
#include "store/DBUtils.h"
#include "store/JobRecommended.h"
#include "store/PageViewLogManager.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

using loopback::Reply;

namespace {

// The prefix tells apart which reply a row came from: H for high-pay jobs, N for nearby ones and R
// for recommended ones. Numbering starts at 0, so a row's id also shows its place in the list.
fnd::Value jobs(int count, const std::string& prefix)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({ { "jobId", prefix + std::to_string(i) }, { "jobName", prefix + "职位" + std::to_string(i) },
                         { "entName", "重庆某公司" }, { "minSalary", "3000" }, { "maxSalary", "5000" },
                         { "jobType", "1" }, { "address", "渝北区" }, { "distance", 0.5 }, { "type", "2" } });
    return list;
}

fnd::Value banners(int count)
{
    fnd::Value pages = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        pages.push_back({ { "img", "" }, { "title", "横幅" + std::to_string(i) },
                          { "iosLink", "sousuozhiwei|" } });
    return { { "pages", pages } };
}

// Holds the loopback service and the controllers under test, with helpers that script, launch,
// wait and look up results. Home is found by launch through the tab bar, so it is null until then.
class HomeScreen : public testing::Test {
protected:
    // The service has to start first, since its base URL is written into the client package as
    // both roots. Singletons such as the image loader and the database outlive a test, so they are
    // reset here too.
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        svc::resetStandIns();
        net::Reachability::internet().setStatus(net::Reachability::Status::ReachableViaWiFi);
        fnd::Device::current().reset();
        ui::Application::resetForTesting();
        ui::ImageLoader::shared().reset();
        HomeLocator::resetProcessOnceGuard();
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() }, { "webRoot", service.baseURL() } });
        auto& files = fnd::FileManager::defaultManager();
        ASSERT_TRUE(files.copyItem(JOBCLIENT_PACKAGED_JOB_DB, testing_support::packageDir() / "job.db"));
        ASSERT_TRUE(files.copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "CityCode.plist",
                                   testing_support::packageDir() / "CityCode.plist"));
        auto& database = DBUtils::sharedDBUtils();
        // The shared database may still be open on an earlier copy of the file, so it is closed
        // before being pointed at the fresh job.db.
        database.closeDB();
        database.setupDB("job.db");
        database.createTable();
        database.openDB();
        defaults().setString("userFirstLogV3.2.0", "1");
        // These paths are answered with plain success so that background posts do not disturb a
        // test. What was posted can still be read back through requestsFor, as behaviourCodes
        // does.
        for (const char* quiet : { "/logs/adds", "/behavior/record", "/app/load", "/stream/collect" })
            service.on(quiet, Reply::success());
    }

    // Background work is waited for while the controllers, the service and the databases still
    // exist. Then the controllers are released, and the databases are closed last, once no screen
    // is held here that could use them.
    void TearDown() override
    {
        // Home is null when a test ended before launch had found it, and then there are no futures
        // to wait for.
        if (home) {
            using namespace std::chrono_literals;
            EXPECT_EQ(home->flowUpload().wait_for(10s), std::future_status::ready);
            EXPECT_EQ(home->badgeFetch().wait_for(10s), std::future_status::ready);
        }
        testing_support::runUntilQuiet(0.2);
        home.reset();
        tabs.reset();
        window.reset();
        ui::Application::resetForTesting();
        ui::ImageLoader::shared().reset();
        DBUtils::sharedDBUtils().closeDB();
        SQLiteUtil::sharedInstance().closeDataBase();
    }

    static fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }

    // The lists are longer than what is shown where that matters: 7 high-pay and 20 nearby jobs
    // are both cut to 5. A test wanting another reply for one of these paths scripts it after this
    // call, so that the later one takes effect.
    void scriptLists()
    {
        service.on("/indexPage/GetList", Reply::success(banners(3)));
        service.on("/job/recommand", Reply::success({ { "jobList", jobs(7, "H") } }));
        service.on("/user/getlocationbycoord", Reply::success({ { "city", "重庆市" } }));
        // The region code asked for is echoed in each talk's id, which lets a test prove from the
        // rows alone which city was requested. Without a parameter the code is empty and the first
        // id is just -0.
        service.on("/campusTalk/indexList", [](const loopback::ReceivedRequest& request) {
            fnd::Value talks = fnd::Value::array();
            const auto region = request.parameter ? request.parameter->value("regionCode", "") : "";
            for (int i = 0; i < 3; ++i)
                talks.push_back({ { "id", region + "-" + std::to_string(i) }, { "name", "宣讲会" },
                                  { "cityname", "重庆" }, { "starttime", "2024-03-10 14:30:00" },
                                  { "universityname", "重庆大学" } });
            return Reply::success({ { "campustalks", talks } });
        });
        service.on("/job/search", Reply::success({ { "jobList", jobs(20, "N") } }));
    }

    // Grants permission and prepares the address lookup but sends no position. A test that needs
    // located lists must still call deliverLocation after launch.
    static void allowLocation()
    {
        auto& world = svc::LocationSimulator::shared();
        world.setServicesEnabled(true);
        world.setAuthorizationStatus(svc::AuthorizationStatus::AuthorizedWhenInUse);
        world.setStandingGeocodeAnswer(svc::LocationSimulator::GeocodeAnswer {
            { svc::Placemark::withAddress("重庆市", "重庆市", "渝北区", { "中国重庆市渝北区" }) }, std::nullopt });
    }

    // Only the stored user data is written, with no login request. Call it before launch for a
    // screen that starts signed in; called later, it counts from the next time the data is read.
    static void signIn(const std::string& userId, const std::string& skin = "1")
    {
        defaults().setObject("UserData", { { "userId", userId }, { "skin", skin } });
    }

    void launch()
    {
        tabs = MainTabBarViewController::create();
        window = ui::Window::create();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        // Home is the root of the first tab's navigation stack, so both casts check the structure
        // that the later tests rely on.
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(0));
        ASSERT_TRUE(navigation);
        home = std::dynamic_pointer_cast<MainViewController>(navigation->viewControllers().at(0));
        ASSERT_TRUE(home);
        testing_support::runUntilIdle();
    }

    // Keeps the main loop running while it waits, so replies can arrive, and returns false if the
    // condition still fails at the limit. Callers wrap it in ASSERT_TRUE because later lines index
    // into the lists.
    bool waitFor(const std::function<bool()>& condition)
    {
        return testing_support::runUntil(condition, 10);
    }

    // Lets replies that are on their way reach the main thread.
    static void settle() { testing_support::runUntilQuiet(0.3); }

    ui::TableView& table() { return *home->table(); }

    // A page view written to the log or held back until the location is known.
    static bool pageViewLogged(const std::string& code)
    {
        // Held-back entries are text starting with the code and a bar. Including the bar in the
        // prefix keeps code 10 from matching an entry for 105.
        for (const auto& entry : defaults().arrayForKey("DelayLogList"))
            if (entry.is_string() && entry.get<std::string>().rfind(code + "|", 0) == 0)
                return true;
        const auto log = fnd::parseJson(PageViewLogManager::fileString());
        if (!log || !log->contains("logs"))
            return false;
        // Each log is itself JSON stored as text inside the outer JSON, so it needs a second
        // parse. Entries that are not text or do not parse are skipped.
        for (const auto& text : (*log)["logs"]) {
            const auto entry = text.is_string() ? fnd::parseJson(text.get<std::string>()) : std::nullopt;
            if (entry && entry->value("type", "") == code)
                return true;
        }
        return false;
    }

    // Gives the codes in the order received, leaving out requests without logs. An entry that
    // lacks a type adds empty text, so it still shows up in an exact comparison.
    std::vector<std::string> behaviourCodes() const
    {
        std::vector<std::string> codes;
        for (const auto& request : service.requestsFor("/behavior/record"))
            if (request.parameter)
                if (const auto* logs = fnd::member(*request.parameter, "logs"))
                    codes.push_back(logs->value("type", ""));
        return codes;
    }

    // Calls the two appearance methods directly, which starts another round of requests without
    // having to push and pop a screen.
    void reappear()
    {
        home->viewWillAppear(false);
        home->viewDidAppear(false);
    }

    std::shared_ptr<ui::ViewController> topOfHomeStack() const
    {
        auto navigation = home->navigationController();
        return navigation ? navigation->viewControllers().back() : nullptr;
    }

    // Declared first and therefore destroyed last, so the service outlives the controllers that
    // talk to it.
    loopback::LoopbackService service { testing_support::kTestCipherKey };
    std::shared_ptr<MainTabBarViewController> tabs;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MainViewController> home;
};

TEST_F(HomeScreen, FirstStartSignedOutWithLocationShowsEveryList)
{
    scriptLists();
    allowLocation();
    launch();
    svc::LocationSimulator::shared().deliverLocation({ 29.6, 106.5 });

    // Waits on all four lists together, because their replies may arrive in any order and the
    // nearby jobs and talks depend on the location as well.
    ASSERT_TRUE(waitFor([&] {
        return home->adsList().size() == 3 && home->recommendJobList().size() == 5 && home->seminarList().size() == 3
            && home->jobArray().size() == 5;
    }));
    settle();
    EXPECT_EQ(table().numberOfRowsInSection(0), 4);
    // One head plus five jobs; the talks below make 1 + 3.
    EXPECT_EQ(table().numberOfRowsInSection(1), 6);
    EXPECT_EQ(table().numberOfRowsInSection(2), 4);
    EXPECT_EQ(table().numberOfRowsInSection(3), 6);
    EXPECT_EQ(table().rectForRowAtIndexPath({ 0, 3 }).size.height, 160);

    // The career talks are those of the located city, asked with its code.
    EXPECT_EQ(home->seminarList()[0]->careerTalkId(), "4300000000-0");
    const auto nearby = service.requestsFor("/job/search");
    ASSERT_EQ(nearby.size(), 1u);
    // The request puts longitude first with six decimals, while deliverLocation was given latitude
    // first.
    EXPECT_EQ(nearby[0].parameter->value("geoCoord", ""), "106.500000,29.600000");
    EXPECT_EQ(nearby[0].parameter->value("workMode", ""), "2");
    EXPECT_EQ(home->jobArray()[0].distance(), "500米");

    // Rows as drawn: the high-pay head and its first job.
    table().scrollToRowAtIndexPath({ 1, 0 }, ui::TableViewScrollPosition::Top, false);
    // The row is scrolled into view and laid out before its cell is asked for, so that a drawn
    // cell exists to search.
    table().layoutIfNeeded();
    auto head = table().cellForRowAtIndexPath({ 1, 0 });
    ASSERT_TRUE(head);
    EXPECT_TRUE(ui::ViewQuery::findByText(*head, "每日高薪"));
    auto first = table().cellForRowAtIndexPath({ 1, 1 });
    ASSERT_TRUE(first);
    EXPECT_TRUE(ui::ViewQuery::findByText(*first, "H职位0"));
}

// A denied location must cost no more than the sections that need one. Talks and nearby jobs lose
// even their heads, and no nearby search is sent.
TEST_F(HomeScreen, WithLocationDeniedBannersAndHighPayJobsStillShow)
{
    scriptLists();
    svc::LocationSimulator::shared().setAuthorizationStatus(svc::AuthorizationStatus::Denied);
    launch();

    ASSERT_TRUE(waitFor([&] { return home->adsList().size() == 3 && home->recommendJobList().size() == 5; }));
    settle();
    EXPECT_EQ(table().numberOfRowsInSection(1), 6);
    EXPECT_EQ(table().numberOfRowsInSection(2), 0);
    EXPECT_EQ(table().numberOfRowsInSection(3), 0);
    EXPECT_EQ(table().rectForRowAtIndexPath({ 0, 3 }).size.height, 160);
    EXPECT_TRUE(service.requestsFor("/job/search").empty());
}

// Four ticks over three pages of 320 pass the wrap once and end at 320. That is the second banner,
// which is why the tap goes to the tag base plus 1.
TEST_F(HomeScreen, CarouselTurnsEveryFiveSecondsAndABannerTapSendsItsBehaviour)
{
    scriptLists();
    launch();
    ASSERT_TRUE(waitFor([&] { return home->adsList().size() == 3; }));
    settle();
    table().layoutIfNeeded();
    ASSERT_TRUE(home->adsScroll());

    std::vector<double> offsets;
    for (int i = 0; i < 4; ++i) {
        testing_support::advance(5);
        offsets.push_back(home->adsScroll()->contentOffset().x);
    }
    EXPECT_EQ(offsets, (std::vector<double> { 320, 640, 0, 320 }));

    auto second = home->adsScroll()->viewWithTag(MainViewController::kBannerTagBase + 1);
    ASSERT_TRUE(second);
    ui::Driver::tap(*second);
    ASSERT_TRUE(waitFor([&] { return !behaviourCodes().empty(); }));
    EXPECT_EQ(behaviourCodes(), (std::vector<std::string> { "147" }));
}

// Returning to home fetches the lists again and reloads the table. The carousel view has to
// survive this as the same object, with its offset and its timer untouched.
TEST_F(HomeScreen, TheCarouselKeepsItsPageAndPhaseThroughAPushAndTheReloadsAfterIt)
{
    scriptLists();
    launch();
    ASSERT_TRUE(waitFor([&] { return home->adsList().size() == 3; }));
    settle();
    table().layoutIfNeeded();
    testing_support::advance(5);
    testing_support::advance(5);
    auto carousel = home->adsScroll();
    ASSERT_TRUE(carousel);
    ASSERT_EQ(carousel->contentOffset().x, 640) << "banner 3";

    // The count is taken before the push, so the wait below proves that a new round of requests
    // began after the return.
    const auto asked = service.requestsFor("/job/recommand").size();
    home->navigationController()->pushViewController(BaseViewController::create(), false);
    testing_support::advance(1);
    home->navigationController()->popViewController(false);
    testing_support::advance(1);
    ASSERT_TRUE(waitFor([&] { return service.requestsFor("/job/recommand").size() > asked; }));
    settle();
    table().layoutIfNeeded();
    EXPECT_EQ(home->adsScroll(), carousel);
    EXPECT_TRUE(carousel->window()) << "the shown row holds the same carousel";
    EXPECT_EQ(carousel->contentOffset().x, 640);
    // The tick 5 seconds after the last one moves on to banner 1.
    testing_support::advance(2.5);
    // Counted in advances since the last tick, 1 + 1 + 2.5 makes 4.5 seconds, so nothing has moved
    // yet; 1.2 more makes 5.7 and passes the tick. A timer restarted at the pop would stand at 4.7
    // by then and fail the last check.
    EXPECT_EQ(carousel->contentOffset().x, 640);
    testing_support::advance(1.2);
    EXPECT_EQ(carousel->contentOffset().x, 0);
}

// The scroll area spans all pages, but views exist just for the page shown and its direct
// neighbours, which keeps the number of views independent of the number of banners.
TEST_F(HomeScreen, TenThousandBannersMakePictureViewsOnlyAroundTheOneShown)
{
    scriptLists();
    service.on("/indexPage/GetList", Reply::success(banners(10000)));
    launch();
    ASSERT_TRUE(waitFor([&] { return home->adsList().size() == 10000; }));
    settle();
    table().layoutIfNeeded();
    auto& scroll = *home->adsScroll();
    EXPECT_EQ(scroll.contentSize().width, 320.0 * 10000);
    // Turns the banner views back into page numbers. Subviews with tags below the base are left
    // out, and sorting makes the result independent of the order in which views were added.
    auto pages = [&] {
        std::vector<int> tags;
        for (const auto& view : scroll.subviews())
            if (view->tag() >= MainViewController::kBannerTagBase)
                tags.push_back(view->tag() - MainViewController::kBannerTagBase);
        std::sort(tags.begin(), tags.end());
        return tags;
    };
    EXPECT_EQ(pages(), (std::vector<int> { 0, 1 }));

    testing_support::advance(5);
    EXPECT_EQ(scroll.contentOffset().x, 320);
    EXPECT_EQ(pages(), (std::vector<int> { 0, 1, 2 }));
    // Jumps far in one step instead of paging, so the old views around page 1 must go and the ones
    // at the end must be made. The last page has a neighbour on one side only.
    scroll.setContentOffset({ 320.0 * 9999, 0 });
    EXPECT_EQ(pages(), (std::vector<int> { 9998, 9999 }));

    // The page shown is a real banner: its caption, and a tap routes it.
    auto shown = scroll.viewWithTag(MainViewController::kBannerTagBase + 9999);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(ui::ViewQuery::findOnScreenByText("     横幅9999"));
    ui::Driver::tap(*shown);
    ASSERT_TRUE(waitFor([&] { return !behaviourCodes().empty(); }));
}

TEST_F(HomeScreen, ABannerReplyPastTheReplyLimitShowsTheNetworkAlertAndNothingOfIt)
{
    scriptLists();
    // 20 MB of banners: past the transport's 16 MB, so none of it may be read.
    fnd::Value huge = banners(3);
    // One long title is enough to pass the limit: 20 × 1024 × 1024 characters, against 16 × 1024 ×
    // 1024 allowed. The banners around it are well formed, so an empty list shows that the reply
    // was dropped as a whole.
    huge["pages"][0]["title"] = std::string(20 * 1024 * 1024, 'x');
    service.on("/indexPage/GetList", Reply::success(huge));
    launch();

    ASSERT_TRUE(waitFor([&] { return !ui::Application::shared().alerts().empty(); }));
    EXPECT_EQ(ui::Application::shared().alerts().front()->message(), "请检查网络连接！");
    EXPECT_TRUE(home->adsList().empty());
    ASSERT_TRUE(waitFor([&] { return home->recommendJobList().size() == 5; })) << "the other lists still come";
}

// Both connections are dropped, yet just the banner failure may alert. The location is delivered
// so that the nearby request is really sent.
TEST_F(HomeScreen, ARefusedBannerRequestAlertsButARefusedNearbyRequestIsSilent)
{
    scriptLists();
    service.on("/indexPage/GetList", Reply::dropConnection());
    service.on("/job/search", Reply::dropConnection());
    allowLocation();
    launch();
    svc::LocationSimulator::shared().deliverLocation({ 29.6, 106.5 });

    ASSERT_TRUE(waitFor([&] { return !ui::Application::shared().alerts().empty(); }));
    ASSERT_TRUE(waitFor([&] { return home->seminarList().size() == 3 && home->recommendJobList().size() == 5; }));
    // Settling before counting gives a second alert time to appear; without it the count of 1
    // could be read too early.
    settle();
    const auto& alerts = ui::Application::shared().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "请检查网络连接！");
    EXPECT_TRUE(home->adsList().empty());
    EXPECT_TRUE(home->jobArray().empty());
    EXPECT_EQ(table().numberOfRowsInSection(2), 4);
}

TEST_F(HomeScreen, RowTapsOpenTheirScreensAndLogTheirPageViews)
{
    scriptLists();
    allowLocation();
    launch();
    svc::LocationSimulator::shared().deliverLocation({ 29.6, 106.5 });
    ASSERT_TRUE(waitFor([&] { return home->jobArray().size() == 5 && home->recommendJobList().size() == 5; }));
    settle();

    // Row 0 is the section head, so row 2 is the second job, N1. Its type arrives as the text 2
    // and reaches the detail screen as a number.
    home->tableViewDidSelectRowAtIndexPath(table(), { 3, 2 });
    testing_support::advance(1);
    auto detail = std::dynamic_pointer_cast<PartTimeViewController>(topOfHomeStack());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->typeID(), 2);
    EXPECT_EQ(detail->JobID(), "N1");
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    home->navigationController()->popToRootViewController(false);

    home->tableViewDidSelectRowAtIndexPath(table(), { 1, 0 });
    EXPECT_TRUE(pageViewLogged("105"));
    // Must be checked before the signed-in tap, because the log keeps growing and would then hold
    // both codes. The same head row logs 105 when signed out and 106 when signed in.
    EXPECT_FALSE(pageViewLogged("106"));
    home->navigationController()->popToRootViewController(false);

    signIn("42");
    home->tableViewDidSelectRowAtIndexPath(table(), { 1, 0 });
    EXPECT_TRUE(pageViewLogged("106"));
}

// Three ways of opening the screen are crossed with four stored positions. A coordinate is passed
// on when both halves are usable; if either one is not, the whole text is empty, not half filled.
TEST_F(HomeScreen, EveryRoadToTheNearbyScreenCarriesTheStoredCoordinateOrNone)
{
    scriptLists();
    launch();
    settle();
    struct Road {
        const char* name;
        std::function<void()> open;
    };
    const Road roads[] = {
        { "grid tile", [&] {
             const auto& list = home->careList();
             // The tile click takes an index, so the tile is looked up by its title and the test
             // does not depend on the grid's order.
             for (std::size_t i = 0; i < list.size(); ++i)
                 if (list[i].value("typeName", "") == "附近工作")
                     home->careView()->careImageClick(static_cast<int>(i));
         } },
        { "head row", [&] { home->tableViewDidSelectRowAtIndexPath(table(), { 3, 0 }); } },
        { "link router", [&] { AppLinkRouter::route("fujingongzuo|", home, AppLinkRouter::Origin::Home); } },
    };
    struct Stored {
        const char* longitude;
        const char* latitude;
        const char* geoCoord;
    };
    const Stored positions[] = {
        { "106.550000", "29.560000", "106.550000,29.560000" },
        { "未知", "未知", "" }, // location denied
        { "", "", "" },
        { "106.550000", "未知", "" },
    };
    for (const auto& position : positions) {
        // Stored after launch has settled and rewritten for each position, so the roads read these
        // values and not ones left from starting up.
        defaults().setString(HomeLocator::kLongitudeKey, position.longitude);
        defaults().setString(HomeLocator::kLatitudeKey, position.latitude);
        for (const auto& road : roads) {
            road.open();
            testing_support::advance(1);
            auto nearby = std::dynamic_pointer_cast<AroundJobViewController>(topOfHomeStack());
            ASSERT_TRUE(nearby) << road.name;
            EXPECT_EQ(nearby->geoCoord(), position.geoCoord) << road.name << " " << position.longitude;
            // Going back to the root and letting a second pass gives the next road the same
            // starting point. Otherwise the screen found on top could be the one opened by the
            // road before.
            home->navigationController()->popToRootViewController(false);
            testing_support::advance(1);
        }
    }
}

// The row's colour is the one HomeLayout gives for skin 4. Sign-in comes before launch so that the
// first drawing already sees the user.
TEST_F(HomeScreen, SearchRowTakesTheSignedInUsersSkin)
{
    scriptLists();
    signIn("42", "4");
    launch();
    table().layoutIfNeeded();
    auto searchRow = table().cellForRowAtIndexPath({ 0, 1 });
    ASSERT_TRUE(searchRow);
    EXPECT_EQ(searchRow->backgroundColor(), gfx::Color::fromRgb255(113, 176, 205));
}

// Parameters are the unread messages, the viewers and the expected badge, where no value means
// that the tab shows none.
class HomeBadge : public HomeScreen, public testing::WithParamInterface<std::tuple<int, int, std::optional<std::string>>> { };

TEST_P(HomeBadge, MeTabShowsUnreadMessagesPlusViewers)
{
    const auto [messages, viewers, badge] = GetParam();
    scriptLists();
    // The message count is sent as text and the viewer count as a number, so the sum covers both
    // forms: 2 and 3 give 5.
    service.on("/msg/msgCount", Reply::success({ { "sysMsgCount", std::to_string(messages) } }));
    service.on("/resume/unreadCount", Reply::success({ { "changeCount", viewers } }));
    signIn("42");
    launch();
    using namespace std::chrono_literals;
    // The fetch has ended once the future is ready, but the badge is read after settling, when its
    // result has had time to reach the tab.
    ASSERT_EQ(home->badgeFetch().wait_for(10s), std::future_status::ready);
    settle();
    EXPECT_EQ(tabs->viewControllers().at(3)->tabBarItem()->badgeValue(), badge);
}

INSTANTIATE_TEST_SUITE_P(Counts, HomeBadge,
                         testing::Values(std::make_tuple(2, 3, std::optional<std::string>("5")),
                                         std::make_tuple(0, 0, std::optional<std::string>())));

// Adds a signed-in user 42, a fixed date and a scripted batch of three jobs. The counter tells how
// often a batch was requested, and the flag switches the service to refusing.
class RecommendedRefresh : public HomeScreen {
protected:
    void SetUp() override
    {
        HomeScreen::SetUp();
        scriptLists();
        service.on("/column/userAttentionItem", Reply::success({ { "attentions", fnd::Value::array() } }));
        service.on("/job/jobReco", [this](const loopback::ReceivedRequest&) {
            // Counted before the refusal check, so refused requests are included.
            ++jobRecoAsked;
            if (refuseJobReco)
                return Reply::envelope(3001, "refused");
            auto batch = jobs(3, "R");
            for (auto& job : batch)
                job["readState"] = "0";
            return Reply::success({ { "total", 3 }, { "jobList", batch } });
        });
        // Sets the virtual clock to the morning of 10 March 2024. The stored refresh date and the
        // age of saved rows are both measured against this day.
        testing_support::virtualClock()->setNow(
            fnd::Calendar::current().dateFromComponents({ 2024, 3, 10, 9, 0, 0 }).secondsSince1970);
        signIn("42");
    }

    static int storedRows() { return static_cast<int>(JobRecommended::getJobRecommended("42").size()); }

    // Atomic, so that the service's handler may use these members from a thread other than the
    // test's.
    std::atomic<int> jobRecoAsked { 0 };
    std::atomic<bool> refuseJobReco { false };
};

TEST_F(RecommendedRefresh, AskedOncePerDayThenReadFromTheLocalTable)
{
    launch();
    ASSERT_TRUE(waitFor([&] { return home->recommendJobList().size() == 3; }));
    EXPECT_EQ(jobRecoAsked, 1);
    // The date of the last successful refresh is stored under the user id itself. While it equals
    // the current day, the next appearance reads the saved rows.
    EXPECT_EQ(defaults().stringForKey("42"), "2024-03-10");
    // Stored from the last to the first, listed newest first.
    EXPECT_EQ(home->recommendJobList()[0].value("jobId", ""), "R0");

    reappear();
    // The second attention request proves that the new round has really run. Without this wait,
    // the unchanged batch count of 1 would prove nothing.
    ASSERT_TRUE(waitFor([&] { return service.requestsFor("/column/userAttentionItem").size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return home->recommendJobList().size() == 3; }));
    settle();
    EXPECT_EQ(jobRecoAsked, 1);
    EXPECT_EQ(home->jobRecommendedCount(), 3);
    // Starts as false, so a missing tile of type 6 fails the test just as a wrong count does.
    bool badged = false;
    for (const auto& entry : home->careList())
        if (entry.value("type", "") == "6")
            badged = entry.value("msgCnt", "") == "3";
    EXPECT_TRUE(badged);
}

// Types are matched as text after conversion: the number 99 reaches both tiles expecting 2, while
// 09 does not match 9. For type 8 the first entry sets 3 and the later count of 0 leaves it there.
TEST_F(RecommendedRefresh, AttentionCountsGoToTheTilesOfTheSameTypeText)
{
    service.on("/column/userAttentionItem",
               Reply::success({ { "attentions",
                                  { { { "type", "8" }, { "msgCnt", "3" } },
                                    { { "type", "8" }, { "msgCnt", "0" } }, // a count of 0 changes nothing
                                    { { "type", "0" }, { "msgCnt", "5" } }, // not the untyped tiles
                                    { { "type", "null" }, { "msgCnt", "6" } },
                                    { { "type", "09" }, { "msgCnt", "7" } }, // not the same text as "9"
                                    { { "type", 99 }, { "msgCnt", 2 } } } } }));
    launch();
    // This wait ends when the request has been received, possibly before its reply is applied,
    // hence the settle that follows.
    ASSERT_TRUE(waitFor([&] { return !service.requestsFor("/column/userAttentionItem").empty(); }));
    settle();
    const std::vector<std::pair<std::string, std::string>> expected {
        { "宣讲会", "0" }, { "在线培训", "0" }, { "简历", "0" }, { "实习兼职", "0" }, { "招聘会", "2" },
        { "微访谈", "3" }, { "我的宣讲会", "0" }, { "附近工作", "0" }, { "会员升级", "2" },
    };
    for (const auto& [title, count] : expected) {
        // Makes a title that is missing from the grid fail, instead of passing because nothing was
        // compared.
        bool found = false;
        for (const auto& entry : home->careList()) {
            if (entry.value("typeName", "") == title) {
                found = true;
                EXPECT_EQ(entry.value("msgCnt", ""), count) << title;
            }
        }
        EXPECT_TRUE(found) << title;
    }
}

// The flag overrides the once-a-day rule on the same date. The service sends R0 to R2 again, so
// three stored rows instead of six show that known jobs are not saved twice.
TEST_F(RecommendedRefresh, AChangedProfileForcesARefreshWithoutStoringTheSameJobTwice)
{
    launch();
    ASSERT_TRUE(waitFor([&] { return jobRecoAsked == 1 && home->recommendJobList().size() == 3; }));
    defaults().setBool(RecommendedJobsRefresh::kUserInfoIsUpdateKey, true);

    reappear();
    ASSERT_TRUE(waitFor([&] { return jobRecoAsked == 2; }));
    // The flag is cleared by the refresh, so its clearing is awaited before the stored rows are
    // counted.
    ASSERT_TRUE(waitFor([&] { return !defaults().boolForKey(RecommendedJobsRefresh::kUserInfoIsUpdateKey); }));
    settle();
    EXPECT_EQ(storedRows(), 3);
    EXPECT_EQ(home->jobRecommendedCount(), 3);
}

// With the date at 10 March, the row of the 5th is five days old and goes, while that of the 6th
// is four days old and stays.
TEST_F(RecommendedRefresh, RowsOfFiveDaysAgoGoBeforeTheNewBatchComes)
{
    for (const char* day : { "2024-03-05", "2024-03-06" }) {
        auto old = JobRecommended::initWithDictionary({ { "jobId", std::string("old-") + day }, { "readState", "0" } });
        old->setUserId("42");
        old->setInsertDate(day);
        ASSERT_TRUE(old->save());
    }
    launch();
    // Four rows are expected: the three new ones and the one old row that was kept.
    ASSERT_TRUE(waitFor([&] { return jobRecoAsked == 1 && home->recommendJobList().size() == 4; }));
    std::vector<std::string> ids;
    for (const auto& row : JobRecommended::getJobRecommended("42"))
        ids.push_back(fnd::stringValue(row->jobId()));
    EXPECT_EQ(ids, (std::vector<std::string> { "R0", "R1", "R2", "old-2024-03-06" }));
}

// A refused batch must leave no trace of a finished refresh. With no date stored for the user, the
// next appearance asks again on the same day, and the date is written once that request succeeds.
TEST_F(RecommendedRefresh, ARefusedRefreshIsAskedAgainAtTheNextAppearance)
{
    refuseJobReco = true;
    launch();
    ASSERT_TRUE(waitFor([&] { return jobRecoAsked == 1; }));
    settle();
    EXPECT_FALSE(defaults().objectForKey("42"));
    EXPECT_EQ(storedRows(), 0);

    // Cleared before the screen reappears, since the handler looks at the flag when the request
    // arrives.
    refuseJobReco = false;
    reappear();
    ASSERT_TRUE(waitFor([&] { return jobRecoAsked == 2 && home->recommendJobList().size() == 3; }));
    EXPECT_EQ(defaults().stringForKey("42"), "2024-03-10");
}

} // namespace
