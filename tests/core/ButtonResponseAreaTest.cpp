/*
 * Checks that margins set on a button widen the area in which it takes taps. Each test sets
 * margins, compares the enlarged rectangle in the button's own coordinates, and then taps at
 * window points on both sides of its edges. Every tap made through the fixture's helper must agree
 * with the button's action count.
 */
#include "core/ButtonResponseArea.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

using gfx::Point;
using gfx::Rect;

// A 40-point button at (100, 100) on a shown window that fills the screen; it counts its taps.
class ButtonResponseAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Application::resetForTesting();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        button = ui::Button::create(ui::ButtonType::Custom, {100, 100, 40, 40});
        button->addAction([this](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
        window->addSubview(button);
    }

    void TearDown() override { ui::Application::resetForTesting(); }

    // Ties two observations together: a tap that hits the button must fire its action exactly
    // once, and any other tap must not fire it at all.
    bool tapReachesButton(Point point)
    {
        const int before = taps;
        const auto hit = ui::Driver::tapAt(point);
        const bool reached = hit == button;
        EXPECT_EQ(taps - before, reached ? 1 : 0) << "tap at " << point.x << ", " << point.y;
        return reached;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::Button> button;
    int taps = 0;
};

TEST_F(ButtonResponseAreaTest, MarginsWidenTheAreaThatTakesTaps)
{
    setResponseEdgeWithTopRightBottomLeft(*button, 10, 10, 10, 10);
    // Each side grows by 10: the origin moves to -10 and the width is 10 + 40 + 10 = 60. In the
    // window that is 90 to 150.
    EXPECT_EQ(enlargedRect(*button), (Rect{-10, -10, 60, 60}));

    for (const Point inside : {Point{90, 90}, Point{95, 120}, Point{149.5, 149.5}, Point{120, 145}})
        EXPECT_TRUE(tapReachesButton(inside)) << inside.x << ", " << inside.y;
    // The far edges do not belong to the area: 149.5 is inside, 150 is not.
    for (const Point outside : {Point{89.5, 120}, Point{120, 89.5}, Point{150, 120}, Point{120, 150}})
        EXPECT_FALSE(tapReachesButton(outside)) << outside.x << ", " << outside.y;
}

TEST_F(ButtonResponseAreaTest, EachMarginWidensItsOwnEdge)
{
    // The order is top, right, bottom, left. Width is 4 + 40 + 2 = 46 and height 1 + 40 + 3 = 44,
    // so the area spans 96 to 142 across and 99 to 143 down.
    setResponseEdgeWithTopRightBottomLeft(*button, 1, 2, 3, 4);
    EXPECT_EQ(enlargedRect(*button), (Rect{-4, -1, 46, 44}));
    EXPECT_TRUE(tapReachesButton({96.5, 120}));
    EXPECT_FALSE(tapReachesButton({95.5, 120}));
    EXPECT_TRUE(tapReachesButton({141.5, 120}));
    EXPECT_FALSE(tapReachesButton({142.5, 120}));
    EXPECT_TRUE(tapReachesButton({120, 99.5}));
    EXPECT_FALSE(tapReachesButton({120, 98.5}));
    EXPECT_TRUE(tapReachesButton({120, 142.5}));
    EXPECT_FALSE(tapReachesButton({120, 143.5}));
}

TEST_F(ButtonResponseAreaTest, WithoutMarginsTheButtonHitTestsLikeAnyView)
{
    // The badge covers 130 to 150 in the window and so sticks out 10 points beyond the button.
    auto badge = ui::View::create({30, 30, 20, 20});
    button->addSubview(badge);

    // The pass without margins must come first, because margins stay on the button once set.
    for (const bool zeroMargins : {false, true}) {
        SCOPED_TRACE(zeroMargins ? "zero margins" : "no margins");
        if (zeroMargins)
            setResponseEdgeWithTopRightBottomLeft(*button, 0, 0, 0, 0);
        EXPECT_EQ(enlargedRect(*button), (Rect{0, 0, 40, 40}));
        EXPECT_FALSE(tapReachesButton({95, 120}));
        EXPECT_TRUE(tapReachesButton({120, 120}));
        // The ordinary hit test finds the subview.
        EXPECT_EQ(ui::Driver::tapAt({135, 135}), badge);
    }

    // With margins the button answers for its whole area itself.
    setResponseEdgeWithTopRightBottomLeft(*button, 5, 5, 5, 5);
    EXPECT_TRUE(tapReachesButton({135, 135}));
    // 146 lies within the badge but outside the widened area, which ends at 145, so the badge does
    // not extend it.
    EXPECT_FALSE(tapReachesButton({146, 146}));
}

} // namespace
