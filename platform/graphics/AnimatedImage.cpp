/*
 * Decodes a GIF into full-canvas frames with one delay each. One canvas is carried through the
 * loop: a frame's pixels are painted over what earlier frames left, the result is stored, and only
 * then does the frame's disposal mode prepare the canvas for the next. Damage or an unusable frame
 * ends the sequence early, and the frames composed so far are still returned.
 */
#include "platform/graphics/AnimatedImage.h"

#include "platform/graphics/internal/Codecs.h"
#include "platform/graphics/internal/FileBytes.h"
#include "platform/graphics/internal/GifMemory.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

// Browsers' reading of "as fast as possible" delays, which players follow.
double playedDelay(int hundredths)
{
    return hundredths <= 1 ? 0.1 : hundredths / 100.0;
}

} // namespace

std::optional<AnimatedImage> AnimatedImage::decodeGif(std::span<const std::uint8_t> bytes)
{
    if (!internal::looksLikeGif(bytes))
        return std::nullopt;
    internal::GifMemory reader(bytes);
    const internal::GifHandle gif = reader.open();
    if (!gif)
        return std::nullopt;
    // Widened to 64 bits before multiplying, because the product of two large sides would overflow
    // an int.
    const std::uint64_t width = static_cast<std::uint64_t>(std::max(gif->SWidth, 0));
    const std::uint64_t height = static_cast<std::uint64_t>(std::max(gif->SHeight, 0));
    if (width == 0 || height == 0 || width * height > internal::maxDecodedPixels)
        return std::nullopt;
    // A damaged tail still leaves the frames read whole before it; the frame being read when
    // the data broke off may be half filled, so it is dropped.
    const bool complete = DGifSlurp(gif.get()) == GIF_OK;
    const int usableFrames = complete ? gif->ImageCount : gif->ImageCount - 1;
    if (usableFrames <= 0 || gif->SavedImages == nullptr)
        return std::nullopt;
    // Every stored frame costs a whole canvas, however small its own patch, so the total is held
    // to four times the limit for one picture. With a limit of 2^26 pixels, a 1024 × 1024 canvas
    // gets 2^28 / 2^20 = 256 frames; later ones are left out without failing the decode.
    const std::uint64_t frameBudget = std::max<std::uint64_t>(1, internal::maxDecodedPixels * 4 / (width * height));

    const int canvasWidth = static_cast<int>(width);
    const int canvasHeight = static_cast<int>(height);
    Image::Pixels canvas(static_cast<std::size_t>(width * height), 0);
    Image::Pixels previous;
    std::vector<Image> frames;
    std::vector<double> delays;

    for (int index = 0; index < usableFrames && frames.size() < frameBudget; ++index) {
        const SavedImage& saved = gif->SavedImages[index];
        const GifImageDesc& desc = saved.ImageDesc;
        const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (colors == nullptr || saved.RasterBits == nullptr || desc.Width <= 0 || desc.Height <= 0)
            break;
        // These values stand for a frame without a graphics control extension, so the call's
        // result need not be checked. A delay of 0 then plays as 0.1 s.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif.get(), index, &control);

        // Has to be taken before this frame paints, as it is what the canvas returns to
        // afterwards.
        if (control.DisposalMode == DISPOSE_PREVIOUS)
            previous = canvas;
        // Only the part on the canvas is painted, while raster offsets still count from the
        // frame's own corner. A frame 20 wide at left 90 on a canvas 100 wide paints columns 90 to
        // 99 from its raster columns 0 to 9.
        const int left = std::max(desc.Left, 0);
        const int top = std::max(desc.Top, 0);
        const int right = std::min(desc.Left + desc.Width, canvasWidth);
        const int bottom = std::min(desc.Top + desc.Height, canvasHeight);
        for (int y = top; y < bottom; ++y) {
            const GifByteType* row = saved.RasterBits + static_cast<std::size_t>(y - desc.Top) * desc.Width;
            for (int x = left; x < right; ++x) {
                const int colorIndex = row[x - desc.Left];
                // A skipped pixel keeps what earlier frames painted there. An index past the
                // colour table is skipped too, as it would read beyond the table.
                if (colorIndex == control.TransparentColor || colorIndex >= colors->ColorCount)
                    continue;
                const GifColorType& color = colors->Colors[colorIndex];
                canvas[static_cast<std::size_t>(y) * canvasWidth + x] =
                    0xff000000u | std::uint32_t{color.Red} << 16 | std::uint32_t{color.Green} << 8 | color.Blue;
            }
        }
        // The canvas is copied, not moved, because the next frame builds on it.
        frames.push_back(Image::fromPixels(canvasWidth, canvasHeight, canvas));
        delays.push_back(playedDelay(control.DelayTime));

        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            // Players clear to transparent rather than to the background colour.
            for (int y = top; y < bottom; ++y)
                std::fill_n(canvas.begin() + static_cast<std::ptrdiff_t>(y) * canvasWidth + left, std::max(right - left, 0), 0u);
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = previous;
        }
    }
    // An AnimatedImage holds at least one frame; firstFrameDelay() reads the front without
    // checking.
    if (frames.empty())
        return std::nullopt;
    return AnimatedImage(std::move(frames), std::move(delays));
}

std::optional<AnimatedImage> AnimatedImage::fromGifFile(const std::filesystem::path& path)
{
    const std::optional<std::vector<std::uint8_t>> bytes = internal::readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return decodeGif(*bytes);
}

} // namespace gfx
