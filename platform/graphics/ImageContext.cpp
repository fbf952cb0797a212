/*
 * Sets up a cairo surface over a block of 32-bit pixels, its own or lent, and a Painter that draws
 * on it in points. The result leaves as a copied picture, as the pixels themselves or as PNG, and
 * each way flushes the surface before the pixels are read. Surface and the painter's backend share
 * one cairo context, so the painter goes first whenever that context is replaced or destroyed.
 */
#include "platform/graphics/ImageContext.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/internal/Codecs.h"
#include "platform/graphics/internal/PainterBackend.h"
#include "platform/graphics/internal/PixelSize.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx {

// Cairo draws into pixels the context owns, in the layout of an image's pixels (32 bits, no
// padding at the end of a row), so that a finished picture is handed over as it lies.
struct ImageContext::Surface {
    // Fields are initialised in their declared order: data needs pixels, surface needs data, and
    // cr needs surface. Reordering the declarations would read pointers that are not set yet.
    Surface(int width, int height, bool opaque, std::uint32_t* lent = nullptr)
        : pixels(lent ? 0 : static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        , data(lent ? lent : pixels.data())
        , count(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        , surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data),
                                                      opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height,
                                                      width * 4))
        , cr(cairo_create(surface))
    {
    }
    ~Surface()
    {
        // This body runs before the pixels member is freed, so cairo lets go of the memory while
        // it still exists.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Empty when the pixels are lent.
    Image::Pixels pixels;
    std::uint32_t* data;
    std::size_t count;
    cairo_surface_t* surface;
    cairo_t* cr;
    internal::PngWorkspace png;
};

namespace {

double validScale(double scale)
{
    // NaN fails the comparison and infinity the finite test, so both end as 1, like zero and
    // negative scales.
    return scale > 0 && std::isfinite(scale) ? scale : 1;
}

} // namespace

ImageContext::ImageContext(Size size, bool opaque, double scale)
    : ImageContext(size, opaque, scale, {})
{
}

ImageContext::ImageContext(Size size, bool opaque, double scale, std::span<std::uint32_t> pixels)
    : size_(size), scale_(validScale(scale)), opaque_(opaque)
{
    const auto [width, height] = pixelSizeFor(size, scale_);
    // 320 × 480 points at scale 2 make 640 × 960 pixels, a count of 614400; a smaller lent block
    // is left untouched.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Too few pixels lent: the context keeps its own.
    std::uint32_t* lent = pixels.size() >= count ? pixels.data() : nullptr;
    if (lent)
        std::memset(lent, 0, count * sizeof(std::uint32_t));
    surface_ = std::make_unique<Surface>(width, height, opaque, lent);
    // Lets the painter work in points. The backend gets the scale too, so that Painter::transform
    // can divide it out again.
    cairo_scale(surface_->cr, scale_, scale_);
    painter_ = std::make_unique<Painter>(std::make_unique<Painter::Backend>(surface_->cr, scale_));
}

std::pair<int, int> ImageContext::pixelSizeFor(Size size, double scale)
{
    const double valid = validScale(scale);
    return {internal::pixelsFor(size.width, valid), internal::pixelsFor(size.height, valid)};
}

// A reference got from painter() before this call ends with the old painter; callers must ask for
// it again.
void ImageContext::clear()
{
    // The painter's state (clips, transforms, colours) lives in its cairo context: a new one
    // starts clean.
    painter_.reset();
    cairo_destroy(surface_->cr);
    // The pixels are zeroed without cairo knowing: pending drawing must be flushed before, and the
    // surface marked dirty after, or cairo could work from stale contents.
    cairo_surface_flush(surface_->surface);
    std::memset(surface_->data, 0, surface_->count * sizeof(std::uint32_t));
    cairo_surface_mark_dirty(surface_->surface);
    surface_->cr = cairo_create(surface_->surface);
    cairo_scale(surface_->cr, scale_, scale_);
    painter_ = std::make_unique<Painter>(std::make_unique<Painter::Backend>(surface_->cr, scale_));
}

std::optional<Image::Bytes> ImageContext::pngData() const
{
    Image::Bytes bytes;
    if (!pngDataInto(bytes))
        return std::nullopt;
    bytes.shrink_to_fit();
    return bytes;
}

bool ImageContext::pngDataInto(Image::Bytes& bytes) const
{
    cairo_surface_t* surface = surface_->surface;
    cairo_surface_flush(surface);
    // The encoder is told whether the picture is opaque because the top byte of an opaque
    // surface's pixels is undefined.
    return internal::encodePngInto(surface_->data, cairo_image_surface_get_width(surface),
                                   cairo_image_surface_get_height(surface), opaque_, bytes, &surface_->png);
}

ImageContext::~ImageContext()
{
    // The painter holds a reference to the cairo context; drop it first.
    painter_.reset();
}

Painter& ImageContext::painter()
{
    return *painter_;
}

Image ImageContext::image() const
{
    cairo_surface_t* surface = surface_->surface;
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    Image::Pixels pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        pixels.insert(pixels.end(), row, row + width);
    }
    // RGB24 leaves the top byte undefined where an image has its alpha, so 0x00336699 becomes
    // 0xff336699.
    if (opaque_) {
        for (std::uint32_t& pixel : pixels)
            pixel |= 0xff000000u;
    }
    return Image::fromPixels(width, height, std::move(pixels), scale_);
}

Image ImageContext::takeImage()
{
    cairo_surface_t* surface = surface_->surface;
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // Lent pixels belong to the caller and cannot be given away, so they are copied.
    if (surface_->pixels.empty())
        return image();
    // Cairo never touches the pixels again once the surface is finished.
    cairo_surface_finish(surface);
    // The buffer itself moves into the image while surface_->data still points at it, which is why
    // nothing may be drawn afterwards.
    Image::Pixels pixels = std::move(surface_->pixels);
    if (opaque_) {
        for (std::uint32_t& pixel : pixels)
            pixel |= 0xff000000u;
    }
    return Image::fromPixels(width, height, std::move(pixels), scale_);
}

} // namespace gfx
