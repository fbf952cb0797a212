/*
 * Tests the stack of screens a navigation controller keeps: the order of appearance calls, parent
 * links, bar contents, layout, delegate calls and the edge swipe. Each test starts with one root
 * screen in a window, changes the stack or the bar, and compares what the screens wrote to a
 * shared log or what the views now show. An animated change is checked twice, right after the call
 * and again after runUntilIdle lets the transition end. Bar and frame checks mostly follow a
 * layoutIfNeeded, since titles and positions are settled at layout.
 */
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/ViewQuery.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ControllerTesting.h"
#include "tests/ui/UiTest.h"

using testing_support::runUntilIdle;

namespace {

using Strings = std::vector<std::string>;

// Gives each test a window whose root is a navigation controller holding only A. The base SetUp
// has to run first because the window it prepares is used here.
class NavigationControllerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        a = LoggingController::create("A", log);
        // The bar tests read this title twice over: in the middle of the bar while A is on top,
        // and on the back button once B covers it.
        a->setTitle("职位");
        navigation = ui::NavigationController::create(a);
        ui::ViewController::setRootViewController(*window, navigation);
        // Empties the log of what installing A wrote, so a test's first drain holds only the calls
        // its own steps caused.
        drain(log);
    }

    // One log is shared by all the screens of a test, which is what lets a single list show how
    // the calls of two screens interleave.
    std::shared_ptr<LoggingController::Log> log = std::make_shared<LoggingController::Log>();
    std::shared_ptr<LoggingController> a;
    std::shared_ptr<ui::NavigationController> navigation;
};

// Remembers whether, during its own disappearance, the screen still found its stack.
class LeavingController : public LoggingController {
public:
    using LoggingController::LoggingController;
    void viewWillDisappear(bool animated) override
    {
        LoggingController::viewWillDisappear(animated);
        // Taken inside the callback because the link is gone once the transition ends; asking
        // after the pop could not tell whether it was still there during it.
        stackWhileLeaving = navigationController();
        movingFromParent = isMovingFromParentViewController();
    }
    // A strong reference, so it still holds the stack after the screen itself has lost its parent.
    std::shared_ptr<ui::NavigationController> stackWhileLeaving;
    bool movingFromParent = false;
};

TEST_F(NavigationControllerTest, AnimatedPushAndPopSendTheAppearanceCallsInThePlatformOrder)
{
    auto b = LoggingController::create("B", log);

    navigation->pushViewController(b, true);
    // B's view is loaded before either screen hears of the change, and the leaving screen is told
    // before the arriving one. The two "did" calls are still missing here as the animation has not
    // run.
    EXPECT_EQ(drain(log), (Strings{"B load", "A will-disappear", "B will-appear"}));
    runUntilIdle();
    EXPECT_EQ(drain(log), (Strings{"A did-disappear", "B did-appear"}));
    EXPECT_EQ(navigation->topViewController(), b);
    // Once the transition ends, the covered screen's view is out of the view tree, though A stays
    // in the stack.
    EXPECT_FALSE(a->view()->superview());

    // The popped screen is returned at once, while its view is still on its way out.
    EXPECT_EQ(navigation->popViewController(true), b);
    EXPECT_EQ(drain(log), (Strings{"B will-disappear", "A will-appear"}));
    runUntilIdle();
    EXPECT_EQ(drain(log), (Strings{"B did-disappear", "A did-appear"}));
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{a}));
    EXPECT_FALSE(b->view()->superview());

    // Pushing B again loads nothing: its view is kept.
    navigation->pushViewController(b, false);
    // Without animation all four calls arrive before the push returns, so no runUntilIdle is
    // needed. "B load" is absent from the list.
    EXPECT_EQ(drain(log), (Strings{"A will-disappear", "B will-appear", "A did-disappear", "B did-appear"}));
}

TEST_F(NavigationControllerTest, APoppedScreenStillFindsItsStackWhileItLeaves)
{
    auto b = std::make_shared<LeavingController>("B", log);
    navigation->pushViewController(b, false);

    navigation->popViewController(true);

    // Checked before runUntilIdle: the pop has already called viewWillDisappear, but the
    // transition is still open. The parent links are checked as cleared only after it ends.
    EXPECT_EQ(b->stackWhileLeaving, navigation);
    EXPECT_TRUE(b->movingFromParent);
    runUntilIdle();
    EXPECT_FALSE(b->navigationController());
    EXPECT_FALSE(b->parentViewController());
}

TEST_F(NavigationControllerTest, PopToRootSkipsTheScreensInBetween)
{
    auto b = LoggingController::create("B", log);
    auto c = LoggingController::create("C", log);
    navigation->pushViewController(b, false);
    navigation->pushViewController(c, false);
    drain(log);

    auto popped = navigation->popToRootViewController(false);

    // The popped screens come back in stack order, lowest first: from A, B, C the result is B, C.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ui::ViewController>>{b, c}));
    // B was neither visible before nor after, so it gets no appearance calls although it leaves
    // the stack.
    EXPECT_EQ(drain(log), (Strings{"C will-disappear", "A will-appear", "C did-disappear", "A did-appear"}));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(navigation->popToRootViewController(false).empty());
    // The root cannot be popped: with A alone, popping to the root gives an empty list and a
    // single pop gives null.
    EXPECT_FALSE(navigation->popViewController(false));
}

TEST_F(NavigationControllerTest, SettingTheStackShowsItsTopAndDropsTheRest)
{
    auto b = LoggingController::create("B", log);
    auto c = LoggingController::create("C", log);

    navigation->setViewControllers({b, c});

    EXPECT_EQ(navigation->topViewController(), c);
    EXPECT_FALSE(a->parentViewController());
    EXPECT_EQ(b->parentViewController(), navigation);
    // B is in the stack but covered by C, so its view is not loaded until it has to be shown.
    EXPECT_FALSE(b->isViewLoaded());
    EXPECT_EQ(drain(log), (Strings{"C load", "A will-disappear", "C will-appear", "A did-disappear", "C did-appear"}));
    // The back button of C goes back to B.
    ASSERT_TRUE(navigation->navigationBar()->backButton());
}

TEST_F(NavigationControllerTest, ASecondPushFinishesTheRunningTransitionFirst)
{
    auto b = LoggingController::create("B", log);
    auto c = LoggingController::create("C", log);
    navigation->pushViewController(b, true);
    navigation->pushViewController(c, true);
    runUntilIdle();
    // The log was not drained between the pushes, so it holds both transitions. A's and B's "did"
    // calls come before "C load": the first transition is brought to its end before the second
    // begins, and no screen gets a "will" without its "did".
    EXPECT_EQ(drain(log), (Strings{"B load", "A will-disappear", "B will-appear", "A did-disappear", "B did-appear",
                              "C load", "B will-disappear", "C will-appear", "B did-disappear", "C did-appear"}));
}

TEST_F(NavigationControllerTest, TheBackButtonIsTitledAfterTheScreenBelowAndPops)
{
    auto b = LoggingController::create("B", log);
    navigation->pushViewController(b, false);
    window->layoutIfNeeded();

    auto back = navigation->navigationBar()->backButton();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currentTitle(), "职位");

    // The screen below can choose the title, even an empty one.
    a->navigationItem().setBackBarButtonItem(ui::BarButtonItem::create(""));
    window->layoutIfNeeded();
    // The button fetched earlier is retitled in place. An empty title still counts as a choice and
    // does not fall back to A's own title.
    EXPECT_EQ(back->currentTitle(), "");

    ui::Driver::tap(*back);
    runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), a);
    EXPECT_FALSE(navigation->navigationBar()->backButton());
}

TEST_F(NavigationControllerTest, ALeftItemOrHidingTheBackButtonReplacesIt)
{
    auto b = LoggingController::create("B", log);
    navigation->pushViewController(b, false);
    b->navigationItem().setHidesBackButton(true);
    window->layoutIfNeeded();
    EXPECT_FALSE(navigation->navigationBar()->backButton());

    // The back button is allowed again first, so that its absence in the next check is due to the
    // left item alone.
    b->navigationItem().setHidesBackButton(false);
    b->navigationItem().setLeftBarButtonItem(ui::BarButtonItem::create("全选"));
    window->layoutIfNeeded();
    EXPECT_FALSE(navigation->navigationBar()->backButton());
    EXPECT_TRUE(ui::ViewQuery::findByText(*navigation->navigationBar(), "全选"));
}

TEST_F(NavigationControllerTest, BarItemsShowTheirTitlesInTheirAttributesAndSendTheirActions)
{
    auto target = std::make_shared<int>(0);
    // The counter serves as both the item's target and what the action changes; the action holds
    // its own reference to it.
    auto item = ui::BarButtonItem::create("分享", ui::BarButtonItemStyle::Plain, target,
        [target](ui::BarButtonItem&) { ++*target; });
    item->setTitleTextAttributes({gfx::Color::white(), gfx::Font::helvetica(16)});
    a->navigationItem().setRightBarButtonItem(item);
    navigation->navigationBar()->setTitleTextAttributes({gfx::Color::white(), gfx::Font::helveticaBold(18)});
    window->layoutIfNeeded();

    auto button = std::dynamic_pointer_cast<ui::Button>(navigation->navigationBar()->viewForItem(*item));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitleColor(), gfx::Color::white());
    EXPECT_EQ(button->titleLabel()->font(), gfx::Font::helvetica(16));
    // The right item sits at the right edge of the bar, the title in the middle.
    const gfx::Rect frame = button->convertRectToView(button->bounds(), nullptr);
    // The frame is converted to window coordinates, where the bar spans 0 to 320. The button's
    // right edge is therefore expected at 320 less the margin, and the title's middle at 320 / 2 =
    // 160.
    EXPECT_NEAR(frame.maxX(), 320 - ui::NavigationBar::edgeMargin, 0.5);
    auto title = navigation->navigationBar()->titleLabel();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "职位");
    EXPECT_EQ(title->font(), gfx::Font::helveticaBold(18));
    EXPECT_NEAR(title->frame().midX(), 160, 0.5);

    ui::Driver::tap(*button);
    EXPECT_EQ(*target, 1);
    // The same button is tapped again after the item is disabled and laid out; the count staying
    // at 1 shows that the item's state reaches its existing view.
    item->setEnabled(false);
    window->layoutIfNeeded();
    ui::Driver::tap(*button);
    EXPECT_EQ(*target, 1);
}

TEST_F(NavigationControllerTest, ATapBesideASmallCustomItemStillReachesIt)
{
    // A button of no size whose arrow and title hang outside it, as the client's back button.
    auto button = ui::Button::create();
    // The label spans 3 to 43 across and -21 to 23 down from the button's origin, so it lies
    // wholly outside a button without size, and ordinary hit testing by bounds would miss it.
    auto label = ui::Label::create({3, -21, 40, 44});
    label->setText("返回");
    button->addSubview(label);
    int taps = 0;
    button->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    a->navigationItem().setLeftBarButtonItem(ui::BarButtonItem::createWithCustomView(button));
    window->layoutIfNeeded();

    // The height is the bar's top at 20 plus half its 44 points, so 42 in the window.
    ui::Driver::tapAt({30, 20 + 22});
    EXPECT_EQ(taps, 1);
    // Far from it, the bar takes the tap itself.
    ui::Driver::tapAt({160, 20 + 22});
    EXPECT_EQ(taps, 1);
}

TEST_F(NavigationControllerTest, ViewsAScreenAddsToTheBarTakeTaps)
{
    auto cancel = ui::Button::create(ui::ButtonType::Custom, {260, 7, 50, 30});
    cancel->setTitle("取消");
    int taps = 0;
    cancel->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    navigation->navigationBar()->addSubview(cancel);
    a->navigationItem().setRightBarButtonItem(ui::BarButtonItem::create("编辑"));
    window->layoutIfNeeded();

    // The tap must land on the added button itself, even though a right item was set and laid out
    // after it was added. The last check shows that layout left it in the bar.
    EXPECT_EQ(ui::Driver::tap(*cancel), cancel);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(cancel->superview(), navigation->navigationBar());
}

TEST_F(NavigationControllerTest, TheTopViewReachesUnderATranslucentOrHiddenBarAndStartsBelowAnOpaqueOne)
{
    auto b = LoggingController::create("B", log);
    navigation->pushViewController(b, false);
    window->layoutIfNeeded();
    EXPECT_EQ(b->view()->frame(), (gfx::Rect{0, 0, 320, window->bounds().height()}));
    EXPECT_EQ(navigation->navigationBar()->frame(), (gfx::Rect{0, 20, 320, 44}));

    navigation->navigationBar()->setTranslucent(false);
    navigation->view()->setNeedsLayout();
    window->layoutIfNeeded();
    // The opaque bar ends at 20 + 44 = 64, so the view starts there and loses the same 64 points
    // of height.
    EXPECT_EQ(b->view()->frame(), (gfx::Rect{0, 64, 320, window->bounds().height() - 64}));

    navigation->setNavigationBarHidden(true, true);
    EXPECT_TRUE(navigation->navigationBar()->isHidden());
    // No layout pass is run in between: hiding the bar moves the view up before the call returns,
    // even when animated.
    EXPECT_EQ(b->view()->frame().y(), 0);
}

// Writes the calls down as text in the order they come. The screens shown must be
// LoggingControllers, as the cast's result is used directly for its name.
class RecordingNavigationDelegate : public ui::NavigationControllerDelegate {
public:
    void navigationControllerWillShowViewControllerAnimated(ui::NavigationController&,
        const std::shared_ptr<ui::ViewController>& controller, bool animated) override
    {
        events.push_back("will " + std::dynamic_pointer_cast<LoggingController>(controller)->name()
            + (animated ? " animated" : ""));
    }
    void navigationControllerDidShowViewControllerAnimated(ui::NavigationController&,
        const std::shared_ptr<ui::ViewController>& controller, bool) override
    {
        events.push_back("did " + std::dynamic_pointer_cast<LoggingController>(controller)->name());
    }
    Strings events;
};

TEST_F(NavigationControllerTest, ItsDelegateIsToldOfEveryScreenItShows)
{
    auto delegate = std::make_shared<RecordingNavigationDelegate>();
    // Set after A was already shown, so the record starts with B.
    navigation->setDelegate(delegate);
    auto b = LoggingController::create("B", log);

    navigation->pushViewController(b, true);
    EXPECT_EQ(delegate->events, (Strings{"will B animated"}));
    runUntilIdle();
    navigation->popViewController(false);

    // The unanimated pop adds both of its entries without runUntilIdle, and its "will A" carries
    // no " animated".
    EXPECT_EQ(delegate->events, (Strings{"will B animated", "did B", "will A", "did A"}));
}

class RefusingGestureDelegate : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return allow; }
    // Starts out refusing; the test flips it between two identical drags, so the delegate's answer
    // is the only difference between them.
    bool allow = false;
};

TEST_F(NavigationControllerTest, ASwipeFromTheLeftEdgePopsUnlessItsDelegateRefuses)
{
    auto b = LoggingController::create("B", log);
    navigation->pushViewController(b, false);
    window->layoutIfNeeded();

    // From the middle of the screen nothing happens.
    ui::Driver::drag({160, 300}, {310, 300});
    runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), b);

    auto refusing = std::make_shared<RefusingGestureDelegate>();
    navigation->interactivePopGestureRecognizer()->setDelegate(refusing);
    // Starts 5 points from the left edge and travels 245 of the 320, the same drag that pops B
    // below once the delegate allows it.
    ui::Driver::drag({5, 300}, {250, 300});
    runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), b);

    refusing->allow = true;
    ui::Driver::drag({5, 300}, {250, 300});
    runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), a);

    // With only the root left the swipe has nothing to do.
    ui::Driver::drag({5, 300}, {250, 300});
    runUntilIdle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
