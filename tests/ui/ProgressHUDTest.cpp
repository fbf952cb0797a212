/*
 * Checks when a progress overlay shows, goes away and blocks touches, on a 320 by 480 host view
 * added to the fixture's window. The tests call show and hide, then move the test clock with
 * `advance`, so delays pass without real waiting. An unanimated hide with no delay or minimum time
 * left is expected to be complete when the call returns.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewQuery.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"

using testing_support::advance;
using testing_support::runUntilIdle;

namespace {

class ProgressHUDTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host = ui::View::create({0, 0, 320, 480});
        window->addSubview(host);
    }

    // A view faded to nothing may still have its hidden flag unset, so the alpha is looked at too.
    static bool visible(const ui::View& view) { return !view.isHidden() && view.alpha() > 0.01; }

    std::shared_ptr<ui::View> host;
};

TEST_F(ProgressHUDTest, AHideStaysBackUntilTheMinimumShowTimeHasPassed)
{
    auto hud = ui::ProgressHUD::create(host);
    host->addSubview(hud);
    hud->setMinShowTime(0.3);
    hud->setRemoveFromSuperViewOnHide(true);
    int hidden = 0;
    hud->onHidden = [&] { ++hidden; };

    hud->show(true);
    // Hiding at the same moment as showing leaves the whole 0.3 s to wait: at 0.29 s the HUD must
    // still be up, at 0.29 + 0.02 = 0.31 s it may go.
    hud->hide(true);
    runUntilIdle();
    EXPECT_TRUE(visible(*hud));
    advance(0.29);
    EXPECT_TRUE(visible(*hud));
    EXPECT_TRUE(hud->isShowing());

    advance(0.02);
    runUntilIdle();
    EXPECT_FALSE(hud->isShowing());
    EXPECT_FALSE(hud->superview());
    EXPECT_EQ(hidden, 1);
}

TEST_F(ProgressHUDTest, ShowingAgainCancelsAHideThatIsWaiting)
{
    auto hud = ui::ProgressHUD::showHUDAddedTo(host, false);
    hud->setMinShowTime(0.5);
    hud->hide(false);
    advance(0.2);
    // The hide was due at 0.5 s. Showing at 0.2 s must drop it, or it would fire while the clock
    // goes on to 1.2 s.
    hud->show(false);
    advance(1);
    EXPECT_TRUE(hud->isShowing());
    EXPECT_TRUE(visible(*hud));
}

TEST_F(ProgressHUDTest, HidesAfterADelayOnTheClock)
{
    auto hud = ui::ProgressHUD::showHUDAddedTo(host, false);
    hud->setMode(ui::ProgressHUDMode::Text);
    hud->setLabelText("已复制");
    hud->hide(false, 1.5);
    advance(1.4);
    EXPECT_TRUE(hud->isShowing());
    advance(0.2);
    EXPECT_FALSE(hud->isShowing());
    EXPECT_TRUE(hud->isHidden());
}

TEST_F(ProgressHUDTest, IsFoundAmongItsHostsSubviewsAndHiddenThroughIt)
{
    ui::ProgressHUD::showHUDAddedTo(host, false)->setLabelText("first");
    auto top = ui::ProgressHUD::showHUDAddedTo(host, false);
    top->setLabelText("加载中...");
    EXPECT_EQ(ui::ProgressHUD::HUDForView(*host), top);
    window->layoutIfNeeded();
    EXPECT_TRUE(ui::ViewQuery::findByText(*host, "加载中..."));

    // Only the HUD added last is hidden and taken off the host; the second call reaches the first
    // one, and the third finds none and returns false.
    EXPECT_TRUE(ui::ProgressHUD::hideHUDForView(*host, false));
    EXPECT_FALSE(top->superview());
    EXPECT_NE(ui::ProgressHUD::HUDForView(*host), top);
    EXPECT_TRUE(ui::ProgressHUD::hideHUDForView(*host, false));
    EXPECT_FALSE(ui::ProgressHUD::hideHUDForView(*host, false));
}

TEST_F(ProgressHUDTest, ItsModesShowASpinnerAViewOrOnlyText)
{
    auto hud = ui::ProgressHUD::showHUDAddedTo(host, false);
    hud->setLabelText("加载中...");
    window->layoutIfNeeded();
    const gfx::Rect withSpinner = hud->boxFrame();
    EXPECT_NEAR(withSpinner.midX(), 160, 0.5);
    EXPECT_NEAR(withSpinner.midY(), 240, 0.5);

    hud->setMode(ui::ProgressHUDMode::Text);
    window->layoutIfNeeded();
    EXPECT_LT(hud->boxFrame().height(), withSpinner.height());

    auto check = ui::ImageView::create({0, 0, 50, 50});
    hud->setCustomView(check);
    hud->setMode(ui::ProgressHUDMode::CustomView);
    window->layoutIfNeeded();
    EXPECT_EQ(check->superview(), hud);
    // Both frames are in the HUD's coordinates, since the custom view is its direct subview.
    EXPECT_TRUE(hud->boxFrame().contains(check->frame()));

    // The dark box is drawn in the middle of the host.
    const auto picture = window->snapshot(1);
    EXPECT_LT(picture.colorAt(160, static_cast<int>(hud->boxFrame().y()) + 3).red, 0.3);
    EXPECT_EQ(picture.colorAt(5, 5), gfx::Color::white());
}

TEST_F(ProgressHUDTest, TakesTheTapsMeantForTheHostWhileShown)
{
    // The button is near the top left corner, away from the centred box, so a blocked tap shows
    // that the HUD takes touches beyond its box.
    auto button = ui::Button::create(ui::ButtonType::Custom, {10, 10, 100, 40});
    int taps = 0;
    button->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    host->addSubview(button);
    auto hud = ui::ProgressHUD::showHUDAddedTo(host, false);
    ui::Driver::tap(*button);
    EXPECT_EQ(taps, 0);
    hud->hide(false);
    ui::Driver::tap(*button);
    EXPECT_EQ(taps, 1);
}

} // namespace
