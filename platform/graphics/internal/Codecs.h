#pragma once

// Internal to platform/graphics: PNG and JPEG through libpng and libjpeg.

#include "platform/graphics/Image.h"

#include <cstdint>
#include <optional>
#include <span>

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
std::optional<Image::Bytes> encodePng(const Image& image);
// Premultiplied ARGB rows as Image keeps them; an opaque picture is written without alpha.
std::optional<Image::Bytes> encodePng(const std::uint32_t* pixels, int pixelWidth, int pixelHeight, bool opaque);
// The same into `bytes`, emptied first and grown as needed: a buffer kept from picture to picture
// is not grown again. False (with `bytes` unspecified) when encoding fails.
bool encodePngInto(const std::uint32_t* pixels, int pixelWidth, int pixelHeight, bool opaque, Image::Bytes& bytes);
std::optional<Image::Bytes> encodeJpeg(const Image& image, double quality);

} // namespace gfx::internal
