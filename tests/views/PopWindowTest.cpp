/*
 * These tests cover a shared pop-up window that dims the screen, centres a panel in a scroll view
 * and closes on touches outside that panel. Touches travel from the scroll view to its super view
 * or to a controller delegate, and the window then compares the point with the panel's rectangle.
 * The pop-up is one object that outlives each test, so TearDown dismisses it and waits out the
 * fade. Hiding happens only after the fade, so the tests advance the clock before checking that it
 * is gone.
 */
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "views/CustomScrollView.h"
#include "views/SharePopWindow.h"

#include <gtest/gtest.h>

namespace {

class TouchCounter : public ui::View {
public:
    using ui::View::View;
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { ++ended; }
    int ended = 0;
};

// It is a controller and a scroll view delegate at once, the combination that makes
// CustomScrollView send touches to its delegate.
class TouchCountingController : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { ++ended; }
    int ended = 0;
};

// The pop-up over a shown main window; the panel is 200 × 100, centred at (160, 240) on the
// 320 × 480 screen, so it spans (60, 190) to (260, 290).
class PopWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // The screen size is set before the windows are made, because the expected positions in
        // these tests are worked out from 320 × 480.
        fnd::Device::current().setScreenSize(320, 480);
        main = ui::Window::create();
        main->makeKeyAndVisible();
        pop = SharePopWindow::sharedWindow();
    }

    void TearDown() override
    {
        pop->dismiss();
        testing_support::advance(1);
    }

    static std::shared_ptr<ui::View> panel(int tag = 0)
    {
        auto view = ui::View::create({0, 0, 200, 100});
        view->setBackgroundColor(gfx::Color::white());
        view->setTag(tag);
        return view;
    }

    // Both conditions are needed: during a fade-out the window is not yet hidden.
    bool shown() const { return !pop->isHidden() && pop->isKeyWindow(); }

    // The small extra time puts the clock just past the end of the fade rather than exactly on it.
    void settle() { testing_support::advance(SharePopWindow::kFadeDuration + 0.01); }

    std::shared_ptr<ui::Window> main;
    std::shared_ptr<SharePopWindow> pop;
};

TEST_F(PopWindow, IsOneAlertLevelWindowOverTheScreen)
{
    EXPECT_EQ(SharePopWindow::sharedWindow(), pop);
    EXPECT_EQ(pop->windowLevel(), ui::Window::levelAlert);
    EXPECT_EQ(pop->frame(), ui::Window::create()->frame());
    EXPECT_EQ(pop->scrollView()->frame(), pop->bounds());
    EXPECT_EQ(pop->scrollView()->delegate().get(), static_cast<ui::ScrollViewDelegate*>(pop.get()));
    EXPECT_DOUBLE_EQ(pop->scrollView()->minimumZoomScale(), 1);
    EXPECT_DOUBLE_EQ(pop->scrollView()->maximumZoomScale(), 1);
}

TEST_F(PopWindow, CentresThePanelAndTagsAnUntaggedOne)
{
    auto untagged = panel();
    pop->showWithSubView(untagged);
    EXPECT_TRUE(shown());
    // The origin is half of the space left over: (320 - 200) / 2 = 60 and (480 - 100) / 2 = 190.
    EXPECT_EQ(untagged->frame(), (gfx::Rect{60, 190, 200, 100}));
    EXPECT_EQ(pop->subRect(), untagged->frame());
    EXPECT_EQ(untagged->tag(), SharePopWindow::kDefaultPanelTag);
    EXPECT_EQ(pop->viewForZoomingInScrollView(*pop->scrollView()), untagged);
    EXPECT_EQ(pop->backgroundColor(), gfx::Color::black().withAlpha(0.5));

    // changeView takes the old panel out without closing the window, so the next one does not
    // stack on it.
    pop->changeView();
    EXPECT_TRUE(pop->scrollView()->subviews().empty());
    auto tagged = panel(77);
    pop->showWithSubView(tagged);
    EXPECT_EQ(tagged->tag(), 77);
    EXPECT_EQ(pop->viewForZoomingInScrollView(*pop->scrollView()), tagged);
    EXPECT_EQ(pop->view(), tagged);
}

TEST_F(PopWindow, TouchesInsideThePanelKeepItAndTouchesOnOrOutsideItsEdgeCloseIt)
{
    auto view = panel();
    auto button = ui::Button::create(ui::ButtonType::Custom, {10, 10, 80, 30});
    int pressed = 0;
    button->addAction([&](ui::Control&) { ++pressed; }, ui::ControlEvent::TouchUpInside);
    view->addSubview(button);

    // Two of the points lie one point inside opposite corners of the panel, to test the limits as
    // well as the centre.
    for (const gfx::Point inside : {gfx::Point{160, 240}, gfx::Point{61, 191}, gfx::Point{259, 289}}) {
        pop->showWithSubView(view);
        ui::Driver::tapAt(inside);
        settle();
        EXPECT_TRUE(shown()) << inside.x << ", " << inside.y;
    }
    // The button starts at (70, 200) on the screen and is 80 × 30, so this is its centre.
    ui::Driver::tapAt({110, 215});
    EXPECT_EQ(pressed, 1) << "the panel's own controls take their touches";
    settle();
    EXPECT_TRUE(shown());

    // The first two points lie exactly on the left and bottom edges, which count as outside; the
    // third is clear of the panel.
    for (const gfx::Point outside : {gfx::Point{60, 240}, gfx::Point{160, 290}, gfx::Point{10, 10}}) {
        pop->changeView();
        pop->showWithSubView(view);
        ui::Driver::tapAt(outside);
        EXPECT_FALSE(pop->isHidden()) << "fading out";
        settle();
        EXPECT_FALSE(shown()) << outside.x << ", " << outside.y;
        EXPECT_TRUE(pop->scrollView()->subviews().empty());
        EXPECT_EQ(pop->view(), view) << "the last panel is kept until the next show";
    }
}

TEST_F(PopWindow, WithoutAPanelTheNextTouchAnywhereClosesIt)
{
    // A panel is shown and dismissed first so that the window has an old one to remember. The tap
    // at (160, 240) would be inside it, so closing shows that a null panel does not reuse the old
    // rectangle.
    pop->showWithSubView(panel());
    pop->dismiss();
    settle();
    pop->showWithSubView(nullptr);
    EXPECT_TRUE(shown());
    ui::Driver::tapAt({160, 240});
    settle();
    EXPECT_FALSE(shown());
}

TEST_F(PopWindow, ShowingEndsEditingBehindAndStacksPanelsUntilChangeView)
{
    auto field = ui::TextField::create({10, 10, 200, 30});
    main->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    auto first = panel(1);
    pop->showWithSubView(first);
    EXPECT_FALSE(field->isFirstResponder());

    auto second = ui::View::create({0, 0, 100, 40});
    pop->showWithSubView(second);
    // A second show adds to the first panel instead of replacing it, while subRect and subViewTag
    // describe the newest: (320 - 100) / 2 = 110 and (480 - 40) / 2 = 220.
    EXPECT_EQ(pop->scrollView()->subviews().size(), 2u);
    EXPECT_EQ(pop->subRect(), (gfx::Rect{110, 220, 100, 40}));
    EXPECT_EQ(pop->subViewTag(), SharePopWindow::kDefaultPanelTag);
}

TEST_F(PopWindow, ScrollViewHandsTouchesToItsSuperViewOrToAControllerDelegate)
{
    auto holder = std::make_shared<TouchCounter>(gfx::Rect{0, 0, 320, 480});
    main->addSubview(holder);
    auto scroll = CustomScrollView::create({0, 0, 320, 480});
    holder->addSubview(scroll);
    ui::Driver::tapAt({100, 100});
    EXPECT_EQ(holder->ended, 1);

    auto controller = std::make_shared<TouchCountingController>();
    // With this delegate set, the same tap reaches the controller alone, and the holder's count
    // stays at 1.
    scroll->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(controller));
    ui::Driver::tapAt({100, 100});
    EXPECT_EQ(controller->ended, 1);
    EXPECT_EQ(holder->ended, 1) << "the controller takes the touch instead of the super view";
}

TEST_F(PopWindow, TellsItsDismissOnceAndAShowDuringTheFadeKeepsTheNewPanel)
{
    int dismissed = 0;
    pop->showWithSubView(panel(), [&] { ++dismissed; });
    settle();
    pop->dismiss();
    // The callback has run by the time dismiss returns, without waiting for the fade.
    EXPECT_EQ(dismissed, 1);
    auto next = panel(7);
    // This show comes while the old fade is still running, and its end must neither hide the
    // window nor remove the new panel. No callback is passed this time, and the earlier one must
    // not run again, so the count stays at 1 after the second dismiss.
    pop->showWithSubView(next);
    settle();
    EXPECT_TRUE(shown()) << "the earlier fade-out leaves the new panel alone";
    EXPECT_TRUE(next->superview());
    pop->dismiss();
    settle();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(shown());
}

} // namespace
