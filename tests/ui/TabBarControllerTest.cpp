/*
 * Checks a tab bar controller from three sides: what its delegate is asked and told, which
 * appearance events its screens log, and what the rendered window looks like. The fixture wraps
 * four logging screens in navigation controllers, makes them the tabs of a root controller and
 * empties the log, so a test sees just the events it causes. Taps go through the simulated driver,
 * while selections from code call the controller directly, and the two paths differ in whether the
 * delegate hears of them. The rendering tests read single pixels of window snapshots, so their
 * coordinates depend on the layout and on the snapshot's scale.
 */
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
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

// Writes each question and notice down with the tab's index, so that one comparison of the events
// checks order, number and target together.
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
    // A controller that is not among the tabs gives the list's size, for example 4 with four tabs,
    // and not -1.
    static long indexOf(ui::TabBarController& tabs, const std::shared_ptr<ui::ViewController>& controller)
    {
        const auto& list = tabs.viewControllers();
        return std::find(list.begin(), list.end(), controller) - list.begin();
    }

    Strings events;
    // The answer to the should-select question; a test sets it to false before tapping to refuse
    // the tap.
    bool allow = true;
};

class TabBarControllerTest : public UiTest {
protected:
    // The delegate is attached after the tabs are set and the log is drained last, so that the
    // loading and appearing of the first screen does not show up in a test's expectations.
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
        // The vector holds navigation controllers, but the call takes plain view controllers;
        // building the list from iterators converts each pointer.
        tabs->setViewControllers({navigations.begin(), navigations.end()});
        tabs->setDelegate(delegate);
        ui::ViewController::setRootViewController(*window, tabs);
        drain(log);
    }

    std::shared_ptr<ui::View> tabButton(std::size_t index) { return tabs->tabBar()->viewForItem(index); }

    std::shared_ptr<LoggingController::Log> log = std::make_shared<LoggingController::Log>();
    // The screens inside the navigation controllers, at the same indexes as those in navigations,
    // so that screens[2] is the root of navigations[2].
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
    // The bar takes the lowest 49 points of the window over its full width of 320.
    EXPECT_EQ(tabs->tabBar()->frame(), (gfx::Rect{0, window->bounds().height() - 49, 320, 49}));
    EXPECT_EQ(ui::ViewQuery::findByText(*tabs->tabBar(), "发现"), tabButton(2));
}

TEST_F(TabBarControllerTest, APersonsTapOnATabAsksAndTellsTheDelegate)
{
    ASSERT_TRUE(ui::Driver::tap(*tabButton(2)));

    EXPECT_EQ(delegate->events, (Strings{"should 2", "did 2"}));
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(tabs->selectedViewController(), navigations[2]);
    // The new screen loads before the old one is told it will go. Both will-events come before
    // both did-events, so neither screen counts as settled while the other has not yet been
    // warned.
    EXPECT_EQ(drain(log), (Strings{"S2 load", "S0 will-disappear", "S2 will-appear", "S0 did-disappear", "S2 did-appear"}));
    // The old tab's view leaves the hierarchy and is not merely covered by the new one.
    EXPECT_FALSE(navigations[0]->view()->superview());
}

TEST_F(TabBarControllerTest, ARefusedTapKeepsTheSelection)
{
    delegate->allow = false;
    ui::Driver::tap(*tabButton(3));

    EXPECT_EQ(delegate->events, (Strings{"should 3"}));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // SetUp drained the log, so an empty log proves that the fourth screen was neither loaded nor
    // shown.
    EXPECT_TRUE(log->empty());
}

TEST_F(TabBarControllerTest, ChoosingATabFromCodeAsksAndTellsNothing)
{
    tabs->setSelectedIndex(2);
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(drain(log), (Strings{"S2 load", "S0 will-disappear", "S2 will-appear", "S0 did-disappear", "S2 did-appear"}));

    tabs->setSelectedViewController(navigations[1]);
    // With four tabs the valid indexes are 0 to 3, so 7 is ignored and the tab chosen just before
    // stays selected.
    tabs->setSelectedIndex(7);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(TabBarControllerTest, TappingTheSelectedTabTakesItsStackBackToTheRoot)
{
    // The push is not animated, so the stack is two deep by the time the tap arrives.
    navigations[0]->pushViewController(LoggingController::create("deep", log), false);
    ui::Driver::tap(*tabButton(0));
    runUntilIdle();
    EXPECT_EQ(navigations[0]->viewControllers().size(), 1u);
    // The delegate is asked and told even though the selected index does not change.
    EXPECT_EQ(delegate->events, (Strings{"should 0", "did 0"}));
}

TEST_F(TabBarControllerTest, AScreenThatHidesTheBottomBarHidesItInThePictureUntilItIsPopped)
{
    const gfx::Color barColor = gfx::Color::fromRgb255(200, 30, 30);
    tabs->tabBar()->setBarTintColor(barColor);
    // The bar is 49 high, so 25 points above the window's lower edge is about its middle. The
    // snapshots here use scale 1, which makes points and pixels the same.
    const int barRow = static_cast<int>(window->bounds().height()) - 25;
    // Takes a new snapshot on each call, since an earlier picture would not show a bar hidden or
    // shown later.
    auto colorAtBar = [&] { return window->snapshot(1).colorAt(30, barRow); };
    EXPECT_EQ(colorAtBar(), barColor);

    auto detail = LoggingController::create("detail", log);
    detail->setHidesBottomBarWhenPushed(true);
    navigations[0]->pushViewController(detail, true);
    runUntilIdle();
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    // The flag alone would not prove that the space is filled: the pushed screen's white has to
    // reach down to where the bar was.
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
    // Four tabs share 320 points, so the fourth covers x from 240 to 319. The loop looks 10 points
    // below the bar's upper edge and stops at the first pixel that is clearly red.
    const double top = window->bounds().height() - 49;
    bool red = false;
    for (int x = 240; x < 320 && !red; ++x) {
        const gfx::Color color = picture.colorAt(x, static_cast<int>(top) + 10);
        red = color.red > 0.9 && color.green < 0.35 && color.blue < 0.35;
    }
    EXPECT_TRUE(red);
}

// A list screen of the client's kind: a plain table under the navigation bar.
class ListScreen : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    void viewDidLoad() override
    {
        setTitle("职位推荐");
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::create("分享"));
        table = ui::TableView::create(view()->bounds());
        // The table wants a shared pointer to another base class, so the controller's own shared
        // pointer is cast across. This needs the screen to be held by a shared pointer, as
        // make_shared does below.
        table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(sharedController()));
        table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(sharedController()));
        // The table fills the whole view, so the insets keep its content clear of the 64 points at
        // the top and the 49 of the tab bar. The offset of -64 then starts the content right below
        // the navigation bar.
        table->setContentInset({64, 0, 49, 0});
        table->setContentOffset({0, -64});
        view()->addSubview(table);
    }
    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override { return section == 0 ? 3 : 8; }
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView&, int section) override
    {
        return section == 0 ? "每日高薪" : "附近兼职";
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) override
    {
        auto cell = tableView.dequeueReusableCell("Cell");
        if (!cell)
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Value1, "Cell");
        const char* jobs[] = {"产品经理", "Java开发工程师", "销售代表", "UI设计师"};
        // Adding the section shifts the list by one: row 0 of section 1 shows the second title,
        // and row 3 wraps round to the first. The pay rises with the row, so row 2 reads 6000.
        cell->textLabel()->setText(jobs[(path.row + path.section) % 4]);
        cell->detailTextLabel()->setText(std::to_string(4000 + 1000 * path.row) + "元");
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    std::shared_ptr<ui::TableView> table;
};

// A circle 20 points wide with a margin of 2 on each side, drawn in black. As the bar shows it in
// the tint or in grey, the test can tell that just the icon's shape is used and not its own
// colour.
gfx::Image roundIcon()
{
    gfx::ImageContext context({24, 24}, false, 2);
    context.painter().setFillColor(gfx::Color::black());
    context.painter().fillEllipse({2, 2, 20, 20});
    return context.image();
}

TEST_F(TabBarControllerTest, TabsNavigationAndATableRenderAsAPersonSeesThem)
{
    const gfx::Color barColor = gfx::Color::fromRgb255(49, 57, 70);
    const gfx::Color selectedColor = gfx::Color::fromRgb255(0, 187, 218);
    auto list = std::make_shared<ListScreen>();
    auto navigation = ui::NavigationController::create(list);
    navigation->navigationBar()->setBackgroundImage(gfx::Image::filled(barColor));
    navigation->navigationBar()->setTitleTextAttributes({gfx::Color::white(), gfx::Font::helveticaBold(18)});
    navigation->navigationBar()->setTintColor(gfx::Color::white());
    navigation->tabBarItem()->setTitle("Corvana");
    navigations[0] = navigation;
    // Replacing an entry in the fixture's vector does not reach the controller, so the tabs have
    // to be set again.
    tabs->setViewControllers({navigations.begin(), navigations.end()});
    for (const auto& each : navigations)
        each->tabBarItem()->setImage(roundIcon());
    navigations[3]->tabBarItem()->setBadgeValue("5");
    tabs->tabBar()->setTintColor(selectedColor);
    window->layoutIfNeeded();

    const gfx::Image picture = window->snapshot(2);
    testing_support::keepPicture(picture, "tabs-navigation-table.png");
    const double height = window->bounds().height();
    // The bar's colour reaches up under the status bar; the white title sits in its middle.
    EXPECT_EQ(picture.colorAt(10, 10), barColor);
    // At scale 2 this is 60 points down, still inside the bar, which ends at 64.
    EXPECT_EQ(picture.colorAt(10, 2 * 60), barColor);
    // The exact place of a glyph depends on the font, so the search runs over the points 120 to
    // 199, around the middle of the 320 wide bar, until one nearly white pixel turns up.
    bool whiteTitle = false;
    for (int x = 240; x < 400 && !whiteTitle; ++x)
        whiteTitle = picture.colorAt(x, 2 * 42).red > 0.9 && picture.colorAt(x, 2 * 42).blue > 0.9;
    EXPECT_TRUE(whiteTitle);
    // The first section's header starts under the bar, then the rows.
    ASSERT_TRUE(list->table->headerViewForSection(0));
    EXPECT_EQ(list->table->headerViewForSection(0)->convertPointToView({0, 0}, nullptr).y, 64);
    // The section header takes 22 points below the bar, which puts the first row at 64 + 22 = 86.
    EXPECT_EQ(list->table->cellForRowAtIndexPath({0, 0})->convertPointToView({0, 0}, nullptr).y, 64 + 22);
    // The selected tab's icon in the tint, another's in grey.
    const int iconRow = static_cast<int>(2 * (height - 49 + 4 + 15));
    // Each tab is 80 points wide, so 40 is the middle of the first and 120 that of the second. In
    // a window 568 high the row is 2 * (568 - 49 + 4 + 15) = 1076.
    EXPECT_EQ(picture.colorAt(2 * 40, iconRow), selectedColor);
    const gfx::Color other = picture.colorAt(2 * 120, iconRow);
    EXPECT_NEAR(other.red, 146 / 255.0, 0.02);
    EXPECT_NEAR(other.blue, 146 / 255.0, 0.02);

    // A detail pushed over the list: a white back arrow titled after the list, no tab bar.
    auto detail = LoggingController::create("detail", log);
    detail->setTitle("职位详情");
    detail->setHidesBottomBarWhenPushed(true);
    // Without an animation the snapshot needs a layout pass but no running of the clock.
    navigation->pushViewController(detail, false);
    window->layoutIfNeeded();
    const gfx::Image pushed = window->snapshot(2);
    testing_support::keepPicture(pushed, "pushed-detail.png");
    auto back = navigation->navigationBar()->backButton();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currentTitle(), "职位推荐");
    EXPECT_EQ(pushed.colorAt(2 * 160, iconRow), gfx::Color::white());
}

} // namespace
