/*
 * Writes GIFs of plain coloured frames into memory with giflib, for tests that need exact control
 * over position, delay, disposal and transparency. Results are gathered in one flag, so that after
 * a failure the remaining write calls are skipped while the clean-up still runs, and the failure
 * is thrown at the end.
 */
#include "GifFixture.h"

#include <gif_lib.h>

#include <stdexcept>

namespace graphics_test {

namespace {

// The write callback of giflib. UserData is the vector given to EGifOpen, and the full length must
// be returned, since a smaller number counts as a failed write.
int appendToVector(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

} // namespace

std::vector<std::uint8_t> makeGif(int width, int height, const std::vector<GifFrame>& frames)
{
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendToVector, &error);
    if (gif == nullptr)
        throw std::runtime_error("EGifOpen failed");
    // Four entries because a GIF colour table has a power of two of them; GifFrame::colorIndex
    // counts into this list.
    const GifColorType palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* colors = GifMakeMapObject(4, palette);
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 2, 0, colors) == GIF_OK;
    for (const GifFrame& frame : frames) {
        GraphicsControlBlock control{frame.disposal, false, frame.delayHundredths, frame.transparentIndex};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
        const int w = frame.width > 0 ? frame.width : width;
        const int h = frame.height > 0 ? frame.height : height;
        ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, w, h, frame.interlaced, nullptr) == GIF_OK;
        // One row serves the whole frame. As all rows are alike, the order in which an interlaced
        // frame stores them makes no difference here.
        std::vector<GifPixelType> row(static_cast<std::size_t>(w), static_cast<GifPixelType>(frame.colorIndex));
        for (int y = 0; y < h && ok; ++y)
            ok = EGifPutLine(gif, row.data(), w) == GIF_OK;
    }
    // The close comes first in the condition so that it runs, and releases gif, even when ok is
    // already false.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(colors);
    if (!ok)
        throw std::runtime_error("writing the GIF failed");
    return out;
}

} // namespace graphics_test
