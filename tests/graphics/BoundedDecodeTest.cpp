/*
 * Checks decoding into a limited number of pixels. The helpers encode a picture of two plain
 * halves as PNG, JPEG and GIF, including interlaced and progressive forms, and cases() gathers the
 * results in a table with the colours to expect. The tests run that table once with a bound below
 * the picture's size and once with a bound it just meets. Two more tests cover input to be
 * refused: headers that claim too many pixels and JPEGs with too many scans.
 */
#include "GifFixture.h"
#include "PixelMatchers.h"

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using gfx::Color;
using gfx::Image;
using gfx::Size;
using graphics_test::blue;
using graphics_test::pixelIs;
using graphics_test::red;

constexpr int sourceWidth = 1000;
constexpr int sourceHeight = 400;
// 32768 pixels against the 400000 of the source. At the shape of 1000 to 400 that leaves room for
// about 286 × 114.
constexpr std::uint64_t bound = 1 << 15;

// `first` over the left half (or the top half), `second` over the rest.
Image halves(Color first, Color second, bool across)
{
    // Filled row by row from the top, in the premultiplied form fromPixels expects.
    Image::Pixels pixels;
    for (int y = 0; y < sourceHeight; ++y) {
        for (int x = 0; x < sourceWidth; ++x)
            pixels.push_back(((across ? x < sourceWidth / 2 : y < sourceHeight / 2) ? first : second).premultipliedArgb());
    }
    return Image::fromPixels(sourceWidth, sourceHeight, std::move(pixels));
}

// The write callback of libpng. It is called many times with pieces of the file, so it appends to
// the vector that png_set_write_fn registered as its target.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// There is nothing to flush in memory, yet a function must be given: for null libpng uses its
// default, which takes the registered pointer for a FILE.
void flushNothing(png_structp) {}

// Written with Adam7 interlacing, which our own encoder never writes.
std::vector<std::uint8_t> interlacedPng(const Image& image)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> rgb;
    // Each pixel is a word of alpha, red, green and blue from the top byte down. The alpha is
    // dropped, so this helper suits opaque pictures.
    for (const std::uint32_t pixel : image.pixels()) {
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    // The rows point into rgb, which therefore must not grow from here on.
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.pixelHeight(); ++y)
        rows.push_back(rgb.data() + static_cast<std::size_t>(y) * image.pixelWidth() * 3);
    // libpng reports an error by jumping back to this point with a value other than zero. The
    // other branch then empties the output, which the tests reject by their check for empty bytes.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, appendBytes, flushNothing);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.pixelWidth()), static_cast<png_uint_32>(image.pixelHeight()), 8,
            PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Takes all rows at once because Adam7 goes over the picture in seven passes; this call
        // makes the passes itself.
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
    } else {
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// Progressive, with libjpeg's own script of passes (ten scans for colour), its last scan written
// again `repeats` times before the end: libjpeg warns of each repeat and reads it over the
// whole picture again, as it would a hostile file's.
std::vector<std::uint8_t> progressiveJpeg(const Image& image, int repeats)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it while it grows, so pointer and size hold
    // good only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.pixelWidth());
    info.image_height = static_cast<JDIMENSION>(image.pixelHeight());
    info.input_components = 4;
    // On a little-endian machine the pixel words lie in memory as blue, green, red and alpha. This
    // libjpeg-turbo format reads them directly and skips the fourth byte.
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    // Has to follow jpeg_set_defaults, which would undo it, and precede the start of compression.
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, and that ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            const_cast<std::uint32_t*>(image.pixels().data() + static_cast<std::size_t>(info.next_scanline) * image.pixelWidth()));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    // The memory came from malloc inside libjpeg and is the caller's to free, once its bytes have
    // been copied.
    std::free(buffer);
    // The last start-of-scan marker up to the end-of-image marker is the last scan.
    static constexpr std::uint8_t startOfScan[] = {0xff, 0xda};
    // Inside compressed scan data an FF byte is followed by a zero, so this pair cannot occur
    // there by chance and the last match is a real marker.
    const auto last = std::find_end(bytes.begin(), bytes.end(), std::begin(startOfScan), std::end(startOfScan));
    // The two bytes left off are the end-of-image marker. It is put back once, after the repeats,
    // so the file still ends properly.
    const std::vector<std::uint8_t> scan(last, bytes.end() - 2);
    std::vector<std::uint8_t> repeated(bytes.begin(), bytes.end() - 2);
    for (int i = 0; i < repeats; ++i)
        repeated.insert(repeated.end(), scan.begin(), scan.end());
    repeated.insert(repeated.end(), bytes.end() - 2, bytes.end());
    return repeated;
}

// Turns a failed encoding into empty bytes, so that the table can still be built and the test
// reports the failure under the row's name.
std::vector<std::uint8_t> orEmpty(const std::optional<Image::Bytes>& bytes)
{
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// One encoded picture and what its decoded form must look like.
struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    // Colours expected in the first and second half.
    Color first;
    Color second;
    // True when the halves lie side by side, false when one is above the other.
    bool across = true;
    // The colour difference allowed in pixelIs; the JPEG rows raise it because their compression
    // is lossy.
    double tolerance = 0.02;
};

std::vector<Case> cases()
{
    const Color halfRed{1, 0, 0, 0.5};
    const Color clear{0, 0, 0, 0};
    // An ordinary progressive file has ten scans, so maxJpegScans - 10 repeats reach the limit
    // exactly and must still be read. In the GIF rows colour 0 is red and 2 is blue. The first
    // frame of the animated one covers the left half, and the interlaced one has its lower half
    // alone, so the uncovered half is expected clear.
    return {
        {"png", orEmpty(halves(red, blue, true).pngData()), red, blue},
        {"png with alpha", orEmpty(halves(halfRed, clear, true).pngData()), halfRed, clear},
        {"interlaced png", interlacedPng(halves(red, blue, false)), red, blue, false},
        {"jpeg", orEmpty(halves(red, blue, true).jpegData(0.9)), red, blue, true, 0.08},
        {"progressive jpeg", progressiveJpeg(halves(red, blue, true), 0), red, blue, true, 0.08},
        {"progressive jpeg of as many scans as are read", progressiveJpeg(halves(red, blue, true), Image::maxJpegScans - 10), red,
            blue, true, 0.08},
        // The second frame covers everything in blue: only the first is read.
        {"animated gif",
            graphics_test::makeGif(sourceWidth, sourceHeight,
                {{.width = sourceWidth / 2, .height = sourceHeight, .colorIndex = 0}, {.colorIndex = 2}}),
            red, clear},
        {"interlaced gif",
            graphics_test::makeGif(sourceWidth, sourceHeight,
                {{.top = sourceHeight / 2, .height = sourceHeight / 2, .colorIndex = 2, .interlaced = true}}),
            clear, blue, false},
    };
}

TEST(BoundedDecodeTest, ALargerPictureIsShrunkToTheBoundKeepingItsShapeAndColours)
{
    for (const Case& row : cases()) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.bytes.empty());
        EXPECT_EQ(Image::pixelSizeOf(row.bytes), (Size{sourceWidth, sourceHeight})) << "read from the header";
        const auto picture = Image::decodeWithin(row.bytes, bound);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(Size(picture->pixelWidth(), picture->pixelHeight()),
                  Image::pixelSizeWithin({sourceWidth, sourceHeight}, bound));
        EXPECT_LE(static_cast<std::uint64_t>(picture->pixelWidth()) * picture->pixelHeight(), bound);
        // Staying below the bound is not enough, the room must also be used. Halving twice would
        // give 250 × 100, which is 25000 pixels and under the 29491 demanded here.
        EXPECT_GT(static_cast<std::uint64_t>(picture->pixelWidth()) * picture->pixelHeight(), bound * 9 / 10);
        // The shape is 1000 / 400; the slack allows for rounding to whole pixels.
        EXPECT_NEAR(static_cast<double>(picture->pixelWidth()) / picture->pixelHeight(), 2.5, 0.03);
        const int w = picture->pixelWidth();
        const int h = picture->pixelHeight();
        // Inside each half, and along the edge of the picture, where a misplaced row would show.
        for (const int at : {1, 2, 3}) {
            // Two probes in each round, one in the middle of each half, move along the line that
            // divides the halves by quarters of the picture.
            const int x1 = row.across ? w / 4 : w * at / 4;
            const int y1 = row.across ? h * at / 4 : h / 4;
            const int x2 = row.across ? w * 3 / 4 : w * at / 4;
            const int y2 = row.across ? h * at / 4 : h * 3 / 4;
            EXPECT_TRUE(pixelIs(*picture, x1, y1, row.first, row.tolerance));
            EXPECT_TRUE(pixelIs(*picture, x2, y2, row.second, row.tolerance));
        }
        // The top and the bottom row. With halves side by side, x 0 lies in the first colour in
        // both rows; with one above the other, the bottom row must show the second.
        for (const int y : {0, h - 1})
            EXPECT_TRUE(pixelIs(*picture, row.across ? 0 : w / 2, y, y == 0 || row.across ? row.first : row.second, row.tolerance));
    }
}

TEST(BoundedDecodeTest, APictureWithinTheBoundIsDecodedAsItIs)
{
    for (const Case& row : cases()) {
        SCOPED_TRACE(row.name);
        const auto whole = Image::decode(row.bytes);
        // The bound equals the pixel count of the source, so meeting it exactly still means no
        // shrinking.
        const auto within = Image::decodeWithin(row.bytes, sourceWidth * sourceHeight);
        ASSERT_TRUE(whole && within);
        EXPECT_EQ(whole->pixelWidth(), sourceWidth);
        EXPECT_EQ(within->pixels(), whole->pixels());
    }
}

TEST(BoundedDecodeTest, AHeaderPastTheLimitsIsRefusedBeforeAnythingIsDecoded)
{
    // A PNG of 65535 × 65535 pixels: only its signature and header are there.
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                  0, 0, 0xff, 0xff, 0, 0, 0xff, 0xff, 8, 2, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(Image::pixelSizeOf(png));
    EXPECT_FALSE(Image::decodeWithin(png, bound));
    // Signature and screen size are all there is. GIF stores its sizes with the low byte first,
    // PNG with the high byte first, which 0xffff hides for GIF.
    const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0xff, 0, 0, 0};
    EXPECT_FALSE(Image::pixelSizeOf(gif));
    EXPECT_FALSE(Image::decode(gif));
    // Keeping the shape would make the height less than one pixel; it stays at 1 and the width
    // alone is cut to the bound.
    EXPECT_EQ(Image::pixelSizeWithin({65535, 1}, bound), (Size{32768, 1}));
}

// A JPEG past the scans read is refused, however it is decoded; its header still gives its
// size, which a page lays its box out with.
TEST(BoundedDecodeTest, AJpegOfMoreScansThanAreReadIsNotDecoded)
{
    const Image picture = halves(red, blue, true);
    // With its own ten scans, maxJpegScans - 9 repeats make one more than is read. The second
    // count lies far beyond the limit.
    for (const int repeats : {Image::maxJpegScans - 9, 5000}) {
        SCOPED_TRACE(repeats);
        const auto bytes = progressiveJpeg(picture, repeats);
        EXPECT_EQ(Image::pixelSizeOf(bytes), (Size{sourceWidth, sourceHeight}));
        EXPECT_FALSE(Image::decode(bytes));
        EXPECT_FALSE(Image::decodeWithin(bytes, bound));
    }
}

} // namespace
