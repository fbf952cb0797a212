/*
 * Drives the settings, cover, preview, about and favourites screens with simulated touches inside
 * a four-tab frame, and checks what they show, send and store. The fixture starts a loopback
 * service, writes its address into the client package, signs in user 7 and only then builds the
 * frame, so a screen opened by a test finds all of that in place. Skin and cover changes go
 * through one service method and differ by "type": "2" for a skin, "1" for a cover. Tests of those
 * changes tap, wait for the exchange to end, then compare the request, the stored user record and
 * the screens.
 */
#include "account/AboutViewController.h"
#include "account/BackgroundImageCollectionViewCell.h"
#include "account/BackgroundImageViewController.h"
#include "account/CollectMessageViewController.h"
#include "account/CollectionRecordsViewController.h"
#include "account/ModifyListViewController.h"
#include "account/MoreViewController.h"
#include "account/OpinionViewController.h"
#include "account/PreviewImageViewController.h"
#include "campus/CareerTalkListViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "share/InviteViewController.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"

#include <chrono>
#include <future>

namespace {

using loopback::Reply;

const gfx::Color kSkinOneBar = gfx::Color::fromRgb255(49, 57, 70);

// A four-tab frame whose "我" tab holds a stand-in for the personal centre, signed in as user
// 7, against a loopback service that accepts every setting.
class SettingsScreensTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The service has to be running before the package is written, because the package carries
        // its base URL. The two site addresses are plain text that the about screen is later
        // expected to show and open.
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()},
                                             {"officialSite", "http://www.site.example"},
                                             {"wapSite", "http://m.site.example"}});
        // Covers are named by number, so these are the pictures of items 0, 3 and 9, which the
        // tests of choosing and previewing covers tap.
        for (const char* name : {"1.jpg", "4.jpg", "10.jpg"})
            fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name,
                                                        testing_support::packageDir() / name);
        // This is the default answer. A test that needs a refusal or a delay registers another
        // reply for the same method, and the later registration is the one it relies on.
        service.on(SkinSetting::kMethod, Reply::success(fnd::Value::object()));
        signIn({{"userId", "7"}, {"skin", "1"}});
        showFrame();
    }

    void TearDown() override
    {
        // Opens the gate first, so that a service handler still waiting in holdReplies returns now
        // instead of sitting out its ten seconds. A promise can be set only once: a test that has
        // opened the gate itself must put a new promise into it before it ends, or this call
        // throws.
        gate.set_value();
        ScreenFixture::TearDown();
    }

    // Writes the whole user record, not single keys. A record passed without "skin" or
    // "background" therefore stands for a user who never chose one, which the tick tests use as
    // their first case.
    static void signIn(fnd::Value record) { Common::setObjectToUserDefaultsWithKey(record, UserDataManager::kUserDataKey); }
    static fnd::Value storedUser() { return Common::objectFromUserDefaults(UserDataManager::kUserDataKey); }

    // Runs once per test, from SetUp. It appends four navigation controllers to navigations and
    // takes the one at index 3 as the tab under test, so a second call would append another four
    // while index 3 still meant the first frame.
    void showFrame()
    {
        ui::Application::resetForTesting();
        window = ui::Window::create();
        tabs = ui::TabBarController::create();
        std::vector<std::shared_ptr<ui::ViewController>> roots;
        for (int i = 0; i < 4; ++i) {
            auto navigationRoot = ui::NavigationController::create(BaseViewController::create());
            navigations.push_back(navigationRoot);
            roots.push_back(navigationRoot);
        }
        navigation = navigations[3];
        // The root is remembered so that tests can tell "back at the start" by identity, not
        // merely by the depth of the stack.
        centre = navigation->viewControllers().front();
        tabs->setViewControllers(roots);
        tabs->setSelectedIndex(3);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        testing_support::runUntilIdle();
    }

    // Pushes onto the "我" tab, as its opener does, and lets the push finish.
    template <typename Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen)
    {
        // Must be set before the push, since the navigation controller consults it while pushing.
        screen->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(screen, false);
        testing_support::runUntilIdle();
        return screen;
    }

    // Replies cross a real socket.
    void settle(const std::function<bool()>& condition)
    {
        testing_support::runUntil(condition, 10);
        testing_support::advance(1);
    }
    // Until the screen has handled the answer to its `count`th setting.
    void settleRequest(std::size_t count, const BaseViewController& screen)
    {
        settle([&] { return service.requestsFor(SkinSetting::kMethod).size() >= count && !screen.HUD()->isShowing(); });
    }

    // Returns the texts as "title / message" and leaves no alert standing. An alert without a
    // title yields " / X". The texts are gathered before the first button is pressed, so an alert
    // raised by an answer is dismissed too but does not appear in the result.
    std::vector<std::string> takeAlerts()
    {
        std::vector<std::string> shown;
        for (const auto& alert : ui::Application::shared().alerts())
            shown.push_back(alert->title() + " / " + alert->message());
        while (!ui::Application::shared().alerts().empty()) {
            // Answers from the back of the list, the newest first, and lets each dismissal finish
            // before the list is read again. The loop ends because a pressed alert leaves the
            // list.
            ui::Application::shared().alerts().back()->pressButtonAtIndex(0);
            testing_support::runUntilIdle();
        }
        return shown;
    }

    // The parameter of the request at a zero-based index. An index past the end, or a request
    // without a parameter, gives a null value, so the comparison in the test fails with a message
    // instead of reading outside the list.
    fnd::Value sent(std::size_t index) const
    {
        const auto requests = service.requestsFor(SkinSetting::kMethod);
        return index < requests.size() ? requests[index].parameter.value_or(fnd::Value()) : fnd::Value();
    }

    // Holds the service's replies until the test lets them go.
    void holdReplies()
    {
        repliesHeld.emplace();
        // The handler captures its own copy of the shared future, so it does not depend on the
        // fixture's member while it waits. If nobody opens the gate, it answers with success after
        // ten seconds, which keeps a failed test from blocking the service for good.
        service.on(SkinSetting::kMethod, [future = released](const loopback::ReceivedRequest&) {
            future.wait_for(std::chrono::seconds(10));
            return Reply::success(fnd::Value::object());
        });
    }

    void tapSwatch(MoreViewController& screen, int skin)
    {
        // A swatch has no accessor of its own and is reached as the parent of its tick. Skins
        // count from 1 and the list from 0, so skin 3 is the tick at index 2.
        auto tick = screen.selectIconList().at(static_cast<std::size_t>(skin - 1) % 4);
        // No time passes: a quick reply would hide the overlay before the test could see it.
        ui::Driver::tap(*tick->superview());
    }

    // The number of the shown tick of the newest swatch row; 0 for none.
    static int tickedSwatch(const MoreViewController& screen)
    {
        const auto& ticks = screen.selectIconList();
        int shown = 0;
        // Looks at the last four ticks only: with eight in the list it starts at index 4, and with
        // fewer than four it starts at 0. It runs on after a match so that a second visible tick
        // is reported, and the result is the tag of the tick, not its place in the list.
        for (std::size_t i = ticks.size() >= 4 ? ticks.size() - 4 : 0; i < ticks.size(); ++i) {
            if (!ticks[i]->isHidden()) {
                EXPECT_EQ(shown, 0) << "one tick only";
                shown = ticks[i]->tag();
            }
        }
        return shown;
    }

    // What one skin sets across the app. The field flag is the stored "rightBarBtnColorIsWhite"
    // value, and text serves both the title and the tint of a navigation bar.
    struct BarStyle {
        gfx::Color bar;
        gfx::Color text;
        ui::StatusBarStyle statusBar;
        bool flag;
        gfx::Color tab;
    };
    // Checks the bars of all four tabs, not just the visible one, because a skin has to reach tabs
    // that are off screen. A missing background image ends this helper at the assertion, but the
    // calling test goes on.
    void expectBars(const BarStyle& expected)
    {
        for (const auto& each : navigations) {
            const auto& bar = each->navigationBar();
            const auto background = bar->backgroundImage(ui::BarMetrics::Default);
            ASSERT_TRUE(background);
            // The bar colour is read back from one corner pixel, which works because a skin is
            // expected to fill the bar evenly. Both sides are compared as packed ARGB values,
            // since a colour rebuilt from a pixel has been through 8-bit rounding.
            const auto colour = gfx::Color::fromPremultipliedArgb(background->pixel(0, 0));
            EXPECT_EQ(colour.premultipliedArgb(), expected.bar.premultipliedArgb());
            EXPECT_EQ(bar->titleTextAttributes().color, expected.text);
            EXPECT_EQ(bar->tintColor(), expected.text);
        }
        EXPECT_EQ(ui::Application::shared().statusBarStyle(), expected.statusBar);
        EXPECT_EQ(Common::boolFromUserDefaults("rightBarBtnColorIsWhite"), expected.flag);
        EXPECT_EQ(tabs->tabBar()->tintColor().premultipliedArgb(), expected.tab.premultipliedArgb());
    }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
    // Opened to let held replies go. It has to stay declared above released, which is initialised
    // from its future. Putting a new promise here does not renew released: that stays bound to the
    // first promise, so replies can be held once per test.
    std::promise<void> gate;
    // Engaged by holdReplies and cleared by the test right after it has opened the gate, so it
    // spans the time in which a reply is outstanding.
    std::optional<testing_support::WorkHold> repliesHeld;
    std::shared_future<void> released = gate.get_future().share();
    std::shared_ptr<ui::TabBarController> tabs;
    std::vector<std::shared_ptr<ui::NavigationController>> navigations;
    std::shared_ptr<ui::ViewController> centre;
};

// Settings.

TEST_F(SettingsScreensTest, TheTickStandsOnTheStoredSkinAndTheTickedSwatchSendsNothing)
{
    struct Case {
        std::optional<std::string> skin;
        int ticked;
    };
    // Only "1" to "4" name a skin. A missing, empty, out-of-range or non-numeric value falls back
    // to the first swatch, so "9" ticks 1 just as "x" does.
    const Case cases[] = {{std::nullopt, 1}, {"", 1}, {"3", 3}, {"4", 4}, {"9", 1}, {"x", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin.value_or("(none)"));
        fnd::Value record = {{"userId", "7"}};
        if (c.skin)
            record["skin"] = *c.skin;
        signIn(record);
        auto settings = open(MoreViewController::initWithUserId("7"));
        EXPECT_EQ(tickedSwatch(*settings), c.ticked);
        // Tapping the skin already in use must be a no-op, fallback cases included: with "9"
        // stored, swatch 1 is ticked and tapping it starts nothing. The overlay is checked at
        // once, and the absence of requests after all the cases.
        tapSwatch(*settings, c.ticked);
        EXPECT_FALSE(settings->HUD()->isShowing());
        navigation->popToRootViewController(false);
        testing_support::runUntilIdle();
    }
    EXPECT_TRUE(service.requestsFor(SkinSetting::kMethod).empty());
}

TEST_F(SettingsScreensTest, TheLayoutOfferstheSwatchesAndTheRowsOfThePart)
{
    auto settings = open(MoreViewController::initWithUserId("7"));
    EXPECT_EQ(settings->title(), "设置");
    EXPECT_EQ(settings->table()->frame(), gfx::Rect(0, 64, 320, ui::Screen::main().bounds().height() - 64));
    for (int skin = 1; skin <= 4; ++skin) {
        auto swatch = settings->selectIconList()[static_cast<std::size_t>(skin - 1)]->superview();
        // Swatches are 56 wide with gaps of 20, giving a step of 76: the third starts at 20 + 152
        // = 172 and the fourth ends at 304. A radius of 28, half the side, makes them circles.
        EXPECT_EQ(swatch->frame(), gfx::Rect(20 + 76 * (skin - 1), 12, 56, 56));
        EXPECT_EQ(swatch->cornerRadius(), 28);
    }
    EXPECT_EQ(settings->selectIconList()[2]->superview()->backgroundColor().value_or(gfx::Color::clear()).premultipliedArgb(),
              gfx::Color::fromRgb255(227, 227, 227).premultipliedArgb()) << "the third swatch is lighter than its bar";
    for (const char* text : {"选择风格", "安全隐私", "关于我们", "意见反馈", "退出账号"})
        EXPECT_TRUE(showsText(text)) << text;
}

TEST_F(SettingsScreensTest, AnAcceptedSkinRestylesEveryBarAndIsStored)
{
    struct Case {
        int skin;
        BarStyle style;
    };
    // Both changes are made on one open screen, so the second also shows that it accepts taps
    // again after a success. Going from 3 to 2 flips the text colour, the status bar style and the
    // flag, so values left over from the first change would be noticed.
    const Case cases[] = {
        {3, {gfx::Color::fromRgb255(233, 233, 233), gfx::Color::black(), ui::StatusBarStyle::Default, false,
             gfx::Color::fromRgb255(255, 0, 131)}},
        {2, {gfx::Color::fromRgb255(0, 195, 195), gfx::Color::white(), ui::StatusBarStyle::LightContent, true,
             gfx::Color::fromRgb255(0, 195, 195)}},
    };
    auto settings = open(MoreViewController::initWithUserId("7"));
    std::size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        tapSwatch(*settings, c.skin);
        // The overlay has to be read before settleRequest, which waits until it is gone.
        EXPECT_TRUE(settings->HUD()->isShowing());
        EXPECT_EQ(settings->HUD()->labelText(), "正在切换皮肤");
        settleRequest(++requests, *settings);
        EXPECT_EQ(sent(requests - 1), (fnd::Value{{"userId", "7"}, {"type", "2"}, {"mark", std::to_string(c.skin)}}));
        expectBars(c.style);
        EXPECT_EQ(storedUser()["skin"], std::to_string(c.skin));
        // The user id must survive: the new skin is merged into the stored record and does not
        // replace it.
        EXPECT_EQ(storedUser()["userId"], "7");
        EXPECT_EQ(tickedSwatch(*settings), c.skin);
        EXPECT_FALSE(settings->HUD()->isShowing());
        EXPECT_TRUE(takeAlerts().empty());
    }
}

TEST_F(SettingsScreensTest, ARefusedOrUnreachableSkinChangeChangesNothing)
{
    auto settings = open(MoreViewController::initWithUserId("7"));
    const fnd::Value before = storedUser();
    // The colour (1, 2, 3) belongs to no skin expected in these tests, so repainting with any of
    // those would show, even with the skin already in use. Only bar and tab are compared below.
    const BarStyle unchanged{gfx::Color::fromRgb255(1, 2, 3), gfx::Color::white(), ui::Application::shared().statusBarStyle(),
                             false, gfx::Color::fromRgb255(1, 2, 3)};
    for (const auto& each : navigations)
        each->navigationBar()->setBackgroundImage(gfx::Image::filled(unchanged.bar), ui::BarMetrics::Default);
    tabs->tabBar()->setTintColor(unchanged.tab);

    // A refusal reaches the service and comes back with a code and a text. The text is shown as
    // the message of an alert without a title.
    service.on(SkinSetting::kMethod, Reply::envelope(3001, "X"));
    tapSwatch(*settings, 2);
    settleRequest(1, *settings);
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{" / X"});
    EXPECT_EQ(storedUser(), before);
    EXPECT_EQ(tickedSwatch(*settings), 1);
    EXPECT_FALSE(settings->HUD()->isShowing());

    service.stop();
    tapSwatch(*settings, 3);
    // A stopped service records no request, so settleRequest could not be used here. The alert is
    // the sign that the attempt has ended.
    settle([] { return !ui::Application::shared().alerts().empty(); });
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    EXPECT_FALSE(settings->HUD()->isShowing());
    EXPECT_EQ(storedUser(), before);
    EXPECT_EQ(tickedSwatch(*settings), 1);
    for (const auto& each : navigations) {
        const auto background = each->navigationBar()->backgroundImage(ui::BarMetrics::Default);
        EXPECT_EQ(gfx::Color::fromPremultipliedArgb(background->pixel(0, 0)).premultipliedArgb(), unchanged.bar.premultipliedArgb());
    }
    EXPECT_EQ(tabs->tabBar()->tintColor().premultipliedArgb(), unchanged.tab.premultipliedArgb());
}

TEST_F(SettingsScreensTest, WhileASkinIsOutTheSwatchesTakeNoTapsAndALateReplyIsDropped)
{
    holdReplies();
    const auto tintBefore = tabs->tabBar()->tintColor();
    auto settings = open(MoreViewController::initWithUserId("7"));
    tapSwatch(*settings, 2);
    // The second tap comes while the first request is held at the gate. Had it been taken, a
    // second request would arrive during the advance below.
    tapSwatch(*settings, 3);
    testing_support::runUntil([&] { return service.requestsFor(SkinSetting::kMethod).size() >= 1; }, 10);
    testing_support::advance(1);
    EXPECT_EQ(service.requestsFor(SkinSetting::kMethod).size(), 1u);

    // The test gives up its own reference before the pop, which leaves the navigation stack as the
    // owner it knows of. That the weak pointer expires while the reply is held proves that the
    // pending request does not keep the screen alive.
    std::weak_ptr<MoreViewController> gone = settings;
    settings.reset();
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    testing_support::advance(1);
    EXPECT_TRUE(gone.expired());
    // The gate opens only after the screen is gone, which makes the reply late. The fresh promise
    // is for TearDown, which sets the gate again.
    gate.set_value();
    repliesHeld.reset();
    gate = std::promise<void>();
    // Gives the late reply time to arrive, so that the checks below see its effect if it had one.
    // The service accepts the change, yet the stored skin stays "1".
    testing_support::runUntilQuiet(1);
    EXPECT_EQ(storedUser()["skin"], "1");
    EXPECT_EQ(tabs->tabBar()->tintColor(), tintBefore);
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(SettingsScreensTest, SigningOutForgetsTheUserAndPutsEveryBarBackInTheFirstSkin)
{
    // Plants one of everything signing out has to clear: the user record, further stored keys, a
    // temporary picture, a cookie and a tab badge. Skin 3 is stored so that the first skin's bars
    // cannot come from the record.
    signIn({{"userId", "7"}, {"skin", "3"}});
    for (const char* key : {"QQnickName", "practice_12.png", "headimagemodify.png", "userFirstInviteCode"})
        Common::setObjectToUserDefaultsWithKey("x", key);
    ASSERT_TRUE(fnd::FileManager::defaultManager().writeAtomically(fnd::Sandbox::tmp() / "headimagemodify.png",
                                                                   fnd::Bytes{1}));
    net::CookieStore::shared().setCookie({.domain = "127.0.0.1", .name = "JSESSIONID", .value = "abc"});
    tabs->viewControllers()[3]->tabBarItem()->setBadgeValue(std::string("4"));
    // An extra screen below settings makes the stack three deep. Popping just one screen would
    // then not reach the root, so the checks at the end tell the two apart.
    open(BaseViewController::create());
    auto settings = open(MoreViewController::initWithUserId("7"));

    auto row = settings->table()->cellForRowAtIndexPath({2, 0});
    ASSERT_NE(row, nullptr);
    ui::Driver::tap(*row);
    ASSERT_EQ(ui::Application::shared().actionSheets().size(), 1u);
    auto sheet = ui::Application::shared().actionSheets().front();
    EXPECT_EQ(sheet->title(), "确认退出登录？");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "退出登录");
    // Cancelling must leave record, stack and badge as they were. The second tap below must then
    // bring up a new sheet, and a count of one shows that the first has gone.
    sheet->pressButtonAtIndex(sheet->cancelButtonIndex());
    testing_support::advance(1);
    EXPECT_EQ(storedUser()["skin"], "3");
    EXPECT_EQ(navigation->topViewController(), settings);
    EXPECT_EQ(tabs->viewControllers()[3]->tabBarItem()->badgeValue(), std::optional<std::string>("4"));

    ui::Driver::tap(*row);
    ASSERT_EQ(ui::Application::shared().actionSheets().size(), 1u);
    sheet = ui::Application::shared().actionSheets().front();
    sheet->pressButtonAtIndex(sheet->destructiveButtonIndex());
    testing_support::advance(1);
    EXPECT_FALSE(UserDataManager::sharedUserDataManager()->isLogin());
    for (const char* key : {"UserData", "QQnickName", "practice_12.png", "headimagemodify.png", "userFirstInviteCode"})
        EXPECT_TRUE(Common::objectFromUserDefaults(key).is_null()) << key;
    EXPECT_FALSE(std::filesystem::exists(fnd::Sandbox::tmp() / "headimagemodify.png"));
    EXPECT_TRUE(net::CookieStore::shared().cookies().empty());
    EXPECT_EQ(tabs->viewControllers()[3]->tabBarItem()->badgeValue(), std::nullopt);
    // These are the colours of the first skin, set although the record that held the skin has been
    // removed.
    expectBars({kSkinOneBar, gfx::Color::white(), ui::StatusBarStyle::LightContent, true,
                gfx::Color::fromRgb255(0, 187, 218)});
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->topViewController(), centre);
    EXPECT_TRUE(service.requests().empty()) << "signing out is local";
}

TEST_F(SettingsScreensTest, TheRowsOpenTheSecurityListTheAboutScreenAndTheFeedbackForm)
{
    auto settings = open(MoreViewController::initWithUserId("7"));
    // The position in this list is the row number in section 1. Each check looks at the runtime
    // type of the pushed screen, so a new row needs its entry at the same position.
    const std::vector<std::function<bool(const std::shared_ptr<ui::ViewController>&)>> expected = {
        [](const auto& top) { return std::dynamic_pointer_cast<ModifyListViewController>(top) != nullptr; },
        [](const auto& top) { return std::dynamic_pointer_cast<AboutViewController>(top) != nullptr; },
        [](const auto& top) { return std::dynamic_pointer_cast<OpinionViewController>(top) != nullptr; },
    };
    for (std::size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(row);
        ui::Driver::tap(*settings->table()->cellForRowAtIndexPath({1, static_cast<int>(row)}));
        testing_support::advance(1);
        auto top = navigation->topViewController();
        EXPECT_TRUE(expected[row](top));
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        navigation->popViewController(false);
        testing_support::advance(1);
        // Coming back must clear the highlight of the tapped row.
        EXPECT_EQ(settings->table()->indexPathForSelectedRow(), std::nullopt);
    }
}

// Covers.

TEST_F(SettingsScreensTest, TheChooserTicksTheStoredCover)
{
    struct Case {
        std::optional<std::string> background;
        int ticked; // 1-based
    };
    const Case cases[] = {{std::nullopt, 1}, {"5", 5}, {"12", 12}, {"", 1}, {"x", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background.value_or("(none)"));
        fnd::Value record = {{"userId", "7"}};
        if (c.background)
            record["background"] = *c.background;
        signIn(record);
        auto chooser = open(BackgroundImageViewController::create());
        auto collection = chooser->collectionView();
        EXPECT_EQ(chooser->title(), "更换背景封面");
        EXPECT_EQ(collection->frame(), gfx::Rect(0, 64, 320, ui::Screen::main().bounds().height() - 64));
        // A collection view keeps cells only for items on or near the screen, so the expected
        // cover is scrolled into view and laid out first. For cover 12 that is item 11.
        collection->scrollRectToVisible(collection->rectForItemAtIndexPath({0, c.ticked - 1}), false);
        collection->layoutIfNeeded();
        for (const auto& path : collection->indexPathsForVisibleItems()) {
            auto cell = std::static_pointer_cast<BackgroundImageCollectionViewCell>(collection->cellForItemAtIndexPath(path));
            // Checked in both directions for each visible cell: the tick shows on the expected
            // cover and is hidden on the others.
            EXPECT_EQ(!cell->hookImageView()->isHidden(), path.row + 1 == c.ticked) << path.row;
        }
        navigation->popToRootViewController(false);
        testing_support::runUntilIdle();
    }
}

TEST_F(SettingsScreensTest, AChosenCoverIsSentStoredOnceAcceptedAndClosesTheChooser)
{
    signIn({{"userId", "7"}, {"background", "10"}});
    auto chooser = open(BackgroundImageViewController::create());
    auto collection = chooser->collectionView();
    EXPECT_EQ(BackgroundImageViewController::coverNumber("10.jpg"), "10");

    // Refused: the chooser stays and nothing is stored.
    service.on(SkinSetting::kMethod, Reply::envelope(3001, "换不了"));
    // Item 3 is the picture 4.jpg, so the mark sent is "4": the number comes from the file name,
    // as coverNumber shows for "10.jpg".
    ui::Driver::tap(*collection->cellForItemAtIndexPath({0, 3}));
    settleRequest(1, *chooser);
    EXPECT_EQ(sent(0), (fnd::Value{{"userId", "7"}, {"type", "1"}, {"mark", "4"}}));
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{" / 换不了"});
    EXPECT_EQ(storedUser()["background"], "10");
    EXPECT_EQ(navigation->topViewController(), chooser);

    // The ticked picture still sends; accepted, it is stored and the chooser closes.
    service.on(SkinSetting::kMethod, Reply::success(fnd::Value::object()));
    collection->scrollRectToVisible(collection->rectForItemAtIndexPath({0, 9}), false);
    collection->layoutIfNeeded();
    // Unlike a swatch, the cover in use can be chosen again: item 9 is cover 10, which is already
    // stored, and a request still goes out. Its success shows in the chooser closing.
    ui::Driver::tap(*collection->cellForItemAtIndexPath({0, 9}));
    EXPECT_EQ(chooser->HUD()->labelText(), "正在更换...");
    settleRequest(2, *chooser);
    EXPECT_EQ(sent(1)["mark"], "10");
    EXPECT_EQ(storedUser()["background"], "10");
    EXPECT_EQ(storedUser()["userId"], "7");
    EXPECT_EQ(navigation->topViewController(), centre);

    // Another one, once the service is gone: the network alert, nothing stored.
    chooser = open(BackgroundImageViewController::create());
    service.stop();
    ui::Driver::tap(*chooser->collectionView()->cellForItemAtIndexPath({0, 0}));
    settle([] { return !ui::Application::shared().alerts().empty(); });
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    EXPECT_EQ(storedUser()["background"], "10");
    EXPECT_FALSE(chooser->HUD()->isShowing());
}

TEST_F(SettingsScreensTest, WhileACoverIsOutThePicturesTakeNoTaps)
{
    holdReplies();
    auto chooser = open(BackgroundImageViewController::create());
    ui::Driver::tap(*chooser->collectionView()->cellForItemAtIndexPath({0, 1}));
    ui::Driver::tap(*chooser->collectionView()->cellForItemAtIndexPath({0, 2}));
    testing_support::runUntil([&] { return service.requestsFor(SkinSetting::kMethod).size() >= 1; }, 10);
    testing_support::advance(1);
    EXPECT_EQ(service.requestsFor(SkinSetting::kMethod).size(), 1u);
    EXPECT_TRUE(chooser->HUD()->isShowing());
    gate.set_value();
    repliesHeld.reset();
    gate = std::promise<void>();
    settle([&] { return navigation->topViewController() == centre; });
    // Item 1 was tapped first and item 2 while its request was held. Cover "2" in the record shows
    // that the first tap counted and the second left no trace.
    EXPECT_EQ(storedUser()["background"], "2");
}

TEST_F(SettingsScreensTest, ALongPressOnAPictureOpensThePreviewAtIt)
{
    auto chooser = open(BackgroundImageViewController::create());
    ui::Driver::longPress(*chooser->collectionView()->cellForItemAtIndexPath({0, 3}), 0.8);
    testing_support::advance(1);
    auto preview = std::dynamic_pointer_cast<PreviewImageViewController>(navigation->topViewController());
    ASSERT_NE(preview, nullptr);
    // displayIndex counts from 0 while the title counts from 1, so item 3 appears as "4/12".
    EXPECT_EQ(preview->displayIndex(), 3);
    EXPECT_EQ(preview->title(), "4/12");
    EXPECT_TRUE(service.requests().empty()) << "a long press chooses nothing";
}

// Preview.

std::vector<std::string> twelveCovers()
{
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i)
        names.push_back(std::to_string(i) + ".jpg");
    return names;
}

TEST_F(SettingsScreensTest, ThePreviewOpensAtItsPictureAndMakesItTheCover)
{
    auto preview = open(PreviewImageViewController::initImageListWithDisplayIndex(twelveCovers(), 3));
    EXPECT_EQ(preview->title(), "4/12");
    // Each page is 20 wider than the screen, and the scroll view starts 10 to the left of it, so
    // the spare width is split between the two sides and lies out of sight at rest. With a 320
    // screen the width is 340, the offset for index 3 is 1020 and the content is 4080 wide.
    const double width = preview->view()->bounds().width() + 20;
    EXPECT_EQ(preview->scrollView()->frame().minX(), -10);
    EXPECT_EQ(preview->scrollView()->contentOffset().x, 3 * width);
    EXPECT_EQ(preview->scrollView()->contentSize().width, 12 * width);
    EXPECT_EQ(preview->pages()[3]->frame(), gfx::Rect(3 * width, 0, width, preview->scrollView()->frame().height()));

    ui::Driver::tap(*preview->setButton());
    settleRequest(1, *preview);
    EXPECT_EQ(sent(0), (fnd::Value{{"userId", "7"}, {"type", "1"}, {"mark", "4"}}));
    EXPECT_EQ(storedUser()["background"], "4");
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "back at the root";
}

TEST_F(SettingsScreensTest, ThePageNumberFollowsTheOffsetAcrossPageBoundaries)
{
    const double w = 340;
    struct Case {
        double offset;
        int number;
    };
    // Page n holds from (n − 1.5)·W + 20 up to (n − 0.5)·W + 20.
    const Case cases[] = {{0, 1}, {189, 1}, {190, 2}, {w, 2}, {1.5 * w + 19.9, 2}, {1.5 * w + 20, 3},
                          {3 * w, 4}, {11 * w, 12}, {-100, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(PreviewImageViewController::pageNumberForOffset(c.offset, w), c.number) << c.offset;

    auto preview = open(PreviewImageViewController::initImageListWithDisplayIndex(twelveCovers(), 0));
    const double width = preview->scrollView()->frame().width();
    // Moving the offset is enough to update number and title, with no end-of-scroll call. The
    // offset is 1730 and page 6 spans 1550 to 1890. Note that currentIndex counts from 1, unlike
    // the index the preview is opened with.
    preview->scrollView()->setContentOffset({5 * width + 30, 0});
    EXPECT_EQ(preview->currentIndex(), 6);
    EXPECT_EQ(preview->title(), "6/12");
}

TEST_F(SettingsScreensTest, APageZoomedAndScrolledAwayComesBackAtZoomOne)
{
    auto preview = open(PreviewImageViewController::initImageListWithDisplayIndex(twelveCovers(), 0));
    auto paging = preview->scrollView();
    const double width = paging->frame().width();

    // A swipe turns the page.
    ui::Driver::drag({300, 300}, {40, 300}, 0.2);
    testing_support::advance(2);
    EXPECT_EQ(paging->contentOffset().x, width);
    EXPECT_EQ(preview->currentIndex(), 2);
    EXPECT_EQ(preview->title(), "2/12");

    auto page = preview->pages()[1];
    // Measured after the swipe has come to rest, because it is a position on the screen and the
    // page has just moved there.
    const gfx::Point centre = ui::Driver::screenCenter(*page->subviews().front());
    ui::Driver::tapAt(centre);
    testing_support::advance(0.2);
    // The second touch carries a tap count of 2 and follows after 0.2 seconds, soon enough to form
    // a double tap with the first and so cancel the single-tap action.
    ui::Driver::tapAt(centre, 2);
    testing_support::advance(1);
    EXPECT_EQ(page->zoomScale(), 2);
    EXPECT_FALSE(preview->hiddenFlag()) << "a double tap is no single tap";

    // A zoomed page takes the finger itself, so the pages turn from code here.
    for (double offset : {2 * width, width}) {
        paging->setContentOffset({offset, 0});
        // Setting the offset from code causes no deceleration, so the delegate call that ends a
        // swipe is made by hand. The loop leaves for page 3 and returns to page 2, whose zoom must
        // by then be 1 again.
        preview->scrollViewDidEndDecelerating(*paging);
    }
    EXPECT_EQ(preview->currentIndex(), 2);
    EXPECT_EQ(page->zoomScale(), 1);
}

TEST_F(SettingsScreensTest, OneTapHidesTheBarsAndTwoTapsZoomInAndOut)
{
    auto preview = open(PreviewImageViewController::initImageListWithDisplayIndex(twelveCovers(), 2));
    auto page = preview->pages()[2];
    const double height = ui::Screen::main().bounds().height();
    EXPECT_EQ(preview->bottomView()->frame(), gfx::Rect(0, height - 40, 320, 40));
    const gfx::Point centre = ui::Driver::screenCenter(*page->subviews().front());

    ui::Driver::tapAt(centre);
    // The full second covers both the wait for a possible second tap and the sliding of the bar.
    // Hidden, the bottom bar lies at y = height, just below the screen, with its size unchanged.
    testing_support::advance(1);
    EXPECT_TRUE(preview->hiddenFlag());
    EXPECT_EQ(preview->bottomView()->frame(), gfx::Rect(0, height, 320, 40));
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    ui::Driver::tapAt(centre);
    testing_support::advance(1);
    EXPECT_EQ(preview->bottomView()->frame(), gfx::Rect(0, height - 40, 320, 40));
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    // Double taps toggle: the first pair goes to 2, the next back to 1. The second that passes
    // after each pair keeps its taps from joining the next one.
    for (double expected : {2.0, 1.0}) {
        ui::Driver::tapAt(centre);
        testing_support::advance(0.2);
        ui::Driver::tapAt(centre, 2);
        testing_support::advance(1);
        EXPECT_EQ(page->zoomScale(), expected);
    }
    EXPECT_FALSE(preview->hiddenFlag());
}

// About.

TEST_F(SettingsScreensTest, TheAboutScreenShowsTheVersionAndOpensTheConfiguredSites)
{
    // Two versions are tried so that a fixed text could not pass. The property list has to be on
    // disk before setMainPath points the bundle at the package, as the screen takes the version
    // from there.
    for (const char* version : {"3.2.0", "4.0.1"}) {
        fnd::Value info = {{"CFBundleIdentifier", "com.example.jobclient"}, {"CFBundleShortVersionString", version}};
        fnd::FileManager::defaultManager().writeAtomically(testing_support::packageDir() / "Info.plist",
                                                           fnd::writePropertyList(info, fnd::PlistFormat::Xml));
        fnd::Bundle::setMainPath(testing_support::packageDir());
        open(AboutViewController::create());
        EXPECT_TRUE(showsText(std::string("软件版本：v") + version)) << version;
        navigation->popToRootViewController(false);
        testing_support::runUntilIdle();
    }
    auto about = open(AboutViewController::create());
    EXPECT_EQ(about->title(), "关于我们");
    for (const char* text : {"Corvana", "官方网站:", "WAP网站:"})
        EXPECT_TRUE(showsText(text)) << text;
    for (const char* site : {"http://www.site.example", "http://m.site.example"}) {
        auto link = ui::ViewQuery::findByText(*window, site);
        ASSERT_NE(link, nullptr) << site;
        ui::Driver::tap(*link);
    }
    // The URLs must match in the order of the taps, so each link opens its own site and opens it
    // once.
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              (std::vector<std::string>{"http://www.site.example", "http://m.site.example"}));
}

// Favourites hub.

TEST_F(SettingsScreensTest, TheHubRowsPushTheirListsAndTheHubComesBackWithItsBar)
{
    // The bar starts hidden, as a previous screen might have left it, so the hub has to show it
    // itself on appearing.
    navigation->setNavigationBarHidden(true, false);
    auto hub = open(CollectionRecordsViewController::create());
    EXPECT_EQ(hub->title(), "收藏记录");
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    const std::vector<std::function<bool(const std::shared_ptr<ui::ViewController>&)>> expected = {
        [](const auto& top) { return std::dynamic_pointer_cast<CollectMessageViewController>(top) != nullptr; },
        [](const auto& top) {
            auto talks = std::dynamic_pointer_cast<CareerTalkListViewController>(top);
            return talks && talks->flag() == "1";
        },
        [](const auto& top) { return std::dynamic_pointer_cast<InviteViewController>(top) != nullptr; },
    };
    for (std::size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(row);
        ui::Driver::tap(*hub->table()->cellForRowAtIndexPath({0, static_cast<int>(row)}));
        testing_support::advance(1);
        // The screen right above the hub: a list may push a sign-in of its own on appearing.
        const auto& stack = navigation->viewControllers();
        // Looks up the hub in the stack and takes its successor, not the top, and asserts first
        // that there is one before reading past the hub.
        auto at = std::find(stack.begin(), stack.end(), hub);
        ASSERT_TRUE(at != stack.end() && at + 1 != stack.end());
        auto pushed = *(at + 1);
        EXPECT_TRUE(expected[row](pushed));
        EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
        // Alerts raised by the pushed list are dismissed before going back. The bar is then hidden
        // again, so that the hub must restore it on every return, not just on its first
        // appearance.
        takeAlerts();
        navigation->setNavigationBarHidden(true, false);
        // Pops to the hub by identity, because one pop would stop too early if a sign-in lies on
        // top of the list.
        navigation->popToViewController(hub, false);
        testing_support::advance(1);
        EXPECT_FALSE(navigation->isNavigationBarHidden());
        EXPECT_EQ(hub->table()->indexPathForSelectedRow(), std::nullopt);
    }
}

} // namespace
