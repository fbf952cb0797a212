#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarControllerDelegate.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/ViewQuery.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ControllerTesting.h"
#include "tests/ui/UiTest.h"

using testing_support::runUntilIdle;

namespace {

using Strings = std::vector<std::string>;

class RecordingTabDelegate : public ui::TabBarControllerDelegate {
public:
    bool tabBarControllerShouldSelectViewController(ui::TabBarController& tabs,
        const std::shared_ptr<ui::ViewController>& controller) override
    {
        events.push_back("should " + std::to_string(indexOf(tabs, controller)));
        return allow;
    }
    void tabBarControllerDidSelectViewController(ui::TabBarController& tabs,
        const std::shared_ptr<ui::ViewController>& controller) override
    {
        events.push_back("did " + std::to_string(indexOf(tabs, controller)));
    }
    static long indexOf(ui::TabBarController& tabs, const std::shared_ptr<ui::ViewController>& controller)
    {
        const auto& list = tabs.viewControllers();
        return std::find(list.begin(), list.end(), controller) - list.begin();
    }

    Strings events;
    bool allow = true;
};

class TabBarControllerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        const char* titles[] = {"首页", "求职指导", "发现", "我"};
        for (int i = 0; i < 4; ++i) {
            auto screen = LoggingController::create("S" + std::to_string(i), log);
            auto navigation = ui::NavigationController::create(screen);
            navigation->tabBarItem()->setTitle(titles[i]);
            screens.push_back(screen);
            navigations.push_back(navigation);
        }
        tabs = ui::TabBarController::create();
        tabs->setViewControllers({navigations.begin(), navigations.end()});
        tabs->setDelegate(delegate);
        ui::ViewController::setRootViewController(*window, tabs);
        drain(log);
    }

    std::shared_ptr<ui::View> tabButton(std::size_t index) { return tabs->tabBar()->viewForItem(index); }

    std::shared_ptr<LoggingController::Log> log = std::make_shared<LoggingController::Log>();
    std::vector<std::shared_ptr<LoggingController>> screens;
    std::vector<std::shared_ptr<ui::NavigationController>> navigations;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<RecordingTabDelegate> delegate = std::make_shared<RecordingTabDelegate>();
};

TEST_F(TabBarControllerTest, StartsOnTheFirstTabWithOnlyItsScreenLoaded)
{
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(screens[0]->isViewLoaded());
    EXPECT_FALSE(screens[1]->isViewLoaded());
    EXPECT_EQ(screens[2]->tabBarController(), tabs);
    EXPECT_EQ(tabs->tabBar()->frame(), (gfx::Rect{0, window->bounds().height() - 49, 320, 49}));
    EXPECT_EQ(ui::ViewQuery::findByText(*tabs->tabBar(), "发现"), tabButton(2));
}

TEST_F(TabBarControllerTest, APersonsTapOnATabAsksAndTellsTheDelegate)
{
    ASSERT_TRUE(ui::Driver::tap(*tabButton(2)));

    EXPECT_EQ(delegate->events, (Strings{"should 2", "did 2"}));
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(tabs->selectedViewController(), navigations[2]);
    EXPECT_EQ(drain(log), (Strings{"S2 load", "S0 will-disappear", "S2 will-appear", "S0 did-disappear", "S2 did-appear"}));
    EXPECT_FALSE(navigations[0]->view()->superview());
}

TEST_F(TabBarControllerTest, ARefusedTapKeepsTheSelection)
{
    delegate->allow = false;
    ui::Driver::tap(*tabButton(3));

    EXPECT_EQ(delegate->events, (Strings{"should 3"}));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(log->empty());
}

TEST_F(TabBarControllerTest, ChoosingATabFromCodeAsksAndTellsNothing)
{
    tabs->setSelectedIndex(2);
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(drain(log), (Strings{"S2 load", "S0 will-disappear", "S2 will-appear", "S0 did-disappear", "S2 did-appear"}));

    tabs->setSelectedViewController(navigations[1]);
    tabs->setSelectedIndex(7);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(TabBarControllerTest, TappingTheSelectedTabTakesItsStackBackToTheRoot)
{
    navigations[0]->pushViewController(LoggingController::create("deep", log), false);
    ui::Driver::tap(*tabButton(0));
    runUntilIdle();
    EXPECT_EQ(navigations[0]->viewControllers().size(), 1u);
    EXPECT_EQ(delegate->events, (Strings{"should 0", "did 0"}));
}

TEST_F(TabBarControllerTest, AScreenThatHidesTheBottomBarHidesItInThePictureUntilItIsPopped)
{
    const gfx::Color barColor = gfx::Color::fromRgb255(200, 30, 30);
    tabs->tabBar()->setBarTintColor(barColor);
    const int barRow = static_cast<int>(window->bounds().height()) - 25;
    auto colorAtBar = [&] { return window->snapshot(1).colorAt(30, barRow); };
    EXPECT_EQ(colorAtBar(), barColor);

    auto detail = LoggingController::create("detail", log);
    detail->setHidesBottomBarWhenPushed(true);
    navigations[0]->pushViewController(detail, true);
    runUntilIdle();
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(colorAtBar(), gfx::Color::white());
    // Nothing can tap the hidden bar.
    ui::Driver::tapAt({280, static_cast<double>(barRow)});
    EXPECT_TRUE(delegate->events.empty());

    navigations[0]->popViewController(true);
    runUntilIdle();
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    EXPECT_EQ(colorAtBar(), barColor);
}

TEST_F(TabBarControllerTest, ItemsShowTheirBadges)
{
    navigations[3]->tabBarItem()->setBadgeValue("5");
    const auto state = tabButton(3)->describedState();
    EXPECT_NE(std::find(state.begin(), state.end(), "badge=5"), state.end());
    // A red mark above the fourth tab's image.
    const auto picture = window->snapshot(1);
    const double top = window->bounds().height() - 49;
    bool red = false;
    for (int x = 240; x < 320 && !red; ++x) {
        const gfx::Color color = picture.colorAt(x, static_cast<int>(top) + 10);
        red = color.red > 0.9 && color.green < 0.35 && color.blue < 0.35;
    }
    EXPECT_TRUE(red);
}

} // namespace
