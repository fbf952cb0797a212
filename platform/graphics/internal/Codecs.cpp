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

// Straight colour from premultiplied: entry [alpha][channel]. Built once; a table look-up in
// place of a division per channel of every pixel that is not opaque.
const std::uint8_t* unpremultiplyTable()
{
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> made(256 * 256);
        for (std::uint32_t alpha = 1; alpha < 256; ++alpha) {
            for (std::uint32_t channel = 0; channel < 256; ++channel)
                made[alpha * 256 + channel] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
        }
        return made;
    }();
    return table.data();
}

// R, G, B in the bytes of a little-endian word, lowest first; the top byte is zero.
inline std::uint32_t rgbWord(std::uint32_t pixel)
{
    return __builtin_bswap32(pixel) >> 8;
}

// Returns every pixel's bits ANDed together: its top byte is 0xff only when the row is opaque.
std::uint32_t rgbRow(const std::uint32_t* pixels, int width, std::uint8_t* out)
{
    std::uint32_t all = ~0u;
    int x = 0;
    if constexpr (littleEndian) {
        // Four pixels are twelve bytes, stored as two words built in registers (a word put
        // together in memory first stalls the store).
        for (; x + 4 <= width; x += 4) {
            const std::uint32_t a = pixels[x], b = pixels[x + 1], c = pixels[x + 2], d = pixels[x + 3];
            all &= a & b & c & d;
            const std::uint32_t ra = rgbWord(a), rb = rgbWord(b), rc = rgbWord(c), rd = rgbWord(d);
            const std::uint64_t first = ra | std::uint64_t{rb} << 24 | std::uint64_t{rc} << 48;
            const std::uint32_t last = rc >> 16 | rd << 8;
            std::memcpy(out, &first, sizeof first);
            std::memcpy(out + sizeof first, &last, sizeof last);
            out += sizeof first + sizeof last;
        }
    }
    for (; x < width; ++x) {
        const std::uint32_t pixel = pixels[x];
        all &= pixel;
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
    }
    return all;
}

void straightRgbaRow(const std::uint32_t* pixels, int width, std::uint8_t* out, const std::uint8_t* table)
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = pixels[x];
        const std::uint32_t alpha = pixel >> 24;
        if (alpha == 255 && littleEndian) {
            const std::uint32_t rgba = rgbWord(pixel) | 0xff000000u;
            std::memcpy(out, &rgba, 4);
        } else {
            const std::uint8_t* straight = table + alpha * 256;
            out[0] = straight[pixel >> 16 & 0xff];
            out[1] = straight[pixel >> 8 & 0xff];
            out[2] = straight[pixel & 0xff];
            out[3] = static_cast<std::uint8_t>(alpha);
        }
        out += 4;
    }
}

void* takeFromWorkspace(png_structp png, png_alloc_size_t size)
{
    return static_cast<PngWorkspace*>(png_get_mem_ptr(png))->take(size);
}

void giveToWorkspace(png_structp png, png_voidp block)
{
    static_cast<PngWorkspace*>(png_get_mem_ptr(png))->give(block);
}

enum class Written { Done, Failed, FoundAlpha };

// One pass of libpng into a growing buffer. libpng reports fatal errors by longjmp to the
// setjmp in write(); nothing with a destructor lives in that frame.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;

    static void append(png_structp png, png_bytep data, png_size_t length)
    {
        auto* out = static_cast<Image::Bytes*>(png_get_io_ptr(png));
        bool grown = true;
        try {
            out->insert(out->end(), data, data + length);
        } catch (...) {
            grown = false;
        }
        if (!grown)
            png_error(png, "out of memory");
    }
    static void flushNothing(png_structp) {}

    // Without alpha the picture is written as RGB, and given up at the first row that is not
    // opaque unless `ignoreAlpha` (the top byte means nothing).
    Written write(const std::uint32_t* pixels, int width, int height, bool alpha, bool ignoreAlpha, Image::Bytes* out,
                  std::uint8_t* row)
    {
        if (setjmp(png_jmpbuf(png)))
            return Written::Failed;
        png_set_write_fn(png, out, append, flushNothing);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
            alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
            PNG_FILTER_TYPE_DEFAULT);
        // Screens are mostly flat colour: the fastest deflate with the "sub" filter keeps them
        // small, where adaptive filtering and higher levels cost several times as long.
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_buffer_size(png, 1 << 16);
        png_write_info(png, info);
        const std::uint8_t* table = alpha ? unpremultiplyTable() : nullptr;
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* line = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            if (alpha)
                straightRgbaRow(line, width, row, table);
            else if (rgbRow(line, width, row) >> 24 != 0xff && !ignoreAlpha)
                return Written::FoundAlpha;
            png_write_row(png, row);
        }
        png_write_end(png, nullptr);
        return Written::Done;
    }
};

Written writePng(const std::uint32_t* pixels, int width, int height, bool alpha, bool ignoreAlpha, Image::Bytes& bytes,
                 PngWorkspace* workspace)
{
    bytes.clear();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * (alpha ? 4 : 3));
    PngWriter writer;
    writer.png = workspace ? png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, workspace,
                                                       takeFromWorkspace, giveToWorkspace)
                           : png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!writer.png)
        return Written::Failed;
    writer.info = png_create_info_struct(writer.png);
    const Written written = writer.info ? writer.write(pixels, width, height, alpha, ignoreAlpha, &bytes, row.data())
                                        : Written::Failed;
    png_destroy_write_struct(&writer.png, &writer.info);
    return written;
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
    return encodePng(image.pixels().data(), image.pixelWidth(), image.pixelHeight(), false);
}

std::optional<Image::Bytes> encodePng(const std::uint32_t* pixels, int pixelWidth, int pixelHeight, bool knownOpaque)
{
    Image::Bytes bytes;
    // A flat screen compresses to a few per cent of its pixels.
    bytes.reserve(static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight) / 8 + 1024);
    if (!encodePngInto(pixels, pixelWidth, pixelHeight, knownOpaque, bytes))
        return std::nullopt;
    bytes.shrink_to_fit();
    return bytes;
}

bool encodePngInto(const std::uint32_t* pixels, int pixelWidth, int pixelHeight, bool knownOpaque, Image::Bytes& bytes,
                   PngWorkspace* workspace)
{
    // Most pictures are opaque: written as RGB on that guess, and written again with alpha at
    // the first row that proves it wrong, rather than every pixel looked at twice.
    Written written = writePng(pixels, pixelWidth, pixelHeight, false, knownOpaque, bytes, workspace);
    if (written == Written::FoundAlpha)
        written = writePng(pixels, pixelWidth, pixelHeight, true, false, bytes, workspace);
    return written == Written::Done;
}

PngWorkspace::PngWorkspace() = default;

PngWorkspace::~PngWorkspace()
{
    for (const Kept& block : kept_)
        std::free(block.start);
}

// Each block starts with its size, one alignment unit ahead of what libpng gets.
void* PngWorkspace::take(std::size_t size)
{
    auto best = kept_.end();
    for (auto block = kept_.begin(); block != kept_.end(); ++block) {
        if (block->size >= size && (best == kept_.end() || block->size < best->size))
            best = block;
    }
    void* start = nullptr;
    if (best != kept_.end()) {
        start = best->start;
        keptBytes_ -= best->size;
        *best = kept_.back();
        kept_.pop_back();
    } else {
        if (size > SIZE_MAX - header)
            return nullptr;
        start = std::malloc(size + header);
        if (!start)
            return nullptr;
        *static_cast<std::size_t*>(start) = size;
    }
    return static_cast<std::uint8_t*>(start) + header;
}

void PngWorkspace::give(void* block)
{
    if (!block)
        return;
    void* start = static_cast<std::uint8_t*>(block) - header;
    const std::size_t size = *static_cast<std::size_t*>(start);
    if (keptBytes_ + size > maxKeptBytes) {
        std::free(start);
        return;
    }
    try {
        kept_.push_back({start, size});
    } catch (...) {
        std::free(start);
        return;
    }
    keptBytes_ += size;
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
