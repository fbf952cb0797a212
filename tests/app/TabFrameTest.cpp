/*
 * Tests the tab frame: its four tabs, the style that each skin gives to the bars, the tab
 * selection rules, the page views logged on taps, and the web page on the guidance tab. The skin
 * is read from the stored "UserData" record, so a test stores a record and then either launches or
 * posts the login notification. What the frame shows is gathered into one FrameStyle and compared
 * as a whole, so a part left over from the earlier skin is noticed. Tab taps go through
 * ControllerDriver, which unlike setting the index in code brings in the refusal and logging
 * rules.
 */
#include "tests/app/AppTest.h"

#include "core/BaseViewController.h"
#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/WebView.h"
#include "web/JobGuidVC.h"

#include <algorithm>
#include <cmath>

namespace app_testing {
namespace {

// Red, green and blue run from 0 to 255, while alpha runs from 0 to 1.
gfx::Color rgb(double red, double green, double blue, double alpha = 1)
{
    return gfx::Color::fromRgb255(red, green, blue, alpha);
}

// The style a person sees on the frame, gathered from the tab bar and every navigation bar.
struct FrameStyle {
    gfx::Color selectedTab;
    // Taken from the first pixel of the bar's background image, because the skin colours the bar
    // with a picture.
    gfx::Color bar;
    gfx::Color barText;
    gfx::Color barTint;
    ui::StatusBarStyle statusBar;
    // The stored "rightBarBtnColorIsWhite" setting, which goes with the skins that use white bar
    // text.
    bool flag;
};

class TabFrameTest : public AppTest {
protected:
    std::vector<std::shared_ptr<ui::NavigationController>> navigations()
    {
        std::vector<std::shared_ptr<ui::NavigationController>> result;
        // A tab that is not a navigation controller becomes a null entry, so the order and number
        // of tabs are kept.
        for (const auto& controller : tabFrame().viewControllers())
            result.push_back(std::dynamic_pointer_cast<ui::NavigationController>(controller));
        return result;
    }

    // Every bar must agree; the first one's values are returned.
    FrameStyle style()
    {
        FrameStyle first {};
        bool have = false;
        for (const auto& navigation : navigations()) {
            const auto& bar = navigation->navigationBar();
            const auto background = bar->backgroundImage(ui::BarMetrics::Default);
            // This check does not stop the test, so the colour below falls back to clear when
            // there is no image.
            EXPECT_TRUE(background);
            FrameStyle current {tabFrame().tabBar()->tintColor(),
                background ? gfx::Color::fromPremultipliedArgb(background->pixel(0, 0)) : gfx::Color::clear(),
                bar->titleTextAttributes().color.value_or(gfx::Color::clear()), bar->tintColor(),
                ui::Application::shared().statusBarStyle(), Common::boolFromUserDefaults("rightBarBtnColorIsWhite")};
            EXPECT_EQ(bar->titleTextAttributes().font, gfx::Font::helveticaBold(18));
            if (have) {
                // A skin must reach the bars of all the tabs, including those not on screen, so
                // the later bars are held against the first.
                EXPECT_EQ(current.bar, first.bar);
                EXPECT_EQ(current.barText, first.barText);
            } else {
                first = current;
                have = true;
            }
        }
        return first;
    }

    void expectStyle(const FrameStyle& expected)
    {
        const FrameStyle seen = style();
        // The tab tint and the bar colour are compared with a tolerance, the bar colour having
        // passed through pixels; the remaining values are compared exactly.
        EXPECT_TRUE(near(seen.selectedTab, expected.selectedTab));
        EXPECT_TRUE(near(seen.bar, expected.bar));
        EXPECT_EQ(seen.barText, expected.barText);
        EXPECT_EQ(seen.barTint, expected.barTint);
        EXPECT_EQ(seen.statusBar, expected.statusBar);
        EXPECT_EQ(seen.flag, expected.flag);
    }

    // Pixels keep 8 bits per channel.
    static bool near(gfx::Color a, gfx::Color b)
    {
        // One 8-bit step is 1/255, about 0.0039, so 0.01 lets a channel differ by two steps
        // (0.0078) but not by three (0.0118).
        return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01
            && std::abs(a.alpha - b.alpha) < 0.01;
    }

    static void signIn(const std::string& skin)
    {
        // The record is stored first, because the notification only tells the frame to read it.
        // Callers check the style straight after the post, so it has to be applied by the time
        // this returns.
        storeUser({{"userId", "1024"}, {"skin", skin}});
        fnd::NotificationCenter::defaultCenter().post(MainTabBarViewController::kUserDidLoginNotification);
    }

    static int count(const std::vector<std::string>& codes, const std::string& code)
    {
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

    // Also the fallback look: a launch with no skin, or with an unknown one, ends here.
    const FrameStyle skinOne {rgb(0, 187, 218), rgb(49, 57, 70), gfx::Color::white(), gfx::Color::white(),
        ui::StatusBarStyle::LightContent, true};
    // The light skin: black text, the default status bar and a false flag, the opposite of skin
    // one in each of these, so a change between the two shows in every field.
    const FrameStyle skinThree {rgb(255, 0, 131), rgb(233, 233, 233), gfx::Color::black(), gfx::Color::black(),
        ui::StatusBarStyle::Default, false};
};

TEST_F(TabFrameTest, FourTabsInOrderWithTheirTitlesAndPictures)
{
    launch();
    // Each row holds the title, the normal picture and the selected picture, in the order of the
    // tabs.
    const std::vector<std::array<const char*, 3>> tabs {{"Corvana", "foot01", "foot01on"},
        {"求职指导", "theme01_foot02", "theme01_foot02on"}, {"发现", "foot04", "foot04on"}, {"我", "foot03", "foot03on"}};
    const auto controllers = navigations();
    ASSERT_EQ(controllers.size(), tabs.size());
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        SCOPED_TRACE(tabs[index][0]);
        ASSERT_TRUE(controllers[index]);
        const auto item = controllers[index]->tabBarItem();
        EXPECT_EQ(item->title(), tabs[index][0]);
        ASSERT_TRUE(item->image() && item->selectedImage());
        // The pictures are separate objects, so they are compared by their encoded bytes.
        EXPECT_EQ(item->image()->pngData(), Common::fileLoadPNGWithName(tabs[index][1])->pngData());
        EXPECT_EQ(item->selectedImage()->pngData(), Common::fileLoadPNGWithName(tabs[index][2])->pngData());
        EXPECT_TRUE(std::dynamic_pointer_cast<BaseViewController>(controllers[index]->viewControllers().front()));
    }
    // The second tab's first screen is a web page, whose address is the web root from the settings
    // followed by a fixed path.
    auto guide = std::dynamic_pointer_cast<JobGuidVC>(controllers[1]->viewControllers().front());
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->url(), service.baseURL() + "/touch/zt/zdlm/");
    for (const std::string& flag : {guide->isCheckLogin(), guide->isShowNav(), guide->isPassPort(), guide->isOrginURL()})
        EXPECT_EQ(flag, "0");
    EXPECT_EQ(tabFrame().selectedIndex(), 0);
    EXPECT_EQ(tabFrame().supportedInterfaceOrientations(), ui::InterfaceOrientationMask::Portrait);
    for (const auto& navigation : controllers)
        EXPECT_EQ(navigation->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::Portrait);
}

TEST_F(TabFrameTest, SignedOutTheFirstSkinStylesEverything)
{
    launch();
    expectStyle(skinOne);
    EXPECT_EQ(Common::getBtnColor(), rgb(158, 166, 180));
    // The launch itself writes this value; the test of the refused tab has to overwrite it
    // afterwards.
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("isFirstLogin"), "no");
}

TEST_F(TabFrameTest, SkinThreeAtStartDrawsLightBarsWithBlackTextAndABlackBackArrow)
{
    // Stored before the launch, so that the frame takes this skin from the start without any login
    // notification.
    storeUser({{"userId", "1024"}, {"skin", "3"}});
    launch();
    expectStyle(skinThree);
    EXPECT_EQ(Common::getBtnColor(), rgb(132, 139, 150));

    auto screen = BaseViewController::create();
    navigations()[0]->pushViewController(screen, false);
    testing_support::runUntilIdle();
    screen->initNavBar();
    screen->setBackBtmTitle("返回");
    ASSERT_TRUE(screen->leftBtn()->arrow()->image());
    // On the light bar the back arrow needs its own dark picture, and the title beside it turns
    // black as well.
    EXPECT_EQ(screen->leftBtn()->arrow()->image()->pngData(), Common::fileLoadPNGWithName("ico_backon2")->pngData());
    EXPECT_EQ(screen->leftBtn()->titleLa()->textColor(), gfx::Color::black());
}

TEST_F(TabFrameTest, EmptyMissingOrUnknownSkinsStyleAsTheFirst)
{
    // Covers an empty skin, a missing one, the numbers 0 and 5 just outside 1 to 4, text that is
    // not a number, and the empty record of a user who is not signed in.
    const std::vector<fnd::Value> records {{{"userId", "7"}, {"skin", ""}}, {{"userId", "7"}}, {{"userId", "7"}, {"skin", "0"}},
        {{"userId", "7"}, {"skin", "5"}}, {{"userId", "7"}, {"skin", "x"}}, {{"userId", ""}, {"skin", ""}}};
    for (const auto& record : records) {
        SCOPED_TRACE(record.dump());
        // Ends the previous launch by hand, dropping the delegate and closing the databases, and
        // then resets the application, so that each record gets a fresh start. The service from
        // SetUp keeps running.
        TearDown();
        ui::Application::resetForTesting();
        storeUser(record);
        launch();
        expectStyle(skinOne);
        EXPECT_EQ(Common::getBtnColor(), rgb(158, 166, 180));
    }
}

TEST_F(TabFrameTest, ButtonColourFollowsTheSkinNumber)
{
    struct Case {
        fnd::Value skin;
        gfx::Color colour;
    };
    // No launch is needed, since the colour is worked out from the record at each call. The text
    // "4" and the number 4 give the same colour, and "9" falls back to that of skin one.
    const std::vector<Case> cases {{"1", rgb(158, 166, 180)}, {"2", rgb(0, 195, 195, 0.9)}, {"3", rgb(132, 139, 150)},
        {"4", rgb(113, 176, 205, 0.9)}, {4, rgb(113, 176, 205, 0.9)}, {"9", rgb(158, 166, 180)}, {nullptr, rgb(158, 166, 180)}};
    for (const auto& testCase : cases) {
        fnd::Value record {{"userId", "1"}};
        // A null skin in the table means a record without the key, not one holding null.
        if (!testCase.skin.is_null())
            record["skin"] = testCase.skin;
        storeUser(record);
        EXPECT_EQ(Common::getBtnColor(), testCase.colour) << testCase.skin.dump();
    }
    fnd::UserDefaults::standard().removeObjectForKey("UserData");
    EXPECT_EQ(Common::getBtnColor(), rgb(158, 166, 180));
}

TEST_F(TabFrameTest, SigningInAppliesTheWholeStyleOfTheNewSkin)
{
    // Starting from the light skin makes the first change flip the text, the tint, the status bar
    // and the flag together.
    storeUser({{"userId", "1024"}, {"skin", "3"}});
    launch();
    expectStyle(skinThree);

    signIn("1");
    expectStyle(skinOne);

    signIn("4");
    expectStyle({rgb(113, 176, 205), rgb(113, 176, 205), gfx::Color::white(), gfx::Color::white(),
        ui::StatusBarStyle::LightContent, true});

    signIn("3");
    expectStyle(skinThree);

    // A record without a skin changes nothing.
    storeUser({{"userId", "1024"}});
    // At launch the same record would give skin one; on a login the frame keeps the style it has.
    fnd::NotificationCenter::defaultCenter().post(MainTabBarViewController::kUserDidLoginNotification);
    expectStyle(skinThree);
}

TEST_F(TabFrameTest, TheMeTabIsRefusedWhileTheFirstSignInIsPending)
{
    launch();
    // Set after the launch, which writes "no" and would undo it.
    fnd::UserDefaults::standard().setString("isFirstLogin", "yes");
    // Fails only if the tap is reported as taken and the fourth tab is really selected; the next
    // line checks that the frame stayed on the first tab.
    EXPECT_FALSE(ui::ControllerDriver::tapTab(tabFrame(), 3) && tabFrame().selectedIndex() == 3);
    EXPECT_EQ(tabFrame().selectedIndex(), 0);

    ui::ControllerDriver::tapTab(tabFrame(), 2);
    testing_support::advance(1);
    EXPECT_EQ(tabFrame().selectedIndex(), 2);
    // Moving to another tab ends the pending state, which is why the same tap on the fourth tab
    // works below.
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("isFirstLogin"), "no");

    ui::ControllerDriver::tapTab(tabFrame(), 3);
    testing_support::advance(1);
    EXPECT_EQ(tabFrame().selectedIndex(), 3);
}

TEST_F(TabFrameTest, TappedTabsLogTheirPageViewsAndCodeSelectionLogsNothing)
{
    launch();
    const auto before = heldPageViews();
    tabFrame().setSelectedIndex(2);
    testing_support::advance(1);
    EXPECT_EQ(heldPageViews(), before);

    // Back to the first tab, so that the taps in the order 2, 1, 0 are each a real change of tab.
    tabFrame().setSelectedIndex(0);
    for (const auto& [tab, code] : std::vector<std::pair<std::size_t, std::string>> {{2, "139"}, {1, "138"}, {0, "137"}}) {
        // The launch or an earlier step may have logged this code already, so only the increase
        // counts.
        const int logged = count(heldPageViews(), code);
        ui::ControllerDriver::tapTab(tabFrame(), tab);
        testing_support::advance(1);
        EXPECT_EQ(count(heldPageViews(), code), logged + 1) << code;
    }
}

TEST_F(TabFrameTest, TheGuidanceTabShowsItsPageWhateverThePaceOfTabSwitchesAroundAPop)
{
    // The page lies on the window only while its screen shows; a screen pushed over it and
    // popped, with the tabs switched while the pop still moves, or after it.
    struct Case {
        const char* name;
        double beforeLeaving; // clock seconds between the pop and the switch away
        double beforeComing; // and between that and the switch back
    };
    // At a factor of 0.9 the switch away falls in the last tenth of the pop, while the zeros put
    // it at the very beginning.
    const Case cases[] = {
        { "both switches during the pop", 0, 0 },
        { "away during the pop, back after it", 0, 1 },
        { "away as the pop nears its end", ui::NavigationController::transitionDuration * 0.9, 0 },
        { "both after the pop", 1, 1 },
    };
    launch();
    // Animations end by the clock, as on the phone: a tap can come while one still moves.
    ui::AnimationTiming::setWatchesClock(true);
    auto guidance = std::dynamic_pointer_cast<JobGuidVC>(navigations()[1]->viewControllers().front());
    ASSERT_TRUE(guidance);
    // The web view must exist, lie on a window and really be visible; the null check has to come
    // first, as the later parts use the view.
    const auto pageShows = [&] {
        const auto& page = guidance->web();
        return page && page->window() && ui::ViewQuery::isVisibleOnScreen(*page);
    };
    ASSERT_TRUE(ui::ControllerDriver::tapTab(tabFrame(), 1));
    testing_support::advance(1);
    ASSERT_TRUE(pageShows());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pushed = ui::ViewController::create();
        // With the tab bar hidden by the push, the pop has to bring it back as well, while the
        // tabs are being switched.
        pushed->setHidesBottomBarWhenPushed(true);
        navigations()[1]->pushViewController(pushed, true);
        testing_support::advance(1);
        ASSERT_FALSE(pageShows()) << "the page lies over the screen pushed over its own";

        navigations()[1]->popViewController(true);
        // With 0 the clock does not move, so the next tap arrives while the pop is still running.
        testing_support::advance(c.beforeLeaving);
        ASSERT_TRUE(ui::ControllerDriver::tapTab(tabFrame(), 0));
        testing_support::advance(c.beforeComing);
        EXPECT_FALSE(pageShows()) << "the page lies over another tab";
        // A late end of the pop must not tell the screen that it is showing while the first tab is
        // selected.
        EXPECT_FALSE(guidance->isAppearing()) << "told it shows while another tab does";
        ASSERT_TRUE(ui::ControllerDriver::tapTab(tabFrame(), 1));
        testing_support::advance(1);
        EXPECT_TRUE(pageShows());
        // Each case ends with the page showing on the second tab, which is the state the next case
        // starts from.
        EXPECT_TRUE(guidance->hasAppeared());
    }
}

} // namespace
} // namespace app_testing
