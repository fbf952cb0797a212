/*
 * Exercises the image helpers on small synthetic pictures whose pixels can be predicted exactly:
 * solid colour, aspect fit, stretch, crop, clip and screenshot. Inputs are either one flat colour,
 * where edges show against transparency, or pixels encoding their own coordinates, where a crop
 * reveals its origin. Rectangles and target sizes are in points, while the assertions read pixels,
 * so the image's scale decides most expected numbers. The fixture resets the application around
 * each test, because the screenshot takes no arguments and draws whatever windows exist.
 */
#include "core/ImageExtras.h"

#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using gfx::Color;
using gfx::Image;

const Color kPureRed = Color::fromRgb255(220, 20, 20);
const Color kBlue = Color::fromRgb255(20, 40, 220);

// Compares channel by channel with a slack of two 8-bit steps, so rounding in scaling or
// premultiplying does not fail a test. An alpha of 0.5, for example, falls between 127 and 128 of
// 255.
bool near(const Color& a, const Color& b)
{
    const double tolerance = 2.0 / 255;
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance
        && std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

// An image whose every pixel names its own place, so a crop shows where it was taken.
Image numberedImage(int width, int height, double scale)
{
    // Rows go in from the top with x running fastest. x sits in bits 8 to 15 and y in bits 0 to 7,
    // so positions stay distinct only up to 255; the largest picture used here is 60 by 60. Full
    // alpha keeps premultiplying from changing the value.
    Image::Pixels pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(x) << 8 | static_cast<std::uint32_t>(y));
    return Image::fromPixels(width, height, std::move(pixels), scale);
}

// Must pack x and y exactly as numberedImage does, since crops are checked by comparing the two.
std::uint32_t numbered(int x, int y)
{
    return 0xFF000000u | static_cast<std::uint32_t>(x) << 8 | static_cast<std::uint32_t>(y);
}

class ImageExtrasTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Application::resetForTesting(); }
    void TearDown() override { ui::Application::resetForTesting(); }
};

TEST_F(ImageExtrasTest, ColourImageIsOnePixelAtScaleOne)
{
    const Image image = imageWithColor(kPureRed.withAlpha(0.5));
    EXPECT_EQ(image.pixelWidth(), 1);
    EXPECT_EQ(image.pixelHeight(), 1);
    EXPECT_EQ(image.scale(), 1);
    EXPECT_TRUE(near(image.colorAt(0, 0), kPureRed.withAlpha(0.5)));
}

TEST_F(ImageExtrasTest, AspectFitLeavesTransparentBandsOnTheLongSide)
{
    struct Case {
        const char* name;
        Image source;
        gfx::Size target;
        // Expected area of the source inside the target. For "wide", 200 × 100 shrinks by
        // min(100/200, 100/100) = 0.5 to 100 × 50, and the 50 spare rows split into bands of 25
        // above and below.
        gfx::Rect drawn; // pixels of the result, at scale 1
    };
    const Case cases[] = {
        {"wide", Image::filled(kPureRed, {200, 100}), {100, 100}, {0, 25, 100, 50}},
        {"tall", Image::filled(kPureRed, {100, 200}), {100, 100}, {25, 0, 50, 100}},
        {"same shape", Image::filled(kPureRed, {50, 25}), {100, 50}, {0, 0, 100, 50}},
        {"same size", Image::filled(kPureRed, {40, 30}), {40, 30}, {0, 0, 40, 30}},
        // Sizes are points: a 2x picture of 200 × 100 pixels is 100 × 50 points.
        {"2x", Image::filled(kPureRed, {100, 50}, 2), {100, 100}, {0, 25, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image result = imageByScalingToSize(c.source, c.target);
        // Fatal, because the colour reads below index pixels by the expected size.
        ASSERT_EQ(result.pixelWidth(), c.target.width);
        ASSERT_EQ(result.pixelHeight(), c.target.height);
        EXPECT_EQ(result.scale(), 1);
        const int left = static_cast<int>(c.drawn.x());
        const int top = static_cast<int>(c.drawn.y());
        // maxX and maxY lie one past the drawn area, so the last painted pixel is one less: 25 +
        // 50 - 1 = 74 for "tall".
        const int right = static_cast<int>(c.drawn.maxX()) - 1;
        const int bottom = static_cast<int>(c.drawn.maxY()) - 1;
        EXPECT_TRUE(near(result.colorAt(left, top), kPureRed));
        EXPECT_TRUE(near(result.colorAt(right, bottom), kPureRed));
        // Bands exist on both sides or on neither, so one check guards both reads. With left at 0
        // there is no pixel -1 to look at.
        if (left > 0) {
            EXPECT_EQ(result.colorAt(left - 1, top).alpha, 0);
            EXPECT_EQ(result.colorAt(right + 1, bottom).alpha, 0);
        }
        if (top > 0) {
            EXPECT_EQ(result.colorAt(left, top - 1).alpha, 0);
            EXPECT_EQ(result.colorAt(right, bottom + 1).alpha, 0);
        }
    }
}

TEST_F(ImageExtrasTest, StretchingFillsTheWholeTarget)
{
    // A square source in a 10 × 4 target tells stretching from fitting: a fit would paint only the
    // middle 4 columns and leave both tested corners transparent.
    const Image result = scaleToSizeSize(Image::filled(kBlue, {2, 2}, 2), {10, 4});
    ASSERT_EQ(result.pixelWidth(), 10);
    ASSERT_EQ(result.pixelHeight(), 4);
    EXPECT_EQ(result.scale(), 1);
    EXPECT_TRUE(near(result.colorAt(0, 0), kBlue));
    EXPECT_TRUE(near(result.colorAt(9, 3), kBlue));
}

TEST_F(ImageExtrasTest, PartOfAnImageTakesTheRectTimesTheImagesScale)
{
    for (const int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        const Image image = numberedImage(20 * scale, 20 * scale, scale);
        // At scale 2 the rect becomes pixels from (10, 6), 8 wide and 4 high, ending at (17, 9);
        // at scale 3 it starts at (15, 9) and ends at (26, 14). The pixels are kept, but the
        // result is labelled scale 1.
        const auto part = getPartOfImageRect(image, {5, 3, 4, 2});
        ASSERT_TRUE(part);
        EXPECT_EQ(part->pixelWidth(), 4 * scale);
        EXPECT_EQ(part->pixelHeight(), 2 * scale);
        EXPECT_EQ(part->scale(), 1);
        EXPECT_EQ(part->pixel(0, 0), numbered(5 * scale, 3 * scale));
        EXPECT_EQ(part->pixel(4 * scale - 1, 2 * scale - 1), numbered(9 * scale - 1, 5 * scale - 1));
    }

    // Clipped to the image; nothing when nothing of it is left.
    const Image image = numberedImage(40, 40, 2);
    // The image is 20 points square, so the rect is cut to 20 points wide and to rows 18 to 20,
    // giving 40 × 4 pixels.
    const auto edge = getPartOfImageRect(image, {0, 18, 30, 10});
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->pixelWidth(), 40);
    EXPECT_EQ(edge->pixelHeight(), 4);
    // Starts exactly on the bottom edge, so the overlap has no height.
    EXPECT_FALSE(getPartOfImageRect(image, {0, 20, 10, 10}));
}

TEST_F(ImageExtrasTest, ClipRendersAtPointSizeBeforeCropping)
{
    // 40 pixels wide at 2x: 20 points, red left of 10 points and blue right of them.
    Image::Pixels pixels;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            pixels.push_back((x < 20 ? kPureRed : kBlue).premultipliedArgb());
    const Image image = Image::fromPixels(40, 40, std::move(pixels), 2);

    // The rect spans points 5 to 15, with the colour change at 10, so the first result pixel is
    // red and the last blue. The size is 10 × 4, not the 20 × 8 that getPartOfImageRect would cut
    // from the same 2x picture.
    const auto clip = clipImageInRect(image, {5, 0, 10, 4});
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->pixelWidth(), 10);
    EXPECT_EQ(clip->pixelHeight(), 4);
    EXPECT_EQ(clip->scale(), 1);
    EXPECT_TRUE(near(clip->colorAt(0, 0), kPureRed));
    EXPECT_TRUE(near(clip->colorAt(9, 3), kBlue));
    EXPECT_FALSE(clipImageInRect(image, {20, 0, 5, 5}));
}

TEST_F(ImageExtrasTest, ScreenshotShowsEveryWindowWhereItStandsAtTheScreensScale)
{
    // Created without a frame, this window fills the screen: 640 × 1136 pixels at scale 2 is 320 ×
    // 568 points.
    auto window = ui::Window::create();
    window->setBackgroundColor(Color::white());
    auto view = ui::View::create({10, 20, 50, 30});
    view->setBackgroundColor(kPureRed);
    window->addSubview(view);
    window->makeKeyAndVisible();

    auto overlay = ui::Window::create({200, 300, 40, 40});
    overlay->setBackgroundColor(kBlue);
    // The alert level puts the overlay above the full-screen white window, which would otherwise
    // be able to cover it.
    overlay->setWindowLevel(ui::Window::levelAlert);
    overlay->setHidden(false);

    const Image shot = screenshot();
    EXPECT_EQ(shot.scale(), 2);
    ASSERT_EQ(shot.pixelWidth(), 640);
    ASSERT_EQ(shot.pixelHeight(), 1136);
    EXPECT_TRUE(near(shot.colorAt(20, 40), kPureRed));
    // The view covers x 10 to 60 and y 20 to 50 in points, hence pixels 20 to 119 and 40 to 99.
    // This is its last pixel and the next line reads the first one diagonally outside.
    EXPECT_TRUE(near(shot.colorAt(119, 99), kPureRed));
    EXPECT_TRUE(near(shot.colorAt(120, 100), Color::white()));
    EXPECT_TRUE(near(shot.colorAt(400, 600), kBlue));
    // Same edge check for the overlay: 200 + 40 points ends before pixel 480, and 300 + 40 before
    // pixel 680.
    EXPECT_TRUE(near(shot.colorAt(479, 679), kBlue));
    EXPECT_TRUE(near(shot.colorAt(480, 680), Color::white()));
}

} // namespace
