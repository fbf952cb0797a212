/*
 * Checks the base screen and its helpers: the progress overlays, the table with its footer, the
 * navigation bar items, and the text and date utilities. Tests that need a real surrounding call
 * show(), which puts the screen on a navigation stack inside a visible window, and then call the
 * screen's own init methods before reading the parts those create. Delayed or queued work is
 * driven by runUntilIdle and advance, so a test can look at the state just before and just after
 * it takes effect. PagedScreen replaces the load and end-of-refresh hooks to count the footer's
 * calls.
 */
#include "core/BaseViewController.h"
#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "core/MBProgressSub.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts its loads and the footer's end-of-refresh calls in a tally that outlives it.
class PagedScreen : public BaseViewController {
public:
    // Held by shared pointer from both the test and the screen, so the counts can still be read
    // once the screen is destroyed.
    struct Tally {
        int loads = 0;
        int refreshEnds = 0;
    };
    explicit PagedScreen(std::shared_ptr<Tally> tally) : tally_(std::move(tally)) { }

    // The base version is not called, so a load does nothing but raise the count.
    void BdhDtmIShZYWTJbd() override { ++tally_->loads; }
    // The base version still runs after the count, so the footer's own refreshing state can be
    // checked too.
    void doneWithView(ui::RefreshView& view) override
    {
        ++tally_->refreshEnds;
        BaseViewController::doneWithView(view);
    }

private:
    std::shared_ptr<Tally> tally_;
};

class BaseViewControllerTest : public ::testing::Test {
protected:
    // Copies the two real arrow pictures into the test package, where the back button looks them
    // up. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override
    {
        for (const char* name : {"ico_backon.png", "ico_backon2.png"}) {
            ASSERT_TRUE(fnd::FileManager::defaultManager().copyItem(
                std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name, testing_support::packageDir() / name));
        }
    }

    // A screen on a navigation stack in a shown window, its view loaded.
    template <typename Screen>
    std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen)
    {
        window_ = ui::Window::create();
        navigation_ = ui::NavigationController::create(screen);
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        // Lets the work queued by showing the window finish before the view is asked for.
        testing_support::runUntilIdle();
        screen->view();
        return screen;
    }

    // Builds the text from the current date, so the case for today holds on whatever day the tests
    // run.
    static std::string todayText(const std::string& time)
    {
        return fnd::DateFormatter("yyyy-MM-dd").stringFromDate(fnd::Date::now()) + " " + time;
    }

    // Kept as members so that the window and the stack outlive show(); a further call replaces
    // both.
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> navigation_;
};

// Identifiers are counted, not just remembered. In "same identifier twice", A is registered two
// times, the first hide leaves one A and the overlay up, and the second hide empties the list and
// takes it down. Hiding an identifier that was never registered changes nothing.
TEST_F(BaseViewControllerTest, IdentifierCountedOverlayStaysUpWhileAnyIdentifierIsRegistered)
{
    struct Step {
        bool show;
        const char* identifier;
        bool showingAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> remaining;
    };
    const std::vector<Case> cases {
        {"two callers", {{true, "A", true}, {true, "B", true}, {false, "A", true}, {false, "B", false}}, {}},
        {"shown again after a hide", {{true, "A", true}, {false, "A", false}, {true, "B", true}}, {"B"}},
        {"same identifier twice", {{true, "A", true}, {true, "A", true}, {false, "A", true}, {false, "A", false}}, {}},
        {"unknown identifier", {{true, "A", true}, {false, "X", true}}, {"A"}},
        {"hide before any show", {{false, "X", false}}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto host = ui::View::create({0, 0, 320, 480});
        auto overlay = MBProgressSub::create(host);
        host->addSubview(overlay);
        for (const auto& step : testCase.steps) {
            if (step.show)
                overlay->showWithIdentifer(step.identifier);
            else
                overlay->hidWithIdentifer(step.identifier);
            // Showing and hiding take effect later than the call, so time moves on before the
            // state is read.
            testing_support::advance(1);
            EXPECT_EQ(overlay->isShowing(), step.showingAfter) << (step.show ? "show " : "hide ") << step.identifier;
        }
        // The list may be absent altogether, as when nothing was ever shown; that counts as empty
        // here.
        EXPECT_EQ(overlay->arrIdentifer().value_or(std::vector<std::string>{}), testCase.remaining);
    }
}

TEST_F(BaseViewControllerTest, OverlayCallsFromAWorkerThreadTakeEffectOnTheMainQueue)
{
    auto screen = show(BaseViewController::create());
    screen->initProgressSub();
    screen->initProgress();
    // This overlay is put up from the main thread first, so that the worker's call to end it has
    // something visible to take down.
    screen->startLoadingAnimation();
    std::thread worker([&] {
        screen->startLoadingAnimationSub("7");
        screen->startLoadingAnimationSub("8");
        screen->hidLoadingAnimationSubWithTag("7");
        screen->endLoadingAnimation();
    });
    // After the join all four worker calls have been made, but the main queue has not run since.
    // Both overlays must therefore still be in their earlier state until time is advanced.
    worker.join();
    EXPECT_FALSE(screen->hudSub()->isShowing());
    EXPECT_TRUE(screen->HUD()->isShowing());
    testing_support::advance(1);
    EXPECT_TRUE(screen->hudSub()->isShowing());
    // 7 and 8 were registered and 7 was taken out again, so the calls were also carried out in the
    // order they were made.
    EXPECT_EQ(screen->hudSub()->arrIdentifer(), std::vector<std::string>{"8"});
    EXPECT_FALSE(screen->HUD()->isShowing());
    EXPECT_EQ(screen->HUD()->labelText(), "加载中...");
}

TEST_F(BaseViewControllerTest, TableSetUpMakesTheScreenItsDataSourceWithOneEmptySection)
{
    auto screen = show(BaseViewController::create());
    screen->initTableView();
    const auto& table = screen->table();
    ASSERT_TRUE(table);
    // The screen is cast to the interface type first because a base class part can lie at another
    // address than the whole object.
    EXPECT_EQ(table->dataSource().get(), static_cast<ui::TableViewDataSource*>(screen.get()));
    EXPECT_EQ(table->delegate().get(), static_cast<ui::TableViewDelegate*>(screen.get()));
    EXPECT_EQ(table->frame(), screen->view()->bounds());
    EXPECT_EQ(table->superview(), screen->view());
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(screen->view()->backgroundColor(), gfx::Color::fromRgb255(248, 248, 248));
    EXPECT_EQ(table->separatorStyle(), ui::TableViewCellSeparatorStyle::None);

    screen->initNoDataTips({10, 100, 300, 40}, "暂无数据");
    EXPECT_TRUE(screen->NoDataTips()->isHidden());
    EXPECT_EQ(screen->NoDataTips()->text(), "暂无数据");
}

TEST_F(BaseViewControllerTest, BackButtonAndRightItemFollowTheBarTextFlag)
{
    for (bool white : {true, false}) {
        SCOPED_TRACE(white ? "white" : "black");
        // Set before the screen is made, and each pass builds a new screen, so the bar items are
        // created under the flag being tested.
        Common::setBoolToUserDefaultsWithKey(white, "rightBarBtnColorIsWhite");
        auto screen = show(BaseViewController::create());
        screen->initNavBar();
        screen->setBackBtmTitle("返回");
        screen->initRightNavBtm();
        screen->setRightNavBtmTitle("保存");

        const auto expectedArrow = Common::fileLoadPNGWithName(white ? "ico_backon" : "ico_backon2");
        ASSERT_TRUE(expectedArrow);
        ASSERT_TRUE(screen->leftBtn()->arrow()->image());
        // Compared by encoded bytes, so the two loads need not return the same image object.
        EXPECT_EQ(screen->leftBtn()->arrow()->image()->pngData(), expectedArrow->pngData());
        const gfx::Color text = white ? gfx::Color::white() : gfx::Color::black();
        EXPECT_EQ(screen->leftBtn()->titleLa()->text(), "返回");
        EXPECT_EQ(screen->leftBtn()->titleLa()->textColor(), text);
        EXPECT_EQ(screen->rightNavItem()->titleTextAttributes().color, text);
        EXPECT_EQ(screen->rightNavItem()->title(), "保存");
        EXPECT_EQ(screen->navigationItem().leftBarButtonItem()->customView(), screen->leftBtn());
    }
}

TEST_F(BaseViewControllerTest, BackButtonPopsTheScreen)
{
    auto root = show(BaseViewController::create());
    auto pushed = BaseViewController::create();
    navigation_->pushViewController(pushed, false);
    testing_support::runUntilIdle();
    pushed->initNavBar();
    // Runs the button's registered action directly, without a hit test.
    pushed->leftBtn()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // Gives the pop time to complete before the top of the stack is read.
    testing_support::advance(1);
    EXPECT_EQ(navigation_->topViewController(), root);
}

TEST_F(BaseViewControllerTest, FooterLoadsAtOnceAndEndsRefreshingOneSecondLater)
{
    auto tally = std::make_shared<PagedScreen::Tally>();
    auto screen = show(std::make_shared<PagedScreen>(tally));
    screen->initTableView();
    screen->addFooter();
    screen->footer()->beginRefreshing();
    // No time has passed yet, so the load must happen inside beginRefreshing itself.
    EXPECT_EQ(tally->loads, 1);
    // 0.9 and then 0.2 more seconds put one check on each side of the one-second mark, at 0.9 and
    // 1.1.
    testing_support::advance(0.9);
    EXPECT_EQ(tally->refreshEnds, 0);
    EXPECT_TRUE(screen->footer()->isRefreshing());
    testing_support::advance(0.2);
    EXPECT_EQ(tally->refreshEnds, 1);
    EXPECT_FALSE(screen->footer()->isRefreshing());
}

TEST_F(BaseViewControllerTest, FooterOfAScreenClosedWithinTheSecondEndsNothing)
{
    auto tally = std::make_shared<PagedScreen::Tally>();
    {
        // Made without show(), so no window or navigation stack holds the screen, and the end of
        // this block destroys it while the footer's delayed call is pending.
        auto screen = std::make_shared<PagedScreen>(tally);
        screen->initTableView();
        screen->addFooter();
        screen->footer()->beginRefreshing();
    }
    EXPECT_EQ(tally->loads, 1);
    testing_support::advance(2);
    // Had the delayed call kept the screen alive, it would have raised this count when the second
    // was over.
    EXPECT_EQ(tally->refreshEnds, 0);
}

TEST_F(BaseViewControllerTest, ShortTimeTextShowsTheTimeForTodayAndTheDayOtherwise)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // For today the result is what follows the ten characters of the date, so its leading space
    // stays. For another day only month and day are left, and a text that is not a full date and
    // time comes back unchanged.
    const std::vector<Case> cases {
        {todayText("09:05:30"), " 09:05:30"},
        {"2001-03-04 10:11:12", "03-04"},
        {"2001-03-04", "2001-03-04"},
        {"", ""},
        {"not a date at all", "not a date at all"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(BaseViewController::disPlayTimeLab(testCase.text), testCase.expected) << testCase.text;
}

TEST_F(BaseViewControllerTest, TextHeightUsesTheOlderWholePointCallUpToVersionSevenPointOne)
{
    // The measurer is shared by the whole process, so it is put back at the end of the test. The
    // checks between are EXPECTs, which do not return early and skip that.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>());
    // One line of 14-point text is 16.8 points high with these metrics.
    struct Case {
        const char* version;
        float expected;
    };
    // Up to 7.1, with 7.1.2 counted among them, the height of 16.8 is rounded up to 17; from 7.2
    // on it is returned as it is.
    for (const Case& testCase : {Case {"6.1", 17.0F}, Case {"7.1", 17.0F}, Case {"7.1.2", 17.0F},
                                 Case {"7.2", 16.8F}, Case {"8.0", 16.8F}}) {
        fnd::Device::current().setSystemVersion(testCase.version);
        EXPECT_FLOAT_EQ(BaseViewController::heightForStringFontSizeAndWidth("abc", 14, 200), testCase.expected)
            << testCase.version;
    }
    // Ten characters of 7 points each broken by characters at 320 points, rounded up.
    EXPECT_FLOAT_EQ(BaseViewController::widthForStringFontSize("abcdefghij", 14), 70.0F);
    EXPECT_FLOAT_EQ(BaseViewController::heightForStringFontSizeAndWidth("abcd abcd", 10, 25), 24.0F);
    gfx::TextMeasurer::setCurrent(nullptr);
}

TEST_F(BaseViewControllerTest, NavigationControllersAllowPortraitOnly)
{
    auto navigation = ui::NavigationController::create(BaseViewController::create());
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::Portrait);
}

} // namespace
