/*
 * Checks the loading overlays that JxLoadingController puts on a screen or on the key window, and
 * the shared list of controllers whose overlay is showing. A show call returns a controller that
 * holds the overlay; a hide takes effect only after the delay and the overlay's minimum time, and
 * then the controller leaves the list and the completion runs. Tests therefore advance the clock
 * and run pending work before they look at the result of such a hide.
 */
#include "kit/JxLoadingController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/kit/KitTest.h"

namespace {

using testing_support::advance;
using testing_support::runUntilIdle;

class JxLoadingControllerTest : public KitTest {
protected:
    void TearDown() override
    {
        // The list outlives a test: hide what is left so the next one starts empty.
        for (const auto& controller : JxLoadingController::showingControllers()) {
            // The minimum time goes first, since an overlay hidden early would otherwise stay up
            // until that time is over.
            controller->hud()->setMinShowTime(0);
            controller->hud()->hide(false);
        }
        KitTest::TearDown();
    }

    // Looks at direct subviews only, which is where an overlay on the host sits.
    std::vector<std::shared_ptr<ui::ProgressHUD>> overlaysOn(const ui::View& host)
    {
        std::vector<std::shared_ptr<ui::ProgressHUD>> found;
        for (const auto& view : host.subviews()) {
            if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view))
                found.push_back(hud);
        }
        return found;
    }

    using Showing = std::vector<std::shared_ptr<JxLoadingController>>;
};

TEST_F(JxLoadingControllerTest, ASpinnerWithTextShowsOnTheScreenAndReusesItsOverlay)
{
    auto first = JxLoadingController::showLoadingActivityViewOnWithTitle(*screen, "正在加载...");
    ASSERT_TRUE(first);
    auto overlays = overlaysOn(*screen->view());
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(first->hud(), overlays[0]);
    EXPECT_TRUE(first->hud()->isShowing());
    EXPECT_EQ(first->hud()->mode(), ui::ProgressHUDMode::Indeterminate);
    EXPECT_EQ(first->hud()->labelText(), "正在加载...");

    auto second = JxLoadingController::showLoadingActivityViewOn(*screen);
    // The second call takes over the overlay already there and clears its text, as it brings no
    // title. The list still gets an entry per call, so two controllers share one overlay, and a
    // single hide must remove both.
    EXPECT_EQ(overlaysOn(*screen->view()).size(), 1u);
    EXPECT_EQ(second->hud(), first->hud());
    EXPECT_EQ(second->hud()->labelText(), "");
    EXPECT_EQ(JxLoadingController::showingControllers(), (Showing{first, second}));

    JxLoadingController::hideLoadingActivityViewOn(*screen);
    advance(JxLoadingController::minimumShowTime);
    runUntilIdle();
    EXPECT_TRUE(JxLoadingController::showingControllers().empty());
    EXPECT_TRUE(overlaysOn(*screen->view()).empty());
}

TEST_F(JxLoadingControllerTest, AnOverlayHiddenAtOnceStaysItsMinimumTimeThenCallsItsCompletion)
{
    int completions = 0;
    auto controller = JxLoadingController::showLoadingSoonDisplayActivityViewOnWithTitleWithAfterWithComplete(
        *screen, "已保存", 0, [&] { ++completions; });
    EXPECT_EQ(controller->hud()->mode(), ui::ProgressHUDMode::Text);

    // The delay is 0, so the minimum time alone holds the overlay: still up at 0.29 seconds, gone
    // at 0.31.
    advance(0.29);
    runUntilIdle();
    EXPECT_TRUE(controller->hud()->isShowing());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(JxLoadingController::showingControllers(), Showing{controller});

    advance(0.02);
    runUntilIdle();
    // The count shows that the completion ran exactly once, and the overlay has also left its
    // parent view.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(controller->hud()->isShowing());
    EXPECT_FALSE(controller->hud()->superview());
    EXPECT_TRUE(JxLoadingController::showingControllers().empty());
}

TEST_F(JxLoadingControllerTest, ALongerDelayWinsOverTheMinimumTime)
{
    int completions = 0;
    JxLoadingController::showLoadingSoonDisplayActivityViewOnHudTypeTitleOrGifWithAfterWithComplete(
        *screen, 0, "提交成功", 1.5, [&] { ++completions; });
    // The minimum time is long over here, yet the requested 1.5 seconds still hold. The two times
    // overlap rather than add up, so 1.51 seconds are enough.
    advance(1.49);
    runUntilIdle();
    EXPECT_EQ(completions, 0);
    advance(0.02);
    runUntilIdle();
    EXPECT_EQ(completions, 1);
}

TEST_F(JxLoadingControllerTest, TheGifTypePlaysTheRefreshPictureInTheMiddleOfTheOverlay)
{
    packageResource("JxRefresh.gif");
    auto controller = JxLoadingController::showLoadingActivityViewOnHudType(*screen, JxLoadingController::gifHudType);
    const auto& hud = controller->hud();
    EXPECT_EQ(hud->mode(), ui::ProgressHUDMode::CustomView);
    auto gif = std::dynamic_pointer_cast<ui::ImageView>(hud->customView());
    ASSERT_TRUE(gif);
    EXPECT_TRUE(gif->isAnimating());
    // The picture gets its place during layout, so its frame means nothing before this call.
    hud->layoutIfNeeded();
    EXPECT_EQ(gif->frame().size, (gfx::Size{90, 90}));
    // The picture is a subview of the overlay, so its frame is compared with the overlay's bounds,
    // not its frame.
    EXPECT_EQ(gif->frame().center(), hud->bounds().center());
    EXPECT_EQ(gif->superview(), hud);

    // Another type on the same overlay shows a spinner and the text instead.
    auto text = JxLoadingController::showLoadingActivityViewOnHudTypeTitleOrGif(*screen, 0, "刷新中");
    EXPECT_EQ(text->hud(), hud);
    EXPECT_EQ(hud->mode(), ui::ProgressHUDMode::Indeterminate);
    EXPECT_EQ(hud->labelText(), "刷新中");

    // A GIF that cannot be read leaves the box empty, not the earlier picture.
    JxLoadingController::showLoadingActivityViewOnHudTypeTitleOrGif(*screen, 1, "NoSuchPicture");
    // For type 1 the text argument names a GIF instead of a label, and the mode changes even when
    // no picture can be loaded.
    EXPECT_EQ(hud->mode(), ui::ProgressHUDMode::CustomView);
    EXPECT_FALSE(hud->customView());
}

TEST_F(JxLoadingControllerTest, TheKeyWindowHasItsOwnOverlayThatHidingOnAScreenLeavesAlone)
{
    auto onWindow = JxLoadingController::showLoadingActivityView();
    ASSERT_TRUE(onWindow);
    EXPECT_EQ(onWindow->hud()->superview(), window);

    JxLoadingController::hideLoadingActivityViewOn(*screen);
    // A full second exceeds the minimum time, so a hide wrongly scheduled for the window's overlay
    // would have shown by now.
    advance(1);
    runUntilIdle();
    EXPECT_TRUE(onWindow->hud()->isShowing());

    JxLoadingController::hideLoadingActivityView();
    advance(JxLoadingController::minimumShowTime);
    runUntilIdle();
    EXPECT_FALSE(onWindow->hud()->isShowing());
    EXPECT_TRUE(JxLoadingController::showingControllers().empty());
}

TEST_F(JxLoadingControllerTest, AnOverlayHiddenBySomeoneElseLeavesTheListAndRunsWhatWasAskedOfIt)
{
    auto controller = JxLoadingController::showLoadingActivityViewOn(*screen);
    // This hides the overlay without going through its controller. The list must be empty straight
    // away, with no clock advance in between.
    ui::ProgressHUD::hideHUDForView(*screen->view(), false);
    EXPECT_TRUE(JxLoadingController::showingControllers().empty());

    // A later hide of the gone overlay still reports at once.
    bool completed = false;
    // The delay of 2 seconds does not apply once the overlay is gone: the completion runs within
    // the call itself, so a caller waiting for it is not left hanging.
    controller->hideLoadingActivityViewWithComplete([&] { completed = true; }, 2);
    EXPECT_TRUE(completed);
}

} // namespace
