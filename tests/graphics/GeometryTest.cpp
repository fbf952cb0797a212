/*
 * Checks the value types of drawing: colours and their packed pixels, rectangles, and affine
 * transforms. Every expectation is worked out by hand from small numbers, with y growing downward.
 * Exact comparison is used where the arithmetic is exact, and a tolerance where rounding to eight
 * bits or a sine comes in.
 */
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Rect.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using gfx::AffineTransform;
using gfx::Color;
using gfx::Point;
using gfx::Rect;

TEST(ColorTest, ComponentsFrom255ScaleAndPremultipliedPixels)
{
    const Color skin = Color::fromRgb255(0, 187, 218);
    EXPECT_DOUBLE_EQ(skin.green, 187 / 255.0);
    EXPECT_EQ(skin, Color::fromRgb255(0, 187, 218, 1));
    EXPECT_NE(skin, Color::fromRgb255(0, 187, 218, 0.9));

    // Half of 255 is 127.5 and rounds to 128, which is 0x80. Red is multiplied by the alpha and
    // becomes 0x80 too.
    EXPECT_EQ(Color::fromRgb255(255, 0, 0, 0.5).premultipliedArgb(), 0x80800000u);
    const Color back = Color::fromPremultipliedArgb(0x80800000u);
    EXPECT_NEAR(back.red, 1, 0.01);
    EXPECT_NEAR(back.alpha, 128 / 255.0, 1e-9);
    // Without alpha there is no colour to divide back out, so the result is plain clear.
    EXPECT_EQ(Color::fromPremultipliedArgb(0), Color::clear());
}

TEST(RectTest, StandardisesNegativeSizes)
{
    const Rect rect{50, 0, -10, 20};
    // A width of -10 from x 50 covers 40 to 50, so the origin moves to 40.
    EXPECT_EQ(rect.standardized(), Rect(40, 0, 10, 20));
    EXPECT_DOUBLE_EQ(rect.minX(), 40);
    EXPECT_DOUBLE_EQ(rect.maxX(), 50);
    EXPECT_TRUE(rect.contains(Point{45, 10}));
}

TEST(RectTest, UnionIntersectionAndContainment)
{
    const Rect a{0, 0, 100, 50};
    const Rect b{80, 40, 40, 40};
    EXPECT_EQ(a.unionWith(b), Rect(0, 0, 120, 80));
    EXPECT_EQ(a.intersection(b), Rect(80, 40, 20, 10));
    EXPECT_FALSE(a.intersection(Rect{100, 0, 10, 10}).has_value()) << "touching edges do not overlap";
    EXPECT_TRUE(a.contains(Point{0, 0}));
    EXPECT_FALSE(a.contains(Point{100, 10})) << "the maximum edge is outside";
    // A rectangle may reach the maximum edge, as 10 + 90 does, though a point on that edge is
    // outside.
    EXPECT_TRUE(a.contains(Rect{10, 10, 90, 40}));
    EXPECT_FALSE(a.contains(b));
    EXPECT_EQ(a.insetBy(10, 5), Rect(10, 5, 80, 40));
    // The insets are top, left, bottom and right: x 2, y 1, width 100 - 2 - 4 and height 50 - 1 -
    // 3.
    EXPECT_EQ(a.insetBy(gfx::EdgeInsets{1, 2, 3, 4}), Rect(2, 1, 94, 46));
    EXPECT_EQ(a.insetBy(-10, -10), Rect(-10, -10, 120, 70));
}

TEST(AffineTransformTest, ConcatenationAppliesInOrderAndInverts)
{
    const AffineTransform moveThenDouble = AffineTransform::translation(10, 0).concatenated(AffineTransform::scaling(2, 2));
    // First 1 + 10, then doubled: 22. The other order would give 12.
    EXPECT_EQ(moveThenDouble.apply(Point{1, 1}), (Point{22, 2}));
    EXPECT_EQ(AffineTransform::scaling(2, 2).translated(10, 0).apply(Point{1, 1}), (Point{22, 2}))
        << "translated() moves in the transform's own space first";

    const Point quarterTurn = AffineTransform::rotation(std::numbers::pi / 2).apply(Point{1, 0});
    EXPECT_NEAR(quarterTurn.x, 0, 1e-12);
    EXPECT_NEAR(quarterTurn.y, 1, 1e-12) << "positive angles turn clockwise with y down";

    const auto inverse = moveThenDouble.inverted();
    ASSERT_TRUE(inverse.has_value());
    EXPECT_EQ(inverse->apply(Point{22, 2}), (Point{1, 1}));
    // A scale of zero flattens the plane onto a line and cannot be undone.
    EXPECT_FALSE(AffineTransform::scaling(0, 1).inverted().has_value());
    EXPECT_EQ(AffineTransform::scaling(2, 3).apply(Rect{1, 1, 2, 2}), Rect(2, 3, 4, 6));
}

} // namespace
