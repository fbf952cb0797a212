/*
 * Checks pictures from end to end: encoding and decoding, the cache, drawing through ImageContext
 * and Painter, scaling, cropping, stretching with caps, and animated GIFs. Most tests make a
 * picture with known pixels, send it through one operation and then compare all pixels or probe
 * single ones on both sides of an edge. Sizes are in points and pixels are points times scale,
 * which is why many numbers appear doubled. The cache is one object for the whole process, so its
 * tests clear it before and after use.
 */
#include "GifFixture.h"
#include "PixelMatchers.h"

#include "platform/graphics/AnimatedImage.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using gfx::Color;
using gfx::ImageContext;
using gfx::Image;
using gfx::Painter;
using gfx::Rect;
using gfx::Size;
using graphics_test::blue;
using graphics_test::green;
using graphics_test::pixelIs;
using graphics_test::red;

// Every pixel different: opaque colours from the position, and a half-transparent column.
Image patternImage(int width, int height)
{
    // The first column is the one with transparency. Elsewhere red follows x and green follows y;
    // both wrap at 256, and as the factors 3 and 11 are odd, no combination repeats within 256
    // columns and rows. A swapped or shifted pixel therefore shows.
    Image::Pixels pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x == 0)
                pixels.push_back(Color::fromRgb255(200, x * 7 % 256, y * 5 % 256, 0.5).premultipliedArgb());
            else
                pixels.push_back(0xff000000u | static_cast<std::uint32_t>(x * 3 % 256) << 16 | static_cast<std::uint32_t>(y * 11 % 256) << 8 | 0x40);
        }
    }
    return Image::fromPixels(width, height, std::move(pixels));
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ImageTest, PngRoundTripKeepsSizeAndExactPixels)
{
    const Image original = patternImage(37, 23);
    const auto png = original.pngData();
    ASSERT_TRUE(png.has_value());
    const auto decoded = Image::decode(*png, 2);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->pixelWidth(), 37);
    EXPECT_EQ(decoded->pixelHeight(), 23);
    // 37 × 23 pixels at scale 2 are 18.5 × 11.5 points; the size is not rounded.
    EXPECT_EQ(decoded->size(), (Size{18.5, 11.5}));
    // PNG stores colours without the alpha multiplied in, so the half-transparent column is
    // converted on the way out and back. It has to return to the same bits.
    EXPECT_EQ(decoded->pixels(), original.pixels());

    // A picture without any transparency, compared exactly as well.
    const Image opaque = Image::filled(Color::fromRgb255(49, 57, 70), {5, 4});
    const auto opaqueBack = Image::decode(*opaque.pngData());
    ASSERT_TRUE(opaqueBack.has_value());
    EXPECT_EQ(opaqueBack->pixels(), opaque.pixels());

    // Opaque but for the very last pixel: the encoder meets it after all the rest.
    Image::Pixels pixels = original.pixels();
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xff000000u;
    // The front pixel belongs to the first column and is half transparent. An encoder that decided
    // from the earlier pixels that the picture is opaque would lose this alpha.
    pixels.back() = original.pixels().front();
    const Image lateAlpha = Image::fromPixels(37, 23, pixels);
    const auto lateBack = Image::decode(*lateAlpha.pngData());
    ASSERT_TRUE(lateBack.has_value());
    EXPECT_EQ(lateBack->pixels(), lateAlpha.pixels());
}

TEST(ImageCacheTest, ACachedPictureIsTheFreshDecodeUntilItsFileChanges)
{
    // Entries left by another test in the same process could answer the look-ups below, hence the
    // clear that follows.
    auto& cache = gfx::ImageCache::shared();
    cache.clear();
    const auto path = testing_support::tempDir() / "ico_backon@2x.png";
    auto& files = fnd::FileManager::defaultManager();
    ASSERT_TRUE(files.writeAtomically(path, *patternImage(9, 7).pngData()));

    const auto first = cache.imageFromFile(path);
    const auto again = cache.imageFromFile(path);
    const auto fresh = Image::fromFile(path);
    ASSERT_TRUE(first && again && fresh);
    EXPECT_EQ(again->pixels(), fresh->pixels());
    EXPECT_EQ(again->scale(), 2);
    // Compares addresses, not contents: both images refer to the same stored pixels, which a
    // second decoding could not give.
    EXPECT_EQ(&again->pixels(), &first->pixels()) << "decoded once";

    // The new picture differs in size as well as in content, 3 × 3 instead of 9 × 7.
    ASSERT_TRUE(files.writeAtomically(path, *Image::filled(red, {3, 3}).pngData()));
    const auto changed = cache.imageFromFile(path);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->pixels(), Image::fromFile(path)->pixels()) << "a file written anew is decoded anew";

    EXPECT_FALSE(cache.imageFromFile(testing_support::tempDir() / "missing.png"));
    cache.clear();
    EXPECT_EQ(cache.count(), 0u);
}

TEST(ImageCacheTest, APackagePictureIsLookedAtAgainOnlyWhenThePackageMoves)
{
    auto& cache = gfx::ImageCache::shared();
    cache.clear();
    const auto path = testing_support::tempDir() / "arrow_down.png";
    auto& files = fnd::FileManager::defaultManager();
    ASSERT_TRUE(files.writeAtomically(path, *patternImage(9, 7).pngData()));
    // The number stands for the state of the package. While it stays the same the cache answers
    // from memory, and a different one makes it look at the file again.
    const auto first = cache.imageFromPackageFile(path, 1);
    ASSERT_TRUE(first);

    // The file changes here while the number passed next is still 1, so the old picture is the
    // expected answer.
    ASSERT_TRUE(files.writeAtomically(path, *Image::filled(red, {3, 3}).pngData()));
    const auto unmoved = cache.imageFromPackageFile(path, 1);
    ASSERT_TRUE(unmoved);
    EXPECT_EQ(&unmoved->pixels(), &first->pixels()) << "the package said nothing changed: the file is not looked at";
    const auto moved = cache.imageFromPackageFile(path, 2);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->pixels(), Image::fromFile(path)->pixels());
    // moved keeps the pixels alive, so the address taken from the temporary can be compared.
    EXPECT_EQ(&cache.imageFromFile(path)->pixels(), &moved->pixels()) << "the same entry serves a plain look-up";

    ASSERT_TRUE(files.removeItem(path));
    // With a new number the missing file is noticed and the stored picture is not handed out any
    // more.
    EXPECT_FALSE(cache.imageFromPackageFile(path, 3));
    cache.clear();
}

TEST(ImageTest, JpegRoundTripKeepsSizeAndColoursWithinLoss)
{
    // Two plain areas that meet at x 32. The probes at x 10 and x 50 keep away from that edge,
    // where JPEG blurs the colours.
    ImageContext context({64, 48}, true, 1);
    context.painter().setFillColor(Color::fromRgb255(0, 187, 218));
    context.painter().fillRect({0, 0, 32, 48});
    context.painter().setFillColor(Color::white());
    context.painter().fillRect({32, 0, 32, 48});
    const Image picture = context.image();

    const auto best = picture.jpegData(0.9);
    const auto smallest = picture.jpegData(0.1);
    ASSERT_TRUE(best.has_value());
    ASSERT_TRUE(smallest.has_value());
    // The quality must reach the encoder: a lower one has to give fewer bytes for the same
    // picture.
    EXPECT_LT(smallest->size(), best->size());

    const auto decoded = Image::decode(*best);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->size(), (Size{64, 48}));
    EXPECT_TRUE(decoded->isOpaque());
    EXPECT_TRUE(pixelIs(*decoded, 10, 20, Color::fromRgb255(0, 187, 218), 0.05));
    EXPECT_TRUE(pixelIs(*decoded, 50, 20, Color::white(), 0.05));
}

// The picture handed over without a copy is the one drawn: same pixels as a copy of it, an
// opaque one without transparency, a clear one clear where nothing was drawn.
TEST(ImageTest, ATakenImageHoldsTheDrawnPixels)
{
    for (const bool opaque : { true, false }) {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        ImageContext context({33, 17}, opaque, 2);
        context.painter().setFillColor(Color::fromRgb255(0, 187, 218));
        context.painter().fillRect({3, 2, 20, 10});
        context.painter().setFillColor(Color::fromRgb255(200, 30, 30, 0.5));
        context.painter().fillEllipse({10, 5, 20, 12});
        // The copy has to be made first, because takeImage hands over the pixels of the context.
        const Image copy = context.image();
        const Image taken = context.takeImage();
        EXPECT_EQ(taken.size(), copy.size());
        EXPECT_EQ(taken.scale(), 2);
        EXPECT_EQ(taken.pixels(), copy.pixels());
        // Pixel 10, 10 is point 5, 5 at scale 2. That is inside the rectangle and left of the
        // ellipse, which starts at point 10, so the plain colour is expected.
        EXPECT_TRUE(pixelIs(taken, 10, 10, Color::fromRgb255(0, 187, 218), 0.01));
        // The shift leaves the alpha byte. Nothing is drawn at the corner, so it shows what the
        // context started with.
        EXPECT_EQ(taken.pixel(0, 0) >> 24, opaque ? 0xffu : 0u);
    }
}

// Pixels lent to a context (memory shared with another process) are cleared of what they held and
// drawn into as the context's own would be, and drawn from without a copy as an image of them
// would be; too few lent, the context keeps pixels of its own and leaves them alone.
TEST(ImageTest, LentPixelsAreDrawnIntoAndFromAsAnImagesOwn)
{
    // The same drawing is used for every context below, so that their pixels can be compared
    // directly.
    const auto scene = [](Painter& painter) {
        painter.setFillColor(Color::fromRgb255(0, 187, 218));
        painter.fillRect({3, 2, 20, 10});
        painter.setFillColor(Color::fromRgb255(200, 30, 30, 0.5));
        painter.fillEllipse({10, 5, 20, 12});
    };
    ImageContext own({33, 17}, false, 2);
    scene(own.painter());
    const Image expected = own.image();

    // The caller has to learn from here how many pixels to lend: 33 × 17 points at scale 2 make 66
    // × 34, which is 2244.
    const auto [width, height] = ImageContext::pixelSizeFor({33, 17}, 2);
    ASSERT_EQ(width, expected.pixelWidth());
    ASSERT_EQ(height, expected.pixelHeight());
    // Once exactly enough pixels and once 100 too many.
    for (const std::size_t spare : {std::size_t{0}, std::size_t{100}}) {
        // The fill is an opaque colour, so any place that is not cleared before drawing would
        // differ from the expected picture.
        std::vector<std::uint32_t> lent(static_cast<std::size_t>(width * height) + spare, 0xff123456u);
        {
            // The context ends with this block, before the lent pixels are examined.
            ImageContext context({33, 17}, false, 2, lent);
            scene(context.painter());
        }
        EXPECT_TRUE(std::equal(expected.pixels().begin(), expected.pixels().end(), lent.begin()));
        // The spare pixels after the picture still hold the fill: the context stays within the
        // size it needs.
        EXPECT_TRUE(std::all_of(lent.begin() + width * height, lent.end(), [](std::uint32_t p) { return p == 0xff123456u; }));

        // Draws the same pixels once as an image and once straight from the lent memory; both ways
        // must give the same result.
        ImageContext fromImage({33, 17}, true, 2);
        fromImage.painter().drawImage(expected, Rect{0, 0, 33, 17});
        ImageContext fromPixels({33, 17}, true, 2);
        fromPixels.painter().drawPixels(lent.data(), width, height, Rect{0, 0, 33, 17});
        EXPECT_EQ(fromPixels.image().pixels(), fromImage.image().pixels());
    }

    // Ten pixels are far from the 2244 needed, so the context falls back on its own.
    std::vector<std::uint32_t> tooFew(10, 0xff123456u);
    ImageContext context({33, 17}, false, 2, tooFew);
    scene(context.painter());
    EXPECT_EQ(context.takeImage().pixels(), expected.pixels());
    EXPECT_TRUE(std::all_of(tooFew.begin(), tooFew.end(), [](std::uint32_t p) { return p == 0xff123456u; }));
}

TEST(ImageTest, BytesThatAreNotAnImageGiveNothing)
{
    const Image image = patternImage(8, 8);
    std::vector<std::uint8_t> png = *image.pngData();
    std::vector<std::uint8_t> jpeg = *image.jpegData(0.8);
    std::vector<std::uint8_t> gif = graphics_test::makeGif(4, 4, {{}});
    // Cut in the middle, so the signature still promises a PNG and the failure must be found while
    // reading on.
    png.resize(png.size() / 2);
    jpeg.resize(20);
    // The first 13 bytes of a GIF are the signature of six and the screen description of seven.
    gif.resize(13);
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases{
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"png signature only", {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}},
        {"truncated png", png},
        {"truncated jpeg", jpeg},
        {"gif header without frames", gif},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(Image::decode(bytes).has_value()) << name;
    EXPECT_FALSE(Image::fromFile(testing_support::tempDir() / "missing.png").has_value());
}

TEST(ImageTest, FilesNamedAt2xDecodeAtScaleTwo)
{
    const std::vector<std::uint8_t> png = *Image::filled(red, {30, 20}).pngData();
    // Both files get the same bytes, so the name is the one thing that can make the difference: 30
    // × 20 pixels are 15 × 10 points when it ends in @2x.
    writeFile(testing_support::tempDir() / "foot01@2x.png", png);
    writeFile(testing_support::tempDir() / "foot01.png", png);
    const auto doubled = Image::fromFile(testing_support::tempDir() / "foot01@2x.png");
    const auto plain = Image::fromFile(testing_support::tempDir() / "foot01.png");
    ASSERT_TRUE(doubled && plain);
    EXPECT_EQ(doubled->size(), (Size{15, 10}));
    EXPECT_EQ(plain->size(), (Size{30, 20}));
}

TEST(ImageTest, OneColourImageIsOnePixel)
{
    // Without a size the picture is a single pixel, whose alpha of 0.9 is kept.
    const Image image = Image::filled(Color::fromRgb255(0, 195, 195, 0.9));
    EXPECT_EQ(image.pixelWidth(), 1);
    EXPECT_EQ(image.pixelHeight(), 1);
    EXPECT_EQ(image.scale(), 1);
    EXPECT_TRUE(pixelIs(image, 0, 0, Color::fromRgb255(0, 195, 195, 0.9), 0.005));
}

TEST(ImageTest, AspectFitCentresTheDrawing)
{
    const Image wide = Image::filled(blue, {200, 100});
    const Image fitted = wide.scaledAspectFit({100, 100});
    ASSERT_EQ(fitted.pixelWidth(), 100);
    ASSERT_EQ(fitted.pixelHeight(), 100);
    // Drawn 100 × 50 at y 25: rows 25 to 74 are the picture, the rest transparent.
    for (int x : {0, 50, 99}) {
        EXPECT_TRUE(pixelIs(fitted, x, 24, Color::clear()));
        EXPECT_TRUE(pixelIs(fitted, x, 25, blue));
        EXPECT_TRUE(pixelIs(fitted, x, 74, blue));
        EXPECT_TRUE(pixelIs(fitted, x, 75, Color::clear()));
    }

    // The same the other way round: 100 × 200 becomes 50 × 100 at x 25, so columns 25 to 74 are
    // the picture.
    const Image tall = Image::filled(green, {100, 200}).scaledAspectFit({100, 100});
    EXPECT_TRUE(pixelIs(tall, 24, 50, Color::clear()));
    EXPECT_TRUE(pixelIs(tall, 25, 50, green));
    EXPECT_TRUE(pixelIs(tall, 74, 50, green));
    EXPECT_TRUE(pixelIs(tall, 75, 50, Color::clear()));

    // Stretching ignores the shape. 30 × 60 points at scale 2 are 60 × 120 pixels, filled to the
    // last corner.
    const Image stretched = wide.stretched({30, 60}, 2);
    EXPECT_EQ(stretched.pixelWidth(), 60);
    EXPECT_EQ(stretched.pixelHeight(), 120);
    EXPECT_TRUE(pixelIs(stretched, 0, 0, blue));
    EXPECT_TRUE(pixelIs(stretched, 59, 119, blue));
}

TEST(ImageTest, CropReturnsTheRequestedPixels)
{
    const Image image = patternImage(20, 16);
    const auto part = image.cropped({3, 2, 4, 5});
    ASSERT_TRUE(part.has_value());
    ASSERT_EQ(part->pixelWidth(), 4);
    ASSERT_EQ(part->pixelHeight(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(part->pixel(x, y), image.pixel(x + 3, y + 2)) << x << "," << y;

    // A rectangle that reaches over the edge is cut to the picture: from 18, 14 two columns and
    // two rows are left, and their last pixel is 19, 15.
    const auto edge = image.cropped({18, 14, 10, 10});
    ASSERT_TRUE(edge.has_value());
    EXPECT_EQ(edge->pixelWidth(), 2);
    EXPECT_EQ(edge->pixel(1, 1), image.pixel(19, 15));
    // Starting at x 20 lies just past the last column, 19. Without any overlap, or with a width of
    // zero, there is no picture rather than an empty one.
    EXPECT_FALSE(image.cropped({20, 0, 5, 5}).has_value());
    EXPECT_FALSE(image.cropped({2, 2, 0, 5}).has_value());
}

TEST(ImageTest, ResizableImageKeepsItsCapsWhenDrawn)
{
    // A 10 × 10 red frame two pixels thick around blue.
    ImageContext source({10, 10}, false, 1);
    source.painter().setFillColor(red);
    source.painter().fillRect({0, 0, 10, 10});
    source.painter().setFillColor(blue);
    source.painter().fillRect({2, 2, 6, 6});
    // Two pixels on each side are marked as caps, which is exactly the red frame; the 6 × 6 of
    // blue between them may be stretched.
    const Image button = source.image().resizable({2, 2, 2, 2});
    ASSERT_TRUE(button.capInsets().has_value());

    ImageContext target({60, 30}, false, 1);
    target.painter().drawImage(button, Rect{0, 0, 60, 30});
    const Image drawn = target.image();
    EXPECT_TRUE(pixelIs(drawn, 1, 15, red)) << "the left cap stays two pixels wide";
    EXPECT_TRUE(pixelIs(drawn, 3, 15, blue));
    EXPECT_TRUE(pixelIs(drawn, 30, 1, red));
    EXPECT_TRUE(pixelIs(drawn, 30, 3, blue));
    // The caps keep their size at the far end too: blue covers columns 2 to 57 and rows 2 to 27,
    // so 56, 26 is still blue and 58, 28 is red.
    EXPECT_TRUE(pixelIs(drawn, 58, 28, red));
    EXPECT_TRUE(pixelIs(drawn, 56, 26, blue));

    ImageContext plain({60, 30}, false, 1);
    plain.painter().drawImage(button.withoutCapInsets(), Rect{0, 0, 60, 30});
    // Ten pixels stretched to 60 make everything six times as wide. The frame then covers 12
    // columns, and x 7, blue with caps, is red.
    EXPECT_TRUE(pixelIs(plain.image(), 7, 15, red)) << "stretched without caps the frame widens";
}

TEST(AnimatedImageTest, EightFrameGifReportsFramesAndFirstDelay)
{
    // The colours go round red, green and blue, so neighbouring frames differ and a frame returned
    // in the wrong place is noticed.
    std::vector<graphics_test::GifFrame> frames(8);
    for (int i = 0; i < 8; ++i)
        frames[i].colorIndex = i % 3;
    frames[0].delayHundredths = 10;
    frames[1].delayHundredths = 25;
    // Frame 3 covers only the middle and leaves the rest of frame 2 showing.
    frames[3] = {.left = 4, .top = 4, .width = 4, .height = 4, .colorIndex = 3};
    const auto animation = gfx::AnimatedImage::decodeGif(graphics_test::makeGif(12, 12, frames));

    ASSERT_TRUE(animation.has_value());
    EXPECT_EQ(animation->frameCount(), 8u);
    EXPECT_TRUE(animation->isAnimated());
    // The file counts in hundredths of a second, the result is in seconds: 10 becomes 0.1 and 25
    // becomes 0.25.
    EXPECT_DOUBLE_EQ(animation->firstFrameDelay(), 0.1);
    EXPECT_DOUBLE_EQ(animation->delays()[1], 0.25);
    // Each frame is a complete picture of the canvas, already combined with what earlier frames
    // left.
    EXPECT_EQ(animation->frames()[0].size(), (Size{12, 12}));
    EXPECT_TRUE(pixelIs(animation->frames()[0], 5, 5, red));
    EXPECT_TRUE(pixelIs(animation->frames()[1], 5, 5, green));
    EXPECT_TRUE(pixelIs(animation->frames()[3], 5, 5, Color::white()));
    // The corner lies outside the small white frame 3 and keeps the blue of frame 2.
    EXPECT_TRUE(pixelIs(animation->frames()[3], 0, 0, blue));

    const auto first = Image::decode(graphics_test::makeGif(12, 12, frames));
    ASSERT_TRUE(first.has_value());
    // The plain decoder takes the same file as a still picture and gives its first frame.
    EXPECT_EQ(first->pixels(), animation->frames()[0].pixels());
}

TEST(AnimatedImageTest, OneFrameGifIsNotAnimated)
{
    const auto still = gfx::AnimatedImage::decodeGif(graphics_test::makeGif(6, 6, {{.colorIndex = 2}}));
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->frameCount(), 1u);
    // A GIF with a single frame is read normally, but it must not count as an animation.
    EXPECT_FALSE(still->isAnimated());
    EXPECT_TRUE(pixelIs(still->frames()[0], 3, 3, blue));
}

TEST(AnimatedImageTest, DisposalTransparencyAndZeroDelays)
{
    // Disposal 2 clears the area of a frame before the next one is drawn, while the default of 1
    // leaves it in place. So the red of frame 0 disappears and the small green square of frame 1
    // remains under frame 2.
    const std::vector<graphics_test::GifFrame> frames{
        {.colorIndex = 0, .delayHundredths = 0, .disposal = 2},
        {.left = 0, .top = 0, .width = 3, .height = 3, .colorIndex = 1},
        {.colorIndex = 2, .transparentIndex = 2},
    };
    writeFile(testing_support::tempDir() / "loading.gif", graphics_test::makeGif(6, 6, frames));
    const auto animation = gfx::AnimatedImage::fromGifFile(testing_support::tempDir() / "loading.gif");
    ASSERT_TRUE(animation.has_value());
    EXPECT_DOUBLE_EQ(animation->firstFrameDelay(), 0.1) << "a zero delay plays as 0.1 s";
    // Frame 0 is cleared after showing, so frame 1 shows green over transparency.
    EXPECT_TRUE(pixelIs(animation->frames()[1], 1, 1, green));
    // Red here would mean that frame 0 had not been cleared.
    EXPECT_TRUE(pixelIs(animation->frames()[1], 5, 5, Color::clear()));
    // Frame 2 is all transparent index, so it shows frame 1 unchanged.
    EXPECT_EQ(animation->frames()[2].pixels(), animation->frames()[1].pixels());
    EXPECT_FALSE(gfx::AnimatedImage::fromGifFile(testing_support::tempDir() / "absent.gif").has_value());
}

} // namespace
