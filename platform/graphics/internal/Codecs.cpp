/*
 * Turns PNG, JPEG and GIF bytes into premultiplied ARGB words, and such words back into PNG or
 * JPEG. Decoders check the picture's dimensions before taking memory for its pixels; those given a
 * pixel limit send rows through a RowDownsampler when the picture exceeds it, instead of holding
 * it at full size. The row-wise libpng code and the libjpeg code leave fatal errors by longjmp, so
 * each phase sets its own jump point and buffers with destructors belong to the calling function.
 * PNG encoding first assumes an opaque picture and starts over with alpha when a row proves
 * otherwise.
 */
#include "platform/graphics/internal/Codecs.h"

#include "platform/graphics/internal/GifMemory.h"
#include "platform/graphics/internal/RowDownsampler.h"

#include <gif_lib.h>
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

// Pixels are 32-bit words with alpha in the top byte. In memory that is B, G, R, A on a
// little-endian machine and A, R, G, B on a big-endian one, which decides the formats asked of the
// libraries.
constexpr bool littleEndian = std::endian::native == std::endian::little;

// The sides are checked before the product, and in 64 bits, so the multiplication cannot overflow
// even for sides taken straight from a file's header.
bool sizeAllowed(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= maxDecodedPixels;
}

void premultiplyRow(std::uint32_t* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t& pixel = pixels[i];
        const std::uint32_t alpha = pixel >> 24;
        if (alpha == 255)
            continue;
        // Adding 127 rounds to the nearest value: channel 200 at alpha 128 gives 25727 / 255 =
        // 100. At alpha 0 each channel becomes 0, whatever colour the file held there.
        auto scaled = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
        pixel = alpha << 24 | scaled(pixel >> 16 & 0xff) << 16 | scaled(pixel >> 8 & 0xff) << 8 | scaled(pixel & 0xff);
    }
}

void premultiply(Image::Pixels& pixels)
{
    premultiplyRow(pixels.data(), pixels.size());
}

// A progressive JPEG keeps every coefficient of the picture while it is read; past this much
// working memory libjpeg gives up (it has no backing store) rather than take gigabytes.
constexpr long jpegWorkingMemory = 96L << 20;

// Straight colour from premultiplied: entry [alpha][channel]. Built once; a table look-up in
// place of a division per channel of every pixel that is not opaque.
const std::uint8_t* unpremultiplyTable()
{
    // Pictures are encoded on worker queues, which may still run at exit: never destroyed.
    static const auto& table = *new std::vector<std::uint8_t>([] {
        // Row 0 keeps its zeros, since alpha 0 has no colour to recover and would divide by zero.
        // Elsewhere half the alpha is added to round: 100 at alpha 128 gives 25564 / 128 = 199.
        // The minimum caps entries whose channel exceeds their alpha.
        std::vector<std::uint8_t> made(256 * 256);
        for (std::uint32_t alpha = 1; alpha < 256; ++alpha) {
            for (std::uint32_t channel = 0; channel < 256; ++channel)
                made[alpha * 256 + channel] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
        }
        return made;
    }());
    return table.data();
}

// R, G, B in the bytes of a little-endian word, lowest first; the top byte is zero.
inline std::uint32_t rgbWord(std::uint32_t pixel)
{
    // 0xAARRGGBB swapped is 0xBBGGRRAA, and the shift drops the alpha to leave 0x00BBGGRR.
    return __builtin_bswap32(pixel) >> 8;
}

// Returns every pixel's bits ANDed together: its top byte is 0xff only when the row is opaque.
std::uint32_t rgbRow(const std::uint32_t* pixels, int width, std::uint8_t* out)
{
    // All ones is the neutral start for AND; one pixel with a lower alpha clears at least one bit
    // of the top byte for good.
    std::uint32_t all = ~0u;
    int x = 0;
    if constexpr (littleEndian) {
        // Four pixels are twelve bytes, stored as two words built in registers (a word put
        // together in memory first stalls the store).
        for (; x + 4 <= width; x += 4) {
            const std::uint32_t a = pixels[x], b = pixels[x + 1], c = pixels[x + 2], d = pixels[x + 3];
            all &= a & b & c & d;
            const std::uint32_t ra = rgbWord(a), rb = rgbWord(b), rc = rgbWord(c), rd = rgbWord(d);
            // The third pixel straddles the two words: its red and green fill the top 16 bits
            // here, and its blue becomes the lowest byte of the second word, ahead of the fourth
            // pixel.
            const std::uint64_t first = ra | std::uint64_t{rb} << 24 | std::uint64_t{rc} << 48;
            const std::uint32_t last = rc >> 16 | rd << 8;
            std::memcpy(out, &first, sizeof first);
            std::memcpy(out + sizeof first, &last, sizeof last);
            out += sizeof first + sizeof last;
        }
    }
    // Takes the up to three pixels left over from the groups of four, or the whole row on a
    // big-endian machine.
    for (; x < width; ++x) {
        const std::uint32_t pixel = pixels[x];
        all &= pixel;
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
    }
    return all;
}

// Undoes the premultiplication, because PNG stores straight colour. Opaque pixels need no table,
// as their channels are the same either way.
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

// libpng hands back the workspace given to png_create_write_struct_2 as its memory pointer. A null
// return is how it learns that memory ran out.
void* takeFromWorkspace(png_structp png, png_alloc_size_t size)
{
    return static_cast<PngWorkspace*>(png_get_mem_ptr(png))->take(size);
}

void giveToWorkspace(png_structp png, png_voidp block)
{
    static_cast<PngWorkspace*>(png_get_mem_ptr(png))->give(block);
}

// FoundAlpha is no error: it tells encodePngInto that the opaque guess was wrong and the bytes
// written so far are to be replaced.
enum class Written { Done, Failed, FoundAlpha };

// One pass of libpng into a growing buffer. libpng reports fatal errors by longjmp to the
// setjmp in write(); nothing with a destructor lives in that frame.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;

    // An exception must not pass through libpng's C frames, so it is turned into a flag. png_error
    // comes after the handler has ended, because its longjmp out of the handler would skip the
    // release of the caught exception.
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
        // setjmp returns 0 when called and 1 when libpng jumps back here, which ends the write.
        // The struct is still whole then, and writePng destroys it.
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
            // The row offset is computed in size_t, since width times y in int could overflow for
            // a large picture.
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

// Owns what has to outlive a jump out of PngWriter::write: the row buffer and the libpng structs.
// The output is cleared first because a second attempt with alpha writes into the same buffer,
// whose capacity is kept.
Written writePng(const std::uint32_t* pixels, int width, int height, bool alpha, bool ignoreAlpha, Image::Bytes& bytes,
                 PngWorkspace* workspace)
{
    bytes.clear();
    // One row as libpng takes it, 4 bytes a pixel with alpha and 3 without; rgbRow and
    // straightRgbaRow fill exactly that many.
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
    // Reached after success, failure and FoundAlpha alike; with a workspace this also gives
    // libpng's blocks back for the next picture.
    png_destroy_write_struct(&writer.png, &writer.info);
    return written;
}

// libjpeg reports fatal errors by calling error_exit, which must not return; we jump back
// to the setjmp of the phase that was running. No C++ object with a destructor lives between
// a setjmp and the libjpeg calls it guards.
struct JpegErrorManager {
    // Has to stay the first member: libjpeg knows only a pointer to this part, and jpegErrorExit
    // casts it back to the whole struct to find the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Replaces libjpeg's default, which prints messages to stderr.
void jpegSilence(j_common_ptr) {}

// Called by libjpeg as it reads a file of several scans, before each piece of input: a file past
// the scans allowed is given up there, before a scan more is read over the whole picture.
void jpegWatchScans(j_common_ptr info)
{
    // The callback gets the part common to readers and writers, so the kind is checked before the
    // cast. error_exit jumps to the setjmp of the running phase and does not return.
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > Image::maxJpegScans)
        (*info->err->error_exit)(info);
}

// jpeg_std_error fills in all the handlers, so the two replacements must follow it.
void installJpegErrors(JpegErrorManager& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.output_message = jpegSilence;
}

// Adobe writes CMYK inverted, which is what libjpeg hands back.
void cmykToArgb(std::uint32_t* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t cmyk[4];
        std::memcpy(cmyk, &pixels[i], 4);
        // The bytes are inverted, so 255 means no ink and the black value simply scales each
        // colour: 200 with black 128 gives 25600 / 255 = 100. The division rounds down.
        auto channel = [&](int k) { return static_cast<std::uint32_t>(cmyk[k]) * cmyk[3] / 255; };
        pixels[i] = 0xff000000u | channel(0) << 16 | channel(1) << 8 | channel(2);
    }
}

// Works in phases: readHeader, then scaleDown if wanted, then either readRows or readPixels. The
// caller zeroes info, installs the errors and creates the decompressor beforehand, and destroys it
// afterwards whatever a phase returned. Each phase calls setjmp anew, because a jump buffer is
// dead once the function that set it has returned.
struct JpegReader {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    jpeg_progress_mgr progress;
    // Set by readHeader. readRows converts such rows itself, while after readPixels the caller has
    // to run cmykToArgb.
    bool cmyk = false;

    bool readHeader(const std::uint8_t* data, std::size_t size)
    {
        if (setjmp(errors.jump))
            return false;
        // The monitor is attached here, after the decompressor was created, because creation
        // clears the struct and would lose the pointer.
        std::memset(&progress, 0, sizeof progress);
        progress.progress_monitor = jpegWatchScans;
        info.progress = &progress;
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
            return false;
        // libjpeg turns YCCK into CMYK but neither of them into RGB, so both come out as CMYK and
        // are converted here.
        cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = cmyk ? JCS_CMYK : (littleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB);
        // Fills in output_width and output_height without starting to decode, so callers can check
        // them and allocate first.
        jpeg_calc_output_dimensions(&info);
        return true;
    }

    // Output at 1/denominator of the picture's size, libjpeg's cheap scaled decode.
    bool scaleDown(unsigned denominator)
    {
        if (setjmp(errors.jump))
            return false;
        // Must come between readHeader, which resets the scale to full size, and the start of
        // decoding, which fixes it. The dimensions are computed again because callers size their
        // row buffer by them.
        info.scale_num = 1;
        info.scale_denom = denominator;
        jpeg_calc_output_dimensions(&info);
        return true;
    }

    // Each output row, converted to opaque ARGB, into the downsampler; `row` holds one.
    bool readRows(std::uint32_t* row, RowDownsampler* into)
    {
        if (setjmp(errors.jump))
            return false;
        jpeg_start_decompress(&info);
        // The caller's row holds one 32-bit word per output pixel; any other number of components
        // would not match it.
        if (info.output_components != 4)
            return false;
        while (info.output_scanline < info.output_height) {
            JSAMPROW line = reinterpret_cast<JSAMPROW>(row);
            if (jpeg_read_scanlines(&info, &line, 1) != 1)
                return false;
            if (cmyk)
                cmykToArgb(row, info.output_width);
            into->addRow(row);
        }
        // Leaves without jpeg_finish_decompress: the caller goes straight on to
        // jpeg_destroy_decompress, which may be called at any stage.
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
            // libjpeg advances output_scanline with each row read, so it serves as the index of
            // the row to fill.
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
    // Null with size 0 tells jpeg_mem_dest to allocate the output itself, with malloc. encodeJpeg
    // copies the finished bytes and releases it with free.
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
        // TRUE holds the quantisation values to the 8 bits baseline JPEG allows, which matters at
        // low quality.
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            // libjpeg's row type is not const, but compression only reads the rows.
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

// The start-of-image marker and the 0xff that opens the next marker; the marker's kind is left
// open, since it differs between files.
bool looksLikeJpeg(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

// Accepts GIF87a and GIF89a. The length test comes first, so short input is never read past its
// end.
bool looksLikeGif(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0 && (bytes[4] == '7' || bytes[4] == '9')
        && bytes[5] == 'a';
}

// Uses libpng's simplified interface, which reports errors by return value, so a vector can live
// in this function without a setjmp around it.
std::optional<DecodedPixels> decodePng(std::span<const std::uint8_t> bytes)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    // Checked between reading the header and allocating, so a file that merely declares a huge
    // picture costs no pixel memory.
    if (!sizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Names the byte order in memory that makes each pixel an ARGB word. libpng converts the
    // file's own format to it and sets alpha to 255 where the file has none.
    image.format = littleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    DecodedPixels decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    decoded.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    // A row stride of 0 means rows without padding, which is how the vector was sized.
    if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    premultiply(decoded.pixels);
    return decoded;
}

namespace {

// A workingMemory of 0 leaves libjpeg's own limit in place. There is a single way out after the
// decompressor is created, so a failed phase leaves the result empty and still reaches the destroy
// call.
std::optional<DecodedPixels> decodeWholeJpeg(std::span<const std::uint8_t> bytes, long workingMemory)
{
    if (bytes.empty())
        return std::nullopt;
    JpegReader reader;
    std::memset(&reader.info, 0, sizeof reader.info);
    installJpegErrors(reader.errors);
    // Set before jpeg_create_decompress, which clears the rest of the struct but keeps err.
    reader.info.err = &reader.errors.manager;
    jpeg_create_decompress(&reader.info);
    if (workingMemory > 0)
        reader.info.mem->max_memory_to_use = workingMemory;

    std::optional<DecodedPixels> result;
    if (reader.readHeader(bytes.data(), bytes.size()) && sizeAllowed(reader.info.output_width, reader.info.output_height)) {
        DecodedPixels decoded{static_cast<int>(reader.info.output_width), static_cast<int>(reader.info.output_height), {}};
        // The vector belongs to this frame, not to readPixels, so a jump inside readPixels skips
        // no destructor.
        decoded.pixels.resize(static_cast<std::size_t>(decoded.width) * decoded.height);
        if (reader.readPixels(decoded.pixels.data())) {
            if (reader.cmyk)
                cmykToArgb(decoded.pixels.data(), decoded.pixels.size());
            result = std::move(decoded);
        }
    }
    jpeg_destroy_decompress(&reader.info);
    return result;
}

} // namespace

// Sets no memory limit of its own; the limit on scans still holds, as readHeader installs it.
std::optional<DecodedPixels> decodeJpeg(std::span<const std::uint8_t> bytes)
{
    return decodeWholeJpeg(bytes, 0);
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

// The caller's buffer is overwritten, and its capacity can serve the next picture. After a false
// return it may hold part of a file. With knownOpaque the top bytes are ignored, so the second
// attempt never happens.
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

// Only blocks that were given back are freed here, so a libpng struct using the workspace has to
// be destroyed first.
PngWorkspace::~PngWorkspace()
{
    for (const Kept& block : kept_)
        std::free(block.start);
}

// Each block starts with its size, one alignment unit ahead of what libpng gets.
void* PngWorkspace::take(std::size_t size)
{
    // Picks the smallest kept block that is large enough: of 512, 4096 and 65536 bytes, a request
    // for 1000 takes 4096. That leaves the big blocks for the requests that need them.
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
        // The last entry has been copied over the one taken, so removal moves nothing else; the
        // order of kept_ means nothing.
        kept_.pop_back();
    } else {
        // Without this test a size near the maximum would wrap round and allocate far less than
        // asked.
        if (size > SIZE_MAX - header)
            return nullptr;
        start = std::malloc(size + header);
        if (!start)
            return nullptr;
        *static_cast<std::size_t*>(start) = size;
    }
    // A reused block keeps the size it was allocated with in its header, not the size now asked
    // for, so give later counts all of it.
    return static_cast<std::uint8_t*>(start) + header;
}

void PngWorkspace::give(void* block)
{
    if (!block)
        return;
    void* start = static_cast<std::uint8_t*>(block) - header;
    const std::size_t size = *static_cast<std::size_t*>(start);
    // A block that would take the store over its limit goes back to the system at once, which
    // bounds what an idle workspace holds.
    if (keptBytes_ + size > maxKeptBytes) {
        std::free(start);
        return;
    }
    // The list itself may fail to grow. The block is then freed, since the exception must not
    // travel through libpng, which is the caller here.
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
    // Infinite values and NaN count as full quality, because NaN would pass through clamp and has
    // no integer to round to.
    const double clamped = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    // Maps 0 to 1 onto libjpeg's scale of 1 to 100: 0.85 becomes 85, and 0 becomes 1.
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

// MARK: pictures of a bounded size

namespace {

// A read position over bytes the caller owns; offset never exceeds size.
struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding length to offset, so the test cannot overflow.
    // png_error does not return, so the copy runs only when all the bytes are there.
    if (length > source->size - source->offset)
        png_error(png, "truncated");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// libpng requires that an error handler does not return; this one jumps to the setjmp of the
// running phase without printing anything.
void pngFailed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

// libpng's row-at-a-time reader. Errors longjmp to the setjmp of the phase that runs; nothing
// with a destructor lives in those frames.
struct PngRowReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    int width = 0;
    int height = 0;
    bool interlaced = false;

    // Straight ARGB words out of every row, whatever the file holds.
    bool readHeader(PngSource* source)
    {
        if (setjmp(png_jmpbuf(png)))
            return false;
        // libpng keeps the pointer to the source, which therefore has to live until the last row
        // is read; shrunkPng holds it.
        png_set_read_fn(png, source, readPngBytes);
        png_read_info(png, info);
        width = static_cast<int>(png_get_image_width(png, info));
        height = static_cast<int>(png_get_image_height(png, info));
        interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
        const int colorType = png_get_color_type(png, info);
        // Turns palettes into RGB, grey of fewer than 8 bits into 8, and a transparent colour into
        // an alpha channel. The steps after it bring 16-bit samples and grey to the same form.
        png_set_expand(png);
        if (png_get_bit_depth(png, info) == 16)
            png_set_strip_16(png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        if constexpr (littleEndian) {
            png_set_bgr(png);
            // The filler adds an opaque byte only where the file has no alpha. With the blue-first
            // order it yields B, G, R, A.
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        } else {
            png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
            png_set_swap_alpha(png);
        }
        png_read_update_info(png, info);
        // Confirms that the conversions led to 4 bytes a pixel, the size of the row buffer that
        // readRows is given.
        return png_get_rowbytes(png, info) == static_cast<std::size_t>(width) * 4;
    }

    // An interlaced picture is read pass by pass without being put together: only the last
    // pass, which holds every odd row whole, is kept, each of its rows standing for the even
    // row above it too. A picture this size is being shrunk anyway.
    bool readRows(std::uint32_t* row, RowDownsampler* into)
    {
        if (setjmp(png_jmpbuf(png)))
            return false;
        auto* bytes = reinterpret_cast<png_bytep>(row);
        if (!interlaced) {
            for (int y = 0; y < height; ++y) {
                png_read_row(png, bytes, nullptr);
                premultiplyRow(row, static_cast<std::size_t>(width));
                into->addRow(row);
            }
            return true;
        }
        for (int pass = 0; pass < 7; ++pass) {
            const auto rows = PNG_PASS_ROWS(static_cast<png_uint_32>(height), pass);
            // In a small picture some passes have no pixels and take no rows in the file, so
            // reading one for them would consume the next pass.
            if (rows == 0 || PNG_PASS_COLS(static_cast<png_uint_32>(width), pass) == 0)
                continue;
            for (png_uint_32 r = 0; r < rows; ++r) {
                // Earlier passes are read though their rows are dropped, because the compressed
                // data can only be unpacked in order.
                png_read_row(png, bytes, nullptr);
                if (pass != 6)
                    continue;
                premultiplyRow(row, static_cast<std::size_t>(width));
                into->addRow(row);
                into->addRow(row);
                // With an odd height the last row is an even one with no pass 6 row below it. At
                // height 5, pass 6 holds rows 1 and 3: each is added twice and row 3 once more,
                // which makes five.
                if (r + 1 == rows && height % 2 == 1)
                    into->addRow(row);
            }
        }
        return true;
    }
};

// Holds one full-width row at a time besides the downsampler. The source, row buffer and
// downsampler live here, outside the reader's setjmp frames, and the libpng structs are destroyed
// whether or not the reading succeeded.
std::optional<DecodedPixels> shrunkPng(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels)
{
    PngSource source{bytes.data(), bytes.size(), 0};
    PngRowReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
    if (!reader.png)
        return std::nullopt;
    reader.info = png_create_info_struct(reader.png);
    std::optional<DecodedPixels> result;
    if (reader.info && reader.readHeader(&source) && sizeAllowed(reader.width, reader.height)) {
        const PixelDimensions target = dimensionsWithin({reader.width, reader.height}, maxPixels);
        RowDownsampler shrink(reader.width, reader.height, target.width, target.height);
        std::vector<std::uint32_t> row(static_cast<std::size_t>(reader.width));
        if (reader.readRows(row.data(), &shrink))
            result = DecodedPixels{target.width, target.height, shrink.takePixels()};
    }
    png_destroy_read_struct(&reader.png, reader.info ? &reader.info : nullptr, nullptr);
    return result;
}


} // namespace

std::optional<PixelDimensions> pngDimensions(std::span<const std::uint8_t> bytes)
{
    // The signature, then IHDR: its length and name, width and height big-endian.
    if (!looksLikePng(bytes) || bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const auto word = [&](std::size_t at) {
        // Each byte is widened before it is shifted, so a high first byte cannot spill into a sign
        // bit: 0, 0, 4, 0 reads as 1024.
        return std::uint64_t{bytes[at]} << 24 | std::uint64_t{bytes[at + 1]} << 16 | std::uint64_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    const std::uint64_t width = word(16);
    const std::uint64_t height = word(20);
    if (!sizeAllowed(width, height))
        return std::nullopt;
    return PixelDimensions{static_cast<int>(width), static_cast<int>(height)};
}

// Lets libjpeg walk to the frame header, as the size has no fixed place in a JPEG. It takes
// image_width and image_height, the size before any scaling.
std::optional<PixelDimensions> jpegDimensions(std::span<const std::uint8_t> bytes)
{
    if (!looksLikeJpeg(bytes))
        return std::nullopt;
    JpegReader reader;
    std::memset(&reader.info, 0, sizeof reader.info);
    installJpegErrors(reader.errors);
    reader.info.err = &reader.errors.manager;
    jpeg_create_decompress(&reader.info);
    std::optional<PixelDimensions> result;
    if (reader.readHeader(bytes.data(), bytes.size()) && sizeAllowed(reader.info.image_width, reader.info.image_height))
        result = PixelDimensions{static_cast<int>(reader.info.image_width), static_cast<int>(reader.info.image_height)};
    jpeg_destroy_decompress(&reader.info);
    return result;
}

std::optional<PixelDimensions> gifDimensions(std::span<const std::uint8_t> bytes)
{
    // The logical screen's width and height follow the signature, little-endian.
    if (!looksLikeGif(bytes) || bytes.size() < 10)
        return std::nullopt;
    // The low byte comes first: 0x40, 0x01 reads as 320.
    const std::uint64_t width = bytes[6] | std::uint64_t{bytes[7]} << 8;
    const std::uint64_t height = bytes[8] | std::uint64_t{bytes[9]} << 8;
    if (!sizeAllowed(width, height))
        return std::nullopt;
    return PixelDimensions{static_cast<int>(width), static_cast<int>(height)};
}

// Scales both sides by the square root of the pixel ratio, so their product meets the limit: 4000
// by 3000 within 3000000 gives a factor of 0.5 and 2000 by 1500. Pictures within the limit come
// back unchanged, and no side falls below 1, even for a limit of 0.
PixelDimensions dimensionsWithin(PixelDimensions dimensions, std::uint64_t maxPixels)
{
    const std::uint64_t pixels = static_cast<std::uint64_t>(dimensions.width) * static_cast<std::uint64_t>(dimensions.height);
    if (pixels <= maxPixels)
        return dimensions;
    const double factor = std::sqrt(static_cast<double>(maxPixels) / static_cast<double>(pixels));
    PixelDimensions within{std::max(1, static_cast<int>(dimensions.width * factor)),
                           std::max(1, static_cast<int>(dimensions.height * factor))};
    // Rounding may leave one row or column too many.
    while (static_cast<std::uint64_t>(within.width) * static_cast<std::uint64_t>(within.height) > maxPixels) {
        // The longer side gives way first. A very thin picture takes many steps: 10000 by 1 within
        // 100 starts at 1000 by 1, as the height is held at 1, and ends at 100 by 1.
        if (within.width >= within.height && within.width > 1)
            --within.width;
        else if (within.height > 1)
            --within.height;
        else
            break;
    }
    return within;
}

std::optional<DecodedPixels> decodePngWithin(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels)
{
    const auto dimensions = pngDimensions(bytes);
    if (!dimensions)
        return std::nullopt;
    // A picture within the limit takes the plain decoder, which puts interlaced passes together in
    // full; only larger ones go the row-wise way.
    if (static_cast<std::uint64_t>(dimensions->width) * static_cast<std::uint64_t>(dimensions->height) <= maxPixels)
        return decodePng(bytes);
    return shrunkPng(bytes, maxPixels);
}

// Reads the header once for the dimensions and again with a fresh reader for the pixels, because
// jpegDimensions destroys its own. Both ways of decoding run under the working memory limit.
std::optional<DecodedPixels> decodeJpegWithin(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels)
{
    const auto dimensions = jpegDimensions(bytes);
    if (!dimensions)
        return std::nullopt;
    if (static_cast<std::uint64_t>(dimensions->width) * static_cast<std::uint64_t>(dimensions->height) <= maxPixels)
        return decodeWholeJpeg(bytes, jpegWorkingMemory);
    const PixelDimensions target = dimensionsWithin(*dimensions, maxPixels);
    // libjpeg shrinks by 2, 4 or 8 almost for free; the downsampler does the rest.
    unsigned denominator = 8;
    // Rounds up as libjpeg does for scaled output: 4001 by 8 is 501.
    const auto scaled = [&](int side, unsigned by) { return (static_cast<unsigned>(side) + by - 1) / by; };
    // Looks for the strongest reduction that still leaves both sides at least as large as the
    // target. For 4000 by 3000 within 1000000 the target is 1154 by 866: 8 gives a width of 500
    // and 4 gives 1000, both too small, so 2 is used with 2000 by 1500.
    while (denominator > 1
           && (scaled(dimensions->width, denominator) < static_cast<unsigned>(target.width)
               || scaled(dimensions->height, denominator) < static_cast<unsigned>(target.height)))
        denominator /= 2;

    JpegReader reader;
    std::memset(&reader.info, 0, sizeof reader.info);
    installJpegErrors(reader.errors);
    reader.info.err = &reader.errors.manager;
    jpeg_create_decompress(&reader.info);
    // Has to follow jpeg_create_decompress, which makes the memory manager this belongs to.
    reader.info.mem->max_memory_to_use = jpegWorkingMemory;
    std::optional<DecodedPixels> result;
    if (reader.readHeader(bytes.data(), bytes.size()) && reader.scaleDown(denominator)) {
        const int outWidth = static_cast<int>(reader.info.output_width);
        const int outHeight = static_cast<int>(reader.info.output_height);
        // Keeps the target no larger than the rows libjpeg delivers, since the downsampler is
        // there to shrink.
        const int width = std::min(target.width, outWidth);
        const int height = std::min(target.height, outHeight);
        if (outWidth > 0 && outHeight > 0) {
            RowDownsampler shrink(outWidth, outHeight, width, height);
            std::vector<std::uint32_t> row(static_cast<std::size_t>(outWidth));
            if (reader.readRows(row.data(), &shrink))
                result = DecodedPixels{width, height, shrink.takePixels()};
        }
    }
    jpeg_destroy_decompress(&reader.info);
    return result;
}

// Walks the records up to the first picture, then draws that frame onto a transparent canvas of
// the logical screen's size, row by row into the downsampler. Any read error on the way gives no
// picture instead of a partial one.
std::optional<DecodedPixels> decodeGifFirstFrame(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels)
{
    const auto canvasSize = gifDimensions(bytes);
    if (!canvasSize)
        return std::nullopt;
    // Declared ahead of the handle, so it is destroyed after it.
    GifMemory memory(bytes);
    const GifHandle gif = memory.open();
    if (!gif)
        return std::nullopt;
    // The defaults stand when no control block precedes the picture: NO_TRANSPARENT_COLOR matches
    // no index, so every palette colour is drawn.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) != GIF_OK || record == TERMINATE_RECORD_TYPE)
            return std::nullopt;
        if (record == IMAGE_DESC_RECORD_TYPE)
            break;
        if (record != EXTENSION_RECORD_TYPE)
            continue;
        int code = 0;
        GifByteType* extension = nullptr;
        if (DGifGetExtension(gif.get(), &code, &extension) != GIF_OK)
            return std::nullopt;
        // Only the control block before the first picture counts for it.
        if (code == GRAPHICS_EXT_FUNC_CODE && extension != nullptr && extension[0] >= 4)
            DGifExtensionToGCB(extension[0], extension + 1, &control);
        // An extension is a chain of blocks that ends with a null pointer. It has to be read to
        // its end before the next record can be asked for.
        while (extension != nullptr) {
            if (DGifGetExtensionNext(gif.get(), &extension) != GIF_OK)
                return std::nullopt;
        }
    }
    if (DGifGetImageDesc(gif.get()) != GIF_OK)
        return std::nullopt;
    const GifImageDesc& desc = gif->Image;
    // A frame's own palette takes precedence over the one shared by the file; with neither, the
    // indices have no colours.
    const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (colors == nullptr || desc.Width <= 0 || desc.Height <= 0 || desc.Width > 65535 || desc.Height > 65535)
        return std::nullopt;

    const int canvasWidth = canvasSize->width;
    const int canvasHeight = canvasSize->height;
    const PixelDimensions target = dimensionsWithin(*canvasSize, maxPixels);
    RowDownsampler shrink(canvasWidth, canvasHeight, target.width, target.height);
    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(canvasWidth));
    // Cuts the frame to the canvas: one 10 wide at 5 on a canvas of 12 fills columns 5 to 11 from
    // its first 7 pixels. A frame wholly to the right leaves an empty range and a clear row.
    const int left = std::max(desc.Left, 0);
    const int right = std::min(desc.Left + desc.Width, canvasWidth);
    // The frame's line just read as a row of the canvas, transparent where the frame is not.
    const auto canvasRow = [&] {
        std::fill(row.begin(), row.end(), 0u);
        for (int x = left; x < right; ++x) {
            const int colorIndex = line[static_cast<std::size_t>(x - desc.Left)];
            // Indices past the palette's end stay transparent like the transparent colour, so
            // nothing is read beyond the table.
            if (colorIndex == control.TransparentColor || colorIndex >= colors->ColorCount)
                continue;
            const GifColorType& color = colors->Colors[colorIndex];
            row[static_cast<std::size_t>(x)] = 0xff000000u | std::uint32_t{color.Red} << 16 | std::uint32_t{color.Green} << 8 | color.Blue;
        }
        return row.data();
    };
    if (desc.Interlace) {
        // The file holds the frame's rows in four passes. For a height of 10 they are 0 and 8,
        // then 4, then 2 and 6, then the odd rows.
        static constexpr int starts[] = {0, 4, 2, 1};
        static constexpr int steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int frameY = starts[pass]; frameY < desc.Height; frameY += steps[pass]) {
                if (DGifGetLine(gif.get(), line.data(), desc.Width) != GIF_OK)
                    return std::nullopt;
                // Rows arrive out of order, so each goes in with its place on the canvas, where
                // addRow takes them from top to bottom.
                shrink.placeRow(desc.Top + frameY, canvasRow());
            }
        }
    } else {
        // Stands for the canvas rows above and below the frame, so that the downsampler gets
        // exactly canvasHeight rows in order.
        std::vector<std::uint32_t> clear(static_cast<std::size_t>(canvasWidth), 0u);
        for (int y = 0; y < canvasHeight; ++y) {
            const int frameY = y - desc.Top;
            if (frameY < 0 || frameY >= desc.Height) {
                shrink.addRow(clear.data());
                continue;
            }
            if (DGifGetLine(gif.get(), line.data(), desc.Width) != GIF_OK)
                return std::nullopt;
            shrink.addRow(canvasRow());
        }
    }
    return DecodedPixels{target.width, target.height, shrink.takePixels()};
}

} // namespace gfx::internal
