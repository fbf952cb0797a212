#pragma once

#include "platform/graphics/Image.h"
#include "platform/graphics/Size.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace gfx {

class Painter;

// An offscreen picture to draw into. It starts transparent, or black when opaque; an opaque
// context's image has no alpha.
class ImageContext {
public:
    // The scale screens render at unless told otherwise: the 320-point-wide screen is 640
    // pixels wide, as on the phone.
    static constexpr double screenScale = 2.0;

    // Size in points; the picture is size × scale pixels, rounded up, at least 1 × 1 and at
    // most 16384 pixels a side. A scale that is not positive counts as 1.
    ImageContext(Size size, bool opaque, double scale = screenScale);
    // The same over pixels the caller holds, which must outlive the context: at least
    // pixelSizeFor(size, scale) of them, cleared first (with fewer, it keeps its own). Its image
    // is taken as a copy.
    ImageContext(Size size, bool opaque, double scale, std::span<std::uint32_t> pixels);
    // The pixels across and down a picture of `size` at `scale` has.
    static std::pair<int, int> pixelSizeFor(Size size, double scale);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    // Draws in points, origin top left. Lives as long as the context.
    Painter& painter();
    // A copy of what has been drawn so far; drawing may go on.
    Image image() const;
    // What has been drawn, handed over without a copy: the context is spent, and neither drawing
    // nor a further image may follow.
    Image takeImage();
    // What has been drawn so far as PNG (as image().pngData() gives it), encoded from the
    // context's own pixels; drawing may go on.
    std::optional<Image::Bytes> pngData() const;
    // The same into `bytes` (emptied first; its room is reused), with the encoder's working memory
    // kept in the context for the next. False when encoding fails.
    bool pngDataInto(Image::Bytes& bytes) const;
    // Starts the picture over, transparent (black when opaque), with a painter as new. Drawing
    // many pictures of one size through one context spares each a fresh surface.
    // REQUIRES: takeImage has not been called.
    void clear();

    Size size() const { return size_; }
    double scale() const { return scale_; }

private:
    struct Surface;

    Size size_;
    double scale_;
    bool opaque_;
    std::unique_ptr<Surface> surface_;
    std::unique_ptr<Painter> painter_;
};

} // namespace gfx
