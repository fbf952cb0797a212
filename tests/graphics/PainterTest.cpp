/*
 * Draws small scenes through a Painter and judges them by the pixels that come out. A test makes
 * an ImageContext from a size in points, an opaque flag and a pixel scale, draws through its
 * painter, then takes an Image and probes chosen pixels with pixelIs or counts dark ones with
 * inkIn. Drawing is in points but probing is in pixels, with y running downwards, so at scale 2
 * the point (70, 90) is read at (140, 180). The text tests also hold the drawing against the
 * shared Pango measurer.
 */
#include "PixelMatchers.h"

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/PangoTextMeasurer.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <numbers>

namespace {

using gfx::Color;
using gfx::Font;
using gfx::Image;
using gfx::ImageContext;
using gfx::Point;
using gfx::Rect;
using graphics_test::blue;
using graphics_test::green;
using graphics_test::pixelIs;
using graphics_test::red;

// Pixels darker than mid grey inside a pixel rectangle: where text put ink.
int inkIn(const Image& image, int left, int top, int right, int bottom)
{
    // The right and bottom edges are exclusive, and the arguments are pixels, not points. Reading
    // red alone is enough for black text on white, but pure red ink would not be counted.
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (image.colorAt(x, y).red < 0.5)
                ++ink;
    return ink;
}

TEST(PainterTest, PaintedSceneSurvivesPngAndReadsBack)
{
    // A screen-wide strip at scale 2: background, a bar, a triangle, a dot and two lines of text.
    ImageContext context({320, 200}, true, ImageContext::screenScale);
    gfx::Painter& painter = context.painter();
    painter.setFillColor(Color::white());
    painter.fillRect({0, 0, 320, 200});
    painter.setFillColor(Color::fromRgb255(49, 57, 70));
    painter.fillRect({0, 0, 320, 44});
    painter.setFillColor(red);
    painter.beginPath();
    painter.moveTo({20, 60});
    painter.addLineTo({120, 60});
    painter.addLineTo({70, 140});
    painter.closePath();
    painter.fillPath();
    painter.setFillColor(blue);
    painter.fillEllipse({200, 70, 60, 60});
    painter.drawText("求职指导", {0, 12, 320, 22},
        {.font = Font::helveticaBold(18), .color = Color::white(), .alignment = gfx::TextAlignment::Center});
    painter.drawText("Hello 北京 jobs", {20, 150, 280, 30}, {.font = Font::helvetica(17), .color = Color::black()});
    const Image scene = context.image();

    const auto png = scene.pngData();
    ASSERT_TRUE(png.has_value());
    const std::filesystem::path file = testing_support::tempDir() / "scene.png";
    // The stream is a temporary, so the file is flushed and closed when this statement ends. A
    // named stream still open further down could leave Image::fromFile reading an incomplete file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    testing_support::keepPicture(scene, "painter-scene.png");

    const auto opened = Image::fromFile(file);
    ASSERT_TRUE(opened.has_value());
    // 320 x 200 points at scale 2. The sizes are asserted because the loops below call colorAt
    // with fixed coordinates and no bounds check.
    ASSERT_EQ(opened->pixelWidth(), 640);
    ASSERT_EQ(opened->pixelHeight(), 400);
    EXPECT_TRUE(pixelIs(*opened, 10, 10, Color::fromRgb255(49, 57, 70)));
    // This is point (70, 90), where the triangle spans x from 38.75 to 101.25.
    EXPECT_TRUE(pixelIs(*opened, 140, 180, red)) << "inside the triangle";
    // This is point (30, 130). So near the tip the triangle's left edge is already at x = 63.75,
    // so an upside-down triangle would fail here.
    EXPECT_TRUE(pixelIs(*opened, 60, 260, Color::white())) << "beside the triangle's lower point";
    EXPECT_TRUE(pixelIs(*opened, 460, 200, blue)) << "the dot's centre";
    // This is point (202.5, 72.5), about 39 points from the centre (230, 100) of a dot whose
    // radius is 30.
    EXPECT_TRUE(pixelIs(*opened, 405, 145, Color::white())) << "outside the dot, inside its box";

    // The centred title's ink lies in the middle of the bar, none near its ends.
    int titleInk = 0, barEnds = 0;
    // Rows 24 to 67 are the title's box, points 12 to 34.
    for (int y = 24; y < 68; ++y) {
        for (int x = 0; x < 640; ++x) {
            // The bar's red is 49/255, about 0.19, and the title's is 1, so 0.6 counts only pixels
            // that the glyphs mostly cover. Four ideographs of 18 points take about 144 pixels,
            // roughly 248 to 392 when centred on 320, which fits the 240 to 400 window.
            if (opened->colorAt(x, y).red > 0.6)
                (x > 240 && x < 400 ? titleInk : barEnds) += 1;
        }
    }
    EXPECT_GT(titleInk, 400);
    EXPECT_EQ(barEnds, 0);
    // The second text's box in pixels: points (20, 150) to (300, 180), doubled.
    EXPECT_GT(inkIn(*opened, 40, 300, 600, 360), 500);
}

TEST(PainterTest, TransformsAndStateStack)
{
    ImageContext context({40, 40}, false, 1);
    gfx::Painter& painter = context.painter();
    painter.setFillColor(red);
    painter.save();
    // The later call acts on the point first: (5, 5) is scaled to (10, 10), then moved to (20,
    // 30). With the two calls swapped it would land on (30, 50).
    painter.translate(10, 20);
    painter.scale(2, 2);
    painter.setFillColor(blue);
    painter.fillRect({0, 0, 5, 5}); // covers (10, 20) to (20, 30)
    EXPECT_EQ(painter.transform().apply(Point{5, 5}), (Point{20, 30}));
    painter.restore();
    // No colour is set here on purpose: red has to come back from the state that save() kept.
    painter.fillRect({0, 0, 5, 5});
    // Moves the same square to x from 30 to 35, leaving a gap after the first one that the last
    // check probes.
    painter.concat(gfx::AffineTransform::translation(30, 0));
    painter.fillRect({0, 0, 5, 5});
    const Image image = context.image();

    EXPECT_TRUE(pixelIs(image, 15, 25, blue));
    // One pixel past the blue square's right edge at x = 20, so a scale larger than 2 would show.
    EXPECT_TRUE(pixelIs(image, 21, 25, Color::clear()));
    EXPECT_TRUE(pixelIs(image, 2, 2, red)) << "restore brings back the colour and the transform";
    EXPECT_TRUE(pixelIs(image, 32, 2, red));
    EXPECT_TRUE(pixelIs(image, 12, 2, Color::clear()));
}

TEST(PainterTest, ScaleMultipliesPixelsAndTransformStaysInPoints)
{
    ImageContext context({10, 10}, false, 3);
    EXPECT_EQ(context.image().pixelWidth(), 30);
    EXPECT_EQ(context.image().size(), (gfx::Size{10, 10}));
    EXPECT_TRUE(context.painter().transform().isIdentity());
    context.painter().setFillColor(green);
    context.painter().fillRect({0, 0, 5, 5});
    // Five points at scale 3 end at pixel 15, so 14 is the last painted pixel and 15 the first
    // clear one.
    EXPECT_TRUE(pixelIs(context.image(), 14, 14, green));
    EXPECT_TRUE(pixelIs(context.image(), 15, 15, Color::clear()));
}

TEST(PainterTest, ClippingLimitsDrawing)
{
    ImageContext context({40, 40}, false, 1);
    gfx::Painter& painter = context.painter();
    painter.save();
    painter.clipToRect({10, 10, 10, 10});
    EXPECT_EQ(painter.clipBounds(), Rect(10, 10, 10, 10));
    painter.setFillColor(red);
    painter.fillRect({0, 0, 40, 40});
    // Lifts the rectangular clip. Clips intersect, and this rectangle touches the ellipse's box
    // only at the corner (20, 20), so without the restore nothing blue would appear.
    painter.restore();
    painter.beginPath();
    painter.addEllipse({20, 20, 20, 20});
    painter.clipToPath();
    painter.setFillColor(blue);
    painter.fillRect({0, 0, 40, 40});
    const Image image = context.image();

    EXPECT_TRUE(pixelIs(image, 15, 15, red));
    EXPECT_TRUE(pixelIs(image, 5, 5, Color::clear()));
    EXPECT_TRUE(pixelIs(image, 30, 30, blue));
    // The pixel's middle is about 12 from the ellipse's centre (30, 30), beyond its radius of 10.
    EXPECT_TRUE(pixelIs(image, 21, 21, Color::clear())) << "the ellipse's corner is clipped away";
}

TEST(PainterTest, FillRulesDecideHoles)
{
    for (const auto rule : {gfx::FillRule::EvenOdd, gfx::FillRule::Winding}) {
        // Each rule gets a fresh, transparent context, so a hole cannot show paint left by the
        // other rule.
        ImageContext context({40, 40}, false, 1);
        gfx::Painter& painter = context.painter();
        painter.setFillColor(red);
        painter.beginPath();
        painter.addRect({0, 0, 40, 40});
        painter.addRect({10, 10, 20, 20}); // same direction: winding fills it, even-odd leaves a hole
        painter.fillPath(rule);
        const Image image = context.image();
        EXPECT_TRUE(pixelIs(image, 5, 5, red));
        // Both rectangles enclose this pixel. Two nested outlines in the same direction give a
        // winding number of 2, which is not zero and so fills, while a crossing count of two is
        // even and does not.
        EXPECT_TRUE(pixelIs(image, 20, 20, rule == gfx::FillRule::EvenOdd ? Color::clear() : red));
    }
}

TEST(PainterTest, StrokesArcsRoundedRectsAndFillThenStroke)
{
    ImageContext context({100, 100}, false, 1);
    gfx::Painter& painter = context.painter();
    painter.setLineWidth(4);
    painter.setStrokeColor(blue);
    painter.strokeRect({10, 10, 30, 30});
    painter.setFillColor(green);
    // A radius of half the side turns the square into a circle about (70, 30).
    painter.fillRoundedRect({50, 10, 40, 40}, 20);
    // A half-disc: clockwise from the left through the top, as seen on screen.
    painter.beginPath();
    // The arc's own starting point: centre x 30 less radius 20, at angle pi. Starting elsewhere
    // would add a connecting line to the outline.
    painter.moveTo({10, 80});
    // With y pointing down, the angle 3/2 pi is the top of the circle, (30, 60). closePath then
    // adds the flat side from (50, 80) back to (10, 80).
    painter.addArc({30, 80}, 20, std::numbers::pi, 2 * std::numbers::pi, true);
    painter.closePath();
    painter.setFillColor(red);
    painter.setStrokeColor(blue);
    painter.setLineWidth(2);
    painter.fillAndStrokePath();
    const Image image = context.image();

    // A stroke is centred on its path, so a width of 4 on the edge x = 10 covers x from 8 to 12.
    EXPECT_TRUE(pixelIs(image, 10, 25, blue)) << "on the stroke";
    EXPECT_TRUE(pixelIs(image, 25, 25, Color::clear())) << "a stroke does not fill";
    EXPECT_TRUE(pixelIs(image, 70, 30, green));
    EXPECT_TRUE(pixelIs(image, 51, 11, Color::clear())) << "the rounded corner";
    EXPECT_TRUE(pixelIs(image, 30, 70, red)) << "the arc bulges upwards";
    EXPECT_TRUE(pixelIs(image, 30, 90, Color::clear()));
    // The outline, 2 wide, covers y from 59 to 61 at the top of the arc. Filling after stroking
    // would turn this row red.
    EXPECT_TRUE(pixelIs(image, 30, 60, blue)) << "the outline is stroked over the fill";
}

TEST(PainterTest, LayersCompositeAtOnceAndAlphaMultiplies)
{
    ImageContext context({40, 20}, false, 1);
    gfx::Painter& painter = context.painter();
    painter.beginLayer();
    painter.setFillColor(red);
    painter.fillRect({0, 0, 15, 20});
    painter.fillRect({5, 0, 15, 20});
    // The two opaque rectangles merge inside the layer, which is then blended once at 0.5. Blended
    // one by one at 0.5, their overlap from x = 5 to 15 would reach an alpha of 0.75.
    painter.endLayer(0.5);
    painter.setAlpha(0.25);
    painter.setFillColor(blue);
    painter.fillRect({25, 0, 10, 20});
    // Clearing erases fully even though the painter's alpha is still 0.25; the check at (1, 1)
    // expects nothing to remain of the layer there.
    painter.clearRect({0, 0, 2, 2});
    const Image image = context.image();

    // The expected red stays 1 at alpha 0.5, so colorAt is taken to give colours that are not
    // multiplied by their alpha.
    EXPECT_TRUE(pixelIs(image, 10, 10, red.withAlpha(0.5))) << "the overlap is not darker";
    EXPECT_TRUE(pixelIs(image, 3, 10, red.withAlpha(0.5)));
    EXPECT_TRUE(pixelIs(image, 30, 10, blue.withAlpha(0.25)));
    EXPECT_TRUE(pixelIs(image, 1, 1, Color::clear()));
}

TEST(PainterTest, OpaqueContextStartsBlackAndHasNoAlpha)
{
    ImageContext context({4, 4}, true, 1);
    context.painter().setFillColor(red.withAlpha(0.5));
    context.painter().fillRect({0, 0, 2, 4});
    const Image image = context.image();
    EXPECT_TRUE(image.isOpaque());
    EXPECT_TRUE(pixelIs(image, 3, 0, Color::black()));
    // Half-transparent red over the black start gives 0.5 red, and the result itself is opaque.
    EXPECT_TRUE(pixelIs(image, 0, 0, Color{0.5, 0, 0, 1}));
}

TEST(PainterTest, TextIsDrawnWhereItIsMeasuredAndAligned)
{
    const Font font = Font::helvetica(17);
    const gfx::Size measured = gfx::PangoTextMeasurer::shared()->sizeOfLine("Hello", font);
    auto draw = [&](gfx::TextAlignment alignment) {
        ImageContext context({200, 30}, true, 1);
        context.painter().setFillColor(Color::white());
        context.painter().fillRect({0, 0, 200, 30});
        // No text colour is passed, so the ink counts below also need the default colour to be
        // dark.
        const gfx::Size drawn = context.painter().drawText("Hello", {0, 0, 200, 30}, {.font = font, .alignment = alignment});
        EXPECT_EQ(drawn, measured);
        return context.image();
    };
    const Image left = draw(gfx::TextAlignment::Left);
    const Image right = draw(gfx::TextAlignment::Right);
    const Image centre = draw(gfx::TextAlignment::Center);
    // Truncated to whole pixels, so the bounds below leave a little room for the lost fraction.
    // Were the width 38.4, right-aligned text would start at 161.6 and the columns checked for
    // emptiness would stop before 160.
    const int width = static_cast<int>(measured.width);

    EXPECT_GT(inkIn(left, 0, 0, width + 1, 30), 30);
    EXPECT_EQ(inkIn(left, width + 2, 0, 200, 30), 0);
    EXPECT_EQ(inkIn(right, 0, 0, 198 - width, 30), 0);
    EXPECT_GT(inkIn(right, 199 - width, 0, 200, 30), 30);
    EXPECT_EQ(inkIn(centre, 0, 0, 98 - width / 2, 30), 0);
    EXPECT_EQ(inkIn(centre, 102 + width / 2, 0, 200, 30), 0);
}

TEST(PainterTest, TextKeepsToItsLinesAndHeight)
{
    const Font font = Font::helvetica(14);
    const std::string text = "Java engineer wanted in Beijing, five years of experience required, good salary.";
    const double line = gfx::PangoTextMeasurer::shared()->lineHeight(font);
    ImageContext context({120, 200}, true, 1);
    gfx::Painter& painter = context.painter();
    painter.setFillColor(Color::white());
    painter.fillRect({0, 0, 120, 200});
    // The box is far taller than two lines, so only maxLines can hold back the third.
    const gfx::Size twoLines = painter.drawText(text, {0, 0, 120, 200}, {.font = font, .maxLines = 2});
    const Image image = context.image();

    EXPECT_NEAR(twoLines.height, 2 * line, 0.5);
    // Starts two rows below the first line, so that its descenders are not taken for a second
    // line.
    EXPECT_GT(inkIn(image, 0, static_cast<int>(line) + 2, 120, static_cast<int>(2 * line)), 20) << "second line drawn";
    EXPECT_EQ(inkIn(image, 0, static_cast<int>(2 * line) + 1, 120, 200), 0) << "third line not drawn";
}

// Emoji come from the colour emoji face, drawn in its colours whatever the text's colour, and a
// joined emoji or a flag is one picture, not a box for each of its characters.
TEST(PainterTest, EmojiAreDrawnInColourEachSequenceAsOnePicture)
{
    const Font font = Font::helvetica(20);
    const auto& measurer = *gfx::PangoTextMeasurer::shared();
    const double one = measurer.sizeOfLine("😀", font).width;
    EXPECT_GT(one, 15);
    EXPECT_LT(one, 30);
    // A woman joined to a laptop, a flag made of two regional letters, and a thumb with a skin
    // tone. Drawn as separate pictures they would be about twice as wide, far outside the
    // tolerance of 1.
    for (const std::string sequence : {"👩\u200d💻", "🇨🇳", "👍🏽"})
        EXPECT_NEAR(measurer.sizeOfLine(sequence, font).width, one, 1) << sequence;
    // Digits and text symbols are emoji characters too, but keep to the text's faces.
    EXPECT_LT(measurer.sizeOfLine("2026-12-15", font).width, 10 * 0.6 * 20);
    EXPECT_NEAR(measurer.sizeOfLine("2026😀", font).width, measurer.sizeOfLine("2026", font).width + one, 1);

    for (const std::string emoji : {"😀", "👩\u200d💻", "🇨🇳"}) {
        ImageContext context({40, 30}, true, 2);
        context.painter().setFillColor(Color::white());
        context.painter().fillRect({0, 0, 40, 30});
        context.painter().drawText(emoji, {0, 0, 40, 30}, {.font = font, .color = Color::black()});
        const Image image = context.takeImage();
        int coloured = 0;
        for (int y = 0; y < image.pixelHeight(); ++y) {
            for (int x = 0; x < image.pixelWidth(); ++x) {
                const Color pixel = image.colorAt(x, y);
                // Greys have three equal components and so no spread: neither the white ground nor
                // black text counts, only ink from a colour face.
                const double spread = std::max({pixel.red, pixel.green, pixel.blue}) - std::min({pixel.red, pixel.green, pixel.blue});
                if (spread > 0.3)
                    ++coloured;
            }
        }
        EXPECT_GT(coloured, 100) << emoji << " is drawn in colour";
    }
}

} // namespace
