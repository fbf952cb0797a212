/*
 * Checks how a scroll view moves its content when told to by code, by a simulated finger or by
 * zooming. The fixture puts a 320 by 400 view with 1200 points of content into the test window and
 * attaches a delegate that records callbacks. A test then sets an offset or sends touches, moves
 * the clock with advance where an animation or coasting has to run on, and compares the resulting
 * offset and the order of the recorded events.
 */
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"

using testing_support::advance;

namespace {

using Strings = std::vector<std::string>;

// Scroll callbacks are just counted, because their number depends on how many steps a movement
// takes, while the begin and end callbacks are kept as strings so that a test can compare their
// order.
class RecordingScrollDelegate : public ui::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ui::ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { events.push_back("begin-drag"); }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool decelerate) override
    {
        events.push_back(decelerate ? "end-drag decelerating" : "end-drag");
    }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { events.push_back("end-decelerating"); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { events.push_back("end-animation"); }
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return zoomed; }

    int scrolls = 0;
    Strings events;
    // Empty until the zoom test sets it, so in the other tests the scroll view is offered nothing
    // to zoom.
    std::shared_ptr<ui::View> zoomed;
};

class ScrollViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        scroll = ui::ScrollView::create({0, 0, 320, 400});
        // With 1200 points of content in a view 400 high the largest offset is 1200 - 400 = 800,
        // the limit that several tests below rely on.
        scroll->setContentSize({320, 1200});
        scroll->setDelegate(delegate);
        window->addSubview(scroll);
    }

    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<RecordingScrollDelegate> delegate = std::make_shared<RecordingScrollDelegate>();
};

TEST_F(ScrollViewTest, TheContentOffsetIsTheBoundsOrigin)
{
    auto child = ui::View::create({0, 500, 320, 40});
    scroll->addSubview(child);
    scroll->setContentOffset({0, 480});

    EXPECT_EQ(scroll->bounds().origin, (gfx::Point{0, 480}));
    // The child sits at 500 in the content, so with 480 scrolled away its corner lands at 500 -
    // 480 = 20 in the window.
    EXPECT_EQ(child->convertPointToView({0, 0}, nullptr), (gfx::Point{0, 20}));
    EXPECT_EQ(delegate->scrolls, 1);
    // The same offset again is no scroll.
    scroll->setContentOffset({0, 480});
    EXPECT_EQ(delegate->scrolls, 1);
}

TEST_F(ScrollViewTest, AnAnimatedOffsetMovesOverTheClock)
{
    scroll->setContentOffset({0, 600}, true);
    EXPECT_EQ(scroll->contentOffset().y, 0);

    advance(ui::ScrollView::scrollAnimationDuration / 2);
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 600);
    EXPECT_TRUE(delegate->events.empty());

    // Half the duration has passed already, so this step runs beyond the end and must still land
    // on exactly 600, with a single end event.
    advance(ui::ScrollView::scrollAnimationDuration);
    EXPECT_EQ(scroll->contentOffset().y, 600);
    EXPECT_EQ(delegate->events, (Strings{"end-animation"}));
    EXPECT_GT(delegate->scrolls, 2);
}

TEST_F(ScrollViewTest, ADragMovesTheContentByTheFingersWay)
{
    ASSERT_TRUE(ui::ControllerDriver::scrollBy(*scroll, {0, 250}));
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{0, 250}));
    EXPECT_EQ(delegate->events, (Strings{"begin-drag", "end-drag"}));
    EXPECT_FALSE(scroll->isDragging());

    // Longer than the view: several strokes.
    ui::ControllerDriver::scrollBy(*scroll, {0, 500});
    EXPECT_EQ(scroll->contentOffset().y, 750);
}

TEST_F(ScrollViewTest, ADragOfAViewReachingPastTheScreenStaysOnTheScreen)
{
    // Framed the screen's height below a bar: its lower part lies off the screen.
    scroll->setFrame({0, 64, 320, window->bounds().size.height});
    ASSERT_TRUE(ui::ControllerDriver::scrollBy(*scroll, {0, 450}));
    EXPECT_EQ(scroll->contentOffset().y, 450);
}

TEST_F(ScrollViewTest, PulledPastItsEndTheContentSpringsBack)
{
    // The largest offset is 800, so a pull of 1000 goes past it, and the way back after the lift
    // is reported as decelerating.
    ui::ControllerDriver::scrollBy(*scroll, {0, 1000});
    EXPECT_EQ(delegate->events.back(), "end-drag decelerating");
    EXPECT_GT(scroll->contentOffset().y, scroll->maximumContentOffset().y);

    advance(ui::ScrollView::scrollAnimationDuration + 0.05);
    EXPECT_EQ(scroll->contentOffset().y, 800);
    EXPECT_EQ(delegate->events.back(), "end-decelerating");

    // Without bouncing it stops at the end.
    scroll->setBounces(false);
    ui::ControllerDriver::scrollBy(*scroll, {0, 200});
    EXPECT_EQ(scroll->contentOffset().y, 800);
}

TEST_F(ScrollViewTest, ALiftedFlickCoastsWithinTheLimits)
{
    // The finger covers 100 points in 0.1 seconds and is still moving when it lifts. The offset
    // must therefore end beyond those 100 points, yet not above 800.
    ui::Driver::drag({160, 300}, {160, 200}, 0.1, 5);
    EXPECT_EQ(delegate->events.back(), "end-drag decelerating");
    advance(1);
    EXPECT_GT(scroll->contentOffset().y, 100);
    EXPECT_LE(scroll->contentOffset().y, 800);
    EXPECT_EQ(delegate->events.back(), "end-decelerating");
}

TEST_F(ScrollViewTest, PagingSettlesOnWholePages)
{
    // Three pages of 320 make the largest offset 960 - 320 = 640, so the third flip forward below
    // has no page left to go to.
    scroll->setContentSize({960, 400});
    scroll->setPagingEnabled(true);

    ui::ControllerDriver::flipPage(*scroll, 1);
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{320, 0}));
    ui::ControllerDriver::flipPage(*scroll, 1);
    ui::ControllerDriver::flipPage(*scroll, 1);
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{640, 0}));
    ui::ControllerDriver::flipPage(*scroll, -1);
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{320, 0}));
    EXPECT_EQ(delegate->events.back(), "end-decelerating");

    // A slow drag of less than half a page goes back.
    ui::ControllerDriver::scrollBy(*scroll, {100, 0});
    // The drag of 100 is less than half of 320, so once the clock has run the offset is back at
    // 320 instead of going on to 640.
    advance(1);
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{320, 0}));
}

TEST_F(ScrollViewTest, ADragAlongAnAxisThatCannotScrollGoesToTheViewAround)
{
    // A carousel of three pages inside the vertical scroll view.
    auto carousel = ui::ScrollView::create({0, 0, 320, 160});
    // The content is as high as the carousel itself, so it can move sideways only and a vertical
    // drag that starts on it is left to the outer view.
    carousel->setContentSize({960, 160});
    carousel->setPagingEnabled(true);
    scroll->addSubview(carousel);

    // Five steps of 15 points carry the finger 75 upwards. The outer offset may end above 75,
    // since the content can coast after the lift.
    ui::Driver::Finger finger = ui::Driver::Finger::down({160, 150});
    for (int i = 1; i <= 5; ++i) {
        advance(0.02);
        finger.moveTo({160, 150 - 15.0 * i});
    }
    finger.up();
    advance(1);
    EXPECT_EQ(carousel->contentOffset().x, 0);
    EXPECT_GE(scroll->contentOffset().y, 75);

    scroll->setContentOffset({0, 0});
    ui::ControllerDriver::flipPage(*carousel, 1);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(carousel->contentOffset().x, 320);
}

TEST_F(ScrollViewTest, ADirectionalLockKeepsADragOnItsFirstAxis)
{
    scroll->setContentSize({960, 1200});
    ui::ControllerDriver::scrollBy(*scroll, {40, 200});
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{40, 200}));

    scroll->setContentOffset({0, 0});
    scroll->setDirectionalLockEnabled(true);
    // The same drag as before, but its larger part is vertical, so the lock drops the 40 sideways
    // and keeps the 200.
    ui::ControllerDriver::scrollBy(*scroll, {40, 200});
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{0, 200}));
}

TEST_F(ScrollViewTest, ADisabledScrollViewDoesNotMove)
{
    scroll->setScrollEnabled(false);
    ui::ControllerDriver::scrollBy(*scroll, {0, 200});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(ScrollViewTest, ZoomingScalesTheDelegatesViewAndTheContent)
{
    delegate->zoomed = ui::View::create({0, 0, 320, 400});
    scroll->addSubview(delegate->zoomed);
    scroll->setMaximumZoomScale(3);

    // Zooming replaces the content size set by the fixture: it becomes the zoomed view's 320 by
    // 400 times 2, not 320 by 1200 times 2.
    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentSize(), (gfx::Size{640, 800}));
    EXPECT_EQ(delegate->zoomed->frame(), (gfx::Rect{0, 0, 640, 800}));
    scroll->setZoomScale(5);
    EXPECT_EQ(scroll->zoomScale(), 3);
}

} // namespace
