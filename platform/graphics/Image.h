#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace gfx {

// An immutable picture. Its size is in points: pixels = points × scale. Copies share the
// pixels, so passing images by value is cheap.
class Image {
public:
    // Premultiplied ARGB, one 32-bit word per pixel with alpha in the high byte, rows from the
    // top, no padding.
    using Pixels = std::vector<std::uint32_t>;
    using Bytes = std::vector<std::uint8_t>;

    // REQUIRES: pixelWidth and pixelHeight positive, pixels.size() == pixelWidth × pixelHeight,
    // scale positive.
    static Image fromPixels(int pixelWidth, int pixelHeight, Pixels pixels, double scale = 1);
    // An image of the size (points; 1 × 1 by default) filled with the colour; at least one
    // and at most 16384 pixels a side.
    static Image filled(Color color, Size size = {1, 1}, double scale = 1);
    // A JPEG is read over at each of its scans (a progressive one's passes); encoders write a
    // dozen or so, and one past this many is not decoded.
    static constexpr int maxJpegScans = 100;

    // Decodes PNG, JPEG or GIF (its first frame; the frames after it are not read); nothing for
    // anything else, damaged data, more than 2^26 pixels or more than maxJpegScans scans.
    static std::optional<Image> decode(std::span<const std::uint8_t> bytes, double scale = 1);
    // The same with at most `maxPixels` pixels: a larger picture comes out shrunk to
    // pixelSizeWithin() of its own size (box-averaged), and is never held at its own size
    // while it is decoded.
    static std::optional<Image> decodeWithin(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels, double scale = 1);
    // The size in pixels that a PNG, JPEG or GIF states (a GIF's canvas), read from its header
    // without decoding; nothing where decode() would refuse the header.
    static std::optional<Size> pixelSizeOf(std::span<const std::uint8_t> bytes);
    // The pixel size decodeWithin() gives a picture of `pixelSize`: its own when it has at most
    // maxPixels pixels, else the largest of its shape that has.
    static Size pixelSizeWithin(Size pixelSize, std::uint64_t maxPixels);
    // Decodes a file; a name ending in "@2x" or "@3x" before its extension gives scale 2 or 3.
    // Nothing when the file cannot be read or is not an image.
    static std::optional<Image> fromFile(const std::filesystem::path& path);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }
    Size size() const { return {width_ / scale_, height_ / scale_}; }
    const Pixels& pixels() const { return *pixels_; }
    // REQUIRES: 0 <= x < pixelWidth, 0 <= y < pixelHeight.
    std::uint32_t pixel(int x, int y) const { return (*pixels_)[static_cast<std::size_t>(y) * width_ + x]; }
    Color colorAt(int x, int y) const { return Color::fromPremultipliedArgb(pixel(x, y)); }
    bool isOpaque() const;

    // Nothing when encoding fails. Alpha is kept in PNG; JPEG has none, so transparent parts
    // come out as if drawn over black. Quality runs from 0 (smallest) to 1 (best).
    std::optional<Bytes> pngData() const;
    std::optional<Bytes> jpegData(double quality) const;

    // Drawn aspect-fit and centred into a new image of exactly the target size (points).
    Image scaledAspectFit(Size target, double newScale = 1) const;
    // Stretched to fill a new image of the target size (points).
    Image stretched(Size target, double newScale = 1) const;
    // The pixels inside the pixel rectangle, clipped to the image; nothing when none remain.
    std::optional<Image> cropped(const Rect& pixelRect, double newScale = 1) const;
    Image withScale(double newScale) const;

    // The same pixels, drawn by Painter with the corners inside the insets (points) kept
    // unscaled and the middle stretched.
    Image resizable(EdgeInsets capInsets) const;
    const std::optional<EdgeInsets>& capInsets() const { return capInsets_; }
    Image withoutCapInsets() const;

private:
    Image(int width, int height, std::shared_ptr<const Pixels> pixels, double scale);

    int width_;
    int height_;
    std::shared_ptr<const Pixels> pixels_;
    double scale_;
    std::optional<EdgeInsets> capInsets_;
};

} // namespace gfx
