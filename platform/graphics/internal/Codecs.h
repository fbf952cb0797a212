#pragma once

// Internal to platform/graphics: PNG, JPEG and GIF through libpng, libjpeg and giflib.

#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gfx::internal {

// Decoded pictures larger than this many pixels are refused: a damaged or hostile header
// must not make us allocate gigabytes.
inline constexpr std::uint64_t maxDecodedPixels = std::uint64_t{1} << 26;

struct DecodedPixels {
    int width = 0;
    int height = 0;
    Image::Pixels pixels;
};

bool looksLikePng(std::span<const std::uint8_t> bytes);
bool looksLikeJpeg(std::span<const std::uint8_t> bytes);
bool looksLikeGif(std::span<const std::uint8_t> bytes);

std::optional<DecodedPixels> decodePng(std::span<const std::uint8_t> bytes);
std::optional<DecodedPixels> decodeJpeg(std::span<const std::uint8_t> bytes);

struct PixelDimensions {
    int width = 0;
    int height = 0;
};
// What the header states (a GIF's canvas), read without decoding; nothing when the header is
// damaged or the size is not allowed (more than maxDecodedPixels, or a side past 65535).
std::optional<PixelDimensions> pngDimensions(std::span<const std::uint8_t> bytes);
std::optional<PixelDimensions> jpegDimensions(std::span<const std::uint8_t> bytes);
std::optional<PixelDimensions> gifDimensions(std::span<const std::uint8_t> bytes);
// The largest size of the same shape with at most maxPixels pixels (at least 1 × 1); the
// dimensions themselves when they fit.
PixelDimensions dimensionsWithin(PixelDimensions dimensions, std::uint64_t maxPixels);

// Decoded at dimensionsWithin(header, maxPixels), box-averaged a row at a time: what is held
// at once is the result, a row of the source and a row of sums (and, for a progressive JPEG,
// libjpeg's coefficients, bounded too), never the source at its own size. A picture that fits
// decodes exactly as decodePng and decodeJpeg decode it.
std::optional<DecodedPixels> decodePngWithin(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels);
std::optional<DecodedPixels> decodeJpegWithin(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels);
// The first frame only, composed onto the canvas as AnimatedImage composes it; the frames
// after it are not read.
std::optional<DecodedPixels> decodeGifFirstFrame(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels);
// The encoder's working memory (libpng's and zlib's, about 350 KB for a screen), kept by whoever
// encodes picture after picture: given back to the system after each, it came back as fresh
// pages for the next. Not thread-safe; one encoding at a time.
class PngWorkspace {
public:
    PngWorkspace();
    ~PngWorkspace();
    PngWorkspace(const PngWorkspace&) = delete;
    PngWorkspace& operator=(const PngWorkspace&) = delete;

    // nullptr when memory runs out.
    void* take(std::size_t size);
    // REQUIRES: `block` came from take() (or is nullptr).
    void give(void* block);

private:
    static constexpr std::size_t header = alignof(std::max_align_t);
    static constexpr std::size_t maxKeptBytes = std::size_t{4} << 20;
    struct Kept {
        void* start;
        std::size_t size;
    };
    std::vector<Kept> kept_;
    std::size_t keptBytes_ = 0;
};

std::optional<Image::Bytes> encodePng(const Image& image);
// Premultiplied ARGB rows as Image keeps them. A picture whose pixels are all opaque is written
// without alpha; `knownOpaque` says so beforehand, and that the top byte means nothing.
std::optional<Image::Bytes> encodePng(const std::uint32_t* pixels, int pixelWidth, int pixelHeight, bool knownOpaque);
// The same into `bytes`, emptied first and grown as needed: a buffer kept from picture to picture
// is not grown again, nor is a workspace. False (with `bytes` unspecified) when encoding fails.
bool encodePngInto(const std::uint32_t* pixels, int pixelWidth, int pixelHeight, bool knownOpaque, Image::Bytes& bytes,
                   PngWorkspace* workspace = nullptr);
std::optional<Image::Bytes> encodeJpeg(const Image& image, double quality);

} // namespace gfx::internal
