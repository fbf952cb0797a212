/*
 * Creates, decodes, encodes and transforms pictures. Decoding picks a codec from the bytes
 * themselves, and the results pass through fromPixels(), which puts the pixels behind a shared
 * pointer to const. Methods that change only the scale or cap insets copy the handle and share
 * those pixels, while scaling draws into a fresh ImageContext and cropping copies rows. Sizes are
 * in points except where a name says pixels.
 */
#include "platform/graphics/Image.h"

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/internal/Codecs.h"
#include "platform/graphics/internal/FileBytes.h"
#include "platform/graphics/internal/PixelSize.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace gfx {

Image::Image(int width, int height, std::shared_ptr<const Pixels> pixels, double scale)
    : width_(width), height_(height), pixels_(std::move(pixels)), scale_(scale)
{
}

Image Image::fromPixels(int pixelWidth, int pixelHeight, Pixels pixels, double scale)
{
    // Asserts vanish when NDEBUG is defined, so callers in this class replace a scale that is not
    // positive before they get here.
    assert(pixelWidth > 0 && pixelHeight > 0);
    assert(pixels.size() == static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight));
    assert(scale > 0);
    return Image(pixelWidth, pixelHeight, std::make_shared<const Pixels>(std::move(pixels)), scale);
}

Image Image::filled(Color color, Size size, double scale)
{
    // Written as a negation so that NaN is caught as well.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    const int width = internal::pixelsFor(size.width, scale);
    const int height = internal::pixelsFor(size.height, scale);
    return fromPixels(width, height, Pixels(static_cast<std::size_t>(width) * height, color.premultipliedArgb()), scale);
}

std::optional<Image> Image::decode(std::span<const std::uint8_t> bytes, double scale)
{
    return decodeWithin(bytes, internal::maxDecodedPixels, scale);
}

std::optional<Image> Image::decodeWithin(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels, double scale)
{
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    // A limit of zero is raised to one pixel, the smallest picture there can be.
    maxPixels = std::max<std::uint64_t>(maxPixels, 1);
    std::optional<internal::DecodedPixels> decoded;
    // The first signature that matches decides; if that codec then fails, no other is tried.
    if (internal::looksLikePng(bytes))
        decoded = internal::decodePngWithin(bytes, maxPixels);
    else if (internal::looksLikeJpeg(bytes))
        decoded = internal::decodeJpegWithin(bytes, maxPixels);
    else if (internal::looksLikeGif(bytes))
        decoded = internal::decodeGifFirstFrame(bytes, maxPixels);
    if (!decoded)
        return std::nullopt;
    return fromPixels(decoded->width, decoded->height, std::move(decoded->pixels), scale);
}

std::optional<Size> Image::pixelSizeOf(std::span<const std::uint8_t> bytes)
{
    std::optional<internal::PixelDimensions> dimensions;
    if (internal::looksLikePng(bytes))
        dimensions = internal::pngDimensions(bytes);
    else if (internal::looksLikeJpeg(bytes))
        dimensions = internal::jpegDimensions(bytes);
    else if (internal::looksLikeGif(bytes))
        dimensions = internal::gifDimensions(bytes);
    if (!dimensions)
        return std::nullopt;
    return Size{static_cast<double>(dimensions->width), static_cast<double>(dimensions->height)};
}

Size Image::pixelSizeWithin(Size pixelSize, std::uint64_t maxPixels)
{
    // Clamped before the cast, as converting NaN, infinity or a value beyond int is undefined.
    // Lengths that are not finite count as 1.
    const auto side = [](double length) { return std::isfinite(length) ? static_cast<int>(std::clamp(length, 1.0, 65535.0)) : 1; };
    const internal::PixelDimensions within =
        internal::dimensionsWithin({side(pixelSize.width), side(pixelSize.height)}, std::max<std::uint64_t>(maxPixels, 1));
    return {static_cast<double>(within.width), static_cast<double>(within.height)};
}

std::optional<Image> Image::fromFile(const std::filesystem::path& path)
{
    const std::optional<std::vector<std::uint8_t>> bytes = internal::readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    const std::string stem = path.stem().string();
    double scale = 1;
    if (stem.ends_with("@2x"))
        scale = 2;
    else if (stem.ends_with("@3x"))
        scale = 3;
    return decode(*bytes, scale);
}

bool Image::isOpaque() const
{
    // Walks the pixels on each call and stops at the first that is not fully opaque; nothing is
    // cached.
    return std::all_of(pixels_->begin(), pixels_->end(), [](std::uint32_t pixel) { return pixel >> 24 == 0xff; });
}

std::optional<Image::Bytes> Image::pngData() const
{
    return internal::encodePng(*this);
}

std::optional<Image::Bytes> Image::jpegData(double quality) const
{
    return internal::encodeJpeg(*this, quality);
}

Image Image::scaledAspectFit(Size target, double newScale) const
{
    ImageContext context(target, false, newScale);
    const Size own = size();
    // At equal point size the cap insets stay on, unlike in the scaling path below.
    if (own == target) {
        context.painter().drawImage(*this, Rect{{0, 0}, target});
        return context.takeImage();
    }
    const double widthFactor = target.width / own.width;
    const double heightFactor = target.height / own.height;
    // The smaller factor makes both sides fit. For 100 × 50 into 60 × 60 the factors are 0.6 and
    // 1.2, so the picture is drawn 60 × 30 and moved down by 15.
    const double factor = std::min(widthFactor, heightFactor);
    const Size drawn{own.width * factor, own.height * factor};
    Point origin;
    // Only the axis with room to spare is centred; equal factors leave the origin at zero.
    if (widthFactor < heightFactor)
        origin.y = (target.height - drawn.height) / 2;
    else if (widthFactor > heightFactor)
        origin.x = (target.width - drawn.width) / 2;
    // With cap insets the corners would keep their size and the picture would not scale evenly.
    context.painter().drawImage(withoutCapInsets(), Rect{origin, drawn});
    return context.takeImage();
}

Image Image::stretched(Size target, double newScale) const
{
    ImageContext context(target, false, newScale);
    context.painter().drawImage(withoutCapInsets(), Rect{{0, 0}, target});
    return context.takeImage();
}

std::optional<Image> Image::cropped(const Rect& pixelRect, double newScale) const
{
    // Has to come before the casts to int below, which are undefined for NaN and infinity.
    if (!std::isfinite(pixelRect.x()) || !std::isfinite(pixelRect.y()) || !std::isfinite(pixelRect.width())
        || !std::isfinite(pixelRect.height()))
        return std::nullopt;
    const std::optional<Rect> inside = pixelRect.intersection(Rect{0, 0, static_cast<double>(width_), static_cast<double>(height_)});
    if (!inside)
        return std::nullopt;
    // Rounds outwards, so a partly covered pixel is kept whole: x from 1.2 to 3.5 takes columns 1
    // to 3. The clipped edges cannot round past the image, whose sides are whole numbers.
    const int left = static_cast<int>(std::floor(inside->minX()));
    const int top = static_cast<int>(std::floor(inside->minY()));
    const int right = static_cast<int>(std::ceil(inside->maxX()));
    const int bottom = static_cast<int>(std::ceil(inside->maxY()));
    Pixels part;
    part.reserve(static_cast<std::size_t>(right - left) * (bottom - top));
    for (int y = top; y < bottom; ++y) {
        // Rows follow each other without padding, so row y starts at y × width.
        const auto row = pixels_->begin() + static_cast<std::ptrdiff_t>(y) * width_;
        part.insert(part.end(), row + left, row + right);
    }
    return fromPixels(right - left, bottom - top, std::move(part), newScale > 0 ? newScale : 1);
}

Image Image::withScale(double newScale) const
{
    Image copy = *this;
    // Changes the size in points, not the pixels: 200 pixels across are 200 points at scale 1 and
    // 100 at scale 2.
    copy.scale_ = newScale > 0 && std::isfinite(newScale) ? newScale : 1;
    return copy;
}

Image Image::resizable(EdgeInsets capInsets) const
{
    Image copy = *this;
    copy.capInsets_ = capInsets;
    return copy;
}

Image Image::withoutCapInsets() const
{
    Image copy = *this;
    // The original keeps its insets; only this copy loses them.
    copy.capInsets_.reset();
    return copy;
}

} // namespace gfx
