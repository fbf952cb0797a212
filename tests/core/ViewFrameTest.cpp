/*
 * Checks the functions that read and change a view's frame by its edges, size and centre. The
 * setters run from a table, each on a new view, and the whole frame is compared, so a side effect
 * on another coordinate fails too. Centring is tested with a parent view and without one.
 */
#include "core/ViewFrame.h"

#include "platform/ui/View.h"

#include <gtest/gtest.h>

namespace {

using gfx::Rect;

// One setter call and the complete frame it must leave behind; name labels the failure.
struct FrameCase {
    const char* name;
    std::function<void(ui::View&)> change;
    Rect expected;
};

TEST(ViewFrameTest, SettersMoveOrResizeOnlyWhatTheyName)
{
    // The start frame is {50, 0, 20, 20}. Moving an edge keeps the size: setRight to 100 gives x =
    // 100 - 20 = 80, and setCenterX to 0 gives x = 0 - 20 / 2 = -10.
    const std::vector<FrameCase> cases = {
        {"setLeft", [](ui::View& v) { setLeft(v, 7); }, {7, 0, 20, 20}},
        {"setTop", [](ui::View& v) { setTop(v, 9); }, {50, 9, 20, 20}},
        {"setRight", [](ui::View& v) { setRight(v, 100); }, {80, 0, 20, 20}},
        {"setBottom", [](ui::View& v) { setBottom(v, 100); }, {50, 80, 20, 20}},
        {"setWidth", [](ui::View& v) { setWidth(v, 30); }, {50, 0, 30, 20}},
        {"setHeight", [](ui::View& v) { setHeight(v, 5); }, {50, 0, 20, 5}},
        {"setSize", [](ui::View& v) { setSize(v, {1, 2}); }, {50, 0, 1, 2}},
        {"setOrigin", [](ui::View& v) { setOrigin(v, {3, 4}); }, {3, 4, 20, 20}},
        {"setCenterX", [](ui::View& v) { setCenterX(v, 0); }, {-10, 0, 20, 20}},
        {"setCenterY", [](ui::View& v) { setCenterY(v, 0); }, {50, -10, 20, 20}},
        // A negative width or height is standardized: the frame reaches left (up) from x (y).
        {"setWidth negative", [](ui::View& v) { setWidth(v, -10); }, {40, 0, 10, 20}},
        {"setHeight negative", [](ui::View& v) { setHeight(v, -10); }, {50, -10, 20, 10}},
        // setSize does not standardize.
        {"setSize negative", [](ui::View& v) { setSize(v, {-10, 20}); }, {50, 0, -10, 20}},
    };
    for (const auto& c : cases) {
        auto view = ui::View::create({50, 0, 20, 20});
        c.change(*view);
        EXPECT_EQ(view->frame(), c.expected) << c.name;
    }
}

TEST(ViewFrameTest, GettersReadTheFrameEdgesAndCentre)
{
    auto view = ui::View::create({10, 20, 30, 40});
    EXPECT_EQ(left(*view), 10);
    EXPECT_EQ(top(*view), 20);
    EXPECT_EQ(right(*view), 40);
    EXPECT_EQ(bottom(*view), 60);
    EXPECT_EQ(width(*view), 30);
    EXPECT_EQ(height(*view), 40);
    EXPECT_EQ(size(*view), (gfx::Size{30, 40}));
    EXPECT_EQ(origin(*view), (gfx::Point{10, 20}));
    EXPECT_EQ(centerX(*view), 25);
    EXPECT_EQ(centerY(*view), 40);
    // The lower-case names measure from the view's own corner: 30 / 2 = 15, whereas centerX adds
    // the frame's x and gives 25.
    EXPECT_EQ(centerx(*view), 15);
    EXPECT_EQ(centery(*view), 20);

    // A frame kept with a negative width still has its edges where they are drawn.
    setSize(*view, {-30, 40});
    // From x = 10 a width of -30 reaches left to -20, and the origin becomes the right edge.
    EXPECT_EQ(left(*view), -20);
    EXPECT_EQ(right(*view), 10);
    EXPECT_EQ(width(*view), 30);
}

TEST(ViewFrameTest, CentringInTheSuperViewIgnoresTheViewsOwnPlace)
{
    auto super = ui::View::create({0, 0, 320, 480});
    auto view = ui::View::create({5, 7, 100, 40});
    super->addSubview(view);

    // The parent's size decides: (320 - 100) / 2 = 110, and below (480 - 40) / 2 = 220.
    setCenterx(*view);
    EXPECT_EQ(view->frame(), (Rect{110, 7, 100, 40}));
    setCentery(*view);
    EXPECT_EQ(view->frame(), (Rect{110, 220, 100, 40}));

    auto loose = ui::View::create({5, 7, 100, 40});
    // Without a parent there is nothing to centre in, and the frame stays.
    setCenterx(*loose);
    setCentery(*loose);
    EXPECT_EQ(loose->frame(), (Rect{5, 7, 100, 40}));
}

} // namespace
