#include "platform/graphics/internal/Codecs.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace gfx::internal {

namespace {

constexpr bool littleEndian = std::endian::native == std::endian::little;

bool sizeAllowed(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= maxDecodedPixels;
}

void premultiply(Image::Pixels& pixels)
{
    for (std::uint32_t& pixel : pixels) {
        const std::uint32_t alpha = pixel >> 24;
        if (alpha == 255)
            continue;
        auto scaled = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
        pixel = alpha << 24 | scaled(pixel >> 16 & 0xff) << 16 | scaled(pixel >> 8 & 0xff) << 8 | scaled(pixel & 0xff);
    }
}

// Straight RGBA bytes in that order.
std::vector<std::uint8_t> straightRgba(const Image::Pixels& pixels)
{
    std::vector<std::uint8_t> bytes(pixels.size() * 4);
    std::size_t out = 0;
    for (std::uint32_t pixel : pixels) {
        const std::uint32_t alpha = pixel >> 24;
        auto straight = [alpha](std::uint32_t channel) {
            return static_cast<std::uint8_t>(alpha == 0 ? 0 : std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
        };
        bytes[out++] = straight(pixel >> 16 & 0xff);
        bytes[out++] = straight(pixel >> 8 & 0xff);
        bytes[out++] = straight(pixel & 0xff);
        bytes[out++] = static_cast<std::uint8_t>(alpha);
    }
    return bytes;
}

// libjpeg reports fatal errors by calling error_exit, which must not return; we jump back
// to the setjmp of the phase that was running. No C++ object with a destructor lives between
// a setjmp and the libjpeg calls it guards.
struct JpegErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

void jpegSilence(j_common_ptr) {}

void installJpegErrors(JpegErrorManager& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.output_message = jpegSilence;
}

struct JpegReader {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    bool cmyk = false;

    bool readHeader(const std::uint8_t* data, std::size_t size)
    {
        if (setjmp(errors.jump))
            return false;
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
            return false;
        cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = cmyk ? JCS_CMYK : (littleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB);
        jpeg_calc_output_dimensions(&info);
        return true;
    }

    // Writes straight 32-bit pixels; CMYK rows come out as 4 bytes C, M, Y, K.
    bool readPixels(std::uint32_t* out)
    {
        if (setjmp(errors.jump))
            return false;
        jpeg_start_decompress(&info);
        if (info.output_components != 4)
            return false;
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(out + static_cast<std::size_t>(info.output_scanline) * info.output_width);
            if (jpeg_read_scanlines(&info, &row, 1) != 1)
                return false;
        }
        jpeg_finish_decompress(&info);
        return true;
    }
};

struct JpegWriter {
    jpeg_compress_struct info;
    JpegErrorManager errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    bool write(const std::uint32_t* pixels, int width, int height, int quality)
    {
        if (setjmp(errors.jump))
            return false;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = 4;
        // The padding byte is the alpha; the premultiplied colour is the picture over black.
        info.in_color_space = littleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(info.next_scanline) * width));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        return true;
    }
};

} // namespace

bool looksLikePng(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    return bytes.size() >= sizeof signature && std::equal(std::begin(signature), std::end(signature), bytes.begin());
}

bool looksLikeJpeg(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

bool looksLikeGif(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0 && (bytes[4] == '7' || bytes[4] == '9')
        && bytes[5] == 'a';
}

std::optional<DecodedPixels> decodePng(std::span<const std::uint8_t> bytes)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    if (!sizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = littleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    DecodedPixels decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    decoded.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    premultiply(decoded.pixels);
    return decoded;
}

std::optional<DecodedPixels> decodeJpeg(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    JpegReader reader;
    std::memset(&reader.info, 0, sizeof reader.info);
    installJpegErrors(reader.errors);
    reader.info.err = &reader.errors.manager;
    jpeg_create_decompress(&reader.info);

    std::optional<DecodedPixels> result;
    if (reader.readHeader(bytes.data(), bytes.size()) && sizeAllowed(reader.info.output_width, reader.info.output_height)) {
        DecodedPixels decoded{static_cast<int>(reader.info.output_width), static_cast<int>(reader.info.output_height), {}};
        decoded.pixels.resize(static_cast<std::size_t>(decoded.width) * decoded.height);
        if (reader.readPixels(decoded.pixels.data())) {
            if (reader.cmyk) {
                // Adobe writes CMYK inverted, which is what libjpeg hands back.
                for (std::uint32_t& pixel : decoded.pixels) {
                    std::uint8_t cmyk[4];
                    std::memcpy(cmyk, &pixel, 4);
                    auto channel = [&](int k) { return static_cast<std::uint32_t>(cmyk[k]) * cmyk[3] / 255; };
                    pixel = 0xff000000u | channel(0) << 16 | channel(1) << 8 | channel(2);
                }
            }
            result = std::move(decoded);
        }
    }
    jpeg_destroy_decompress(&reader.info);
    return result;
}

std::optional<Image::Bytes> encodePng(const Image& image)
{
    std::vector<std::uint8_t> rgba = straightRgba(image.pixels());
    const bool opaque = image.isOpaque();
    if (opaque) {
        std::size_t out = 0;
        for (std::size_t in = 0; in < rgba.size(); in += 4) {
            rgba[out++] = rgba[in];
            rgba[out++] = rgba[in + 1];
            rgba[out++] = rgba[in + 2];
        }
        rgba.resize(out);
    }
    png_image info;
    std::memset(&info, 0, sizeof info);
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(image.pixelWidth());
    info.height = static_cast<png_uint_32>(image.pixelHeight());
    info.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;

    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&info, nullptr, &size, 0, rgba.data(), 0, nullptr) || size == 0)
        return std::nullopt;
    Image::Bytes bytes(size);
    if (!png_image_write_to_memory(&info, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

std::optional<Image::Bytes> encodeJpeg(const Image& image, double quality)
{
    const double clamped = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    const int libjpegQuality = std::max(1, static_cast<int>(std::lround(clamped * 100)));

    JpegWriter writer;
    std::memset(&writer.info, 0, sizeof writer.info);
    installJpegErrors(writer.errors);
    writer.info.err = &writer.errors.manager;
    jpeg_create_compress(&writer.info);
    const bool written = writer.write(image.pixels().data(), image.pixelWidth(), image.pixelHeight(), libjpegQuality);
    jpeg_destroy_compress(&writer.info);

    std::optional<Image::Bytes> result;
    if (written && writer.buffer != nullptr)
        result = Image::Bytes(writer.buffer, writer.buffer + writer.size);
    std::free(writer.buffer);
    return result;
}

} // namespace gfx::internal
