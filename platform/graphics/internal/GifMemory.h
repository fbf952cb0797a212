/*
 * Lets giflib pull its input from a byte span through a callback, with a handle that closes the
 * decoder when it goes.
 */
#pragma once

// Internal to platform/graphics: giflib reading a picture held in memory.

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace gfx::internal {

struct GifCloser {
    // unique_ptr skips this for a null handle, so `gif` is never null here.
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// The reader must outlive the handle; nothing is copied.
class GifMemory {
public:
    explicit GifMemory(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }

    // Null when giflib cannot open the data. DGifOpen already calls read() for the header, so
    // offset_ has moved on return.
    GifHandle open()
    {
        int error = 0;
        return GifHandle(DGifOpen(this, &GifMemory::read, &error));
    }

private:
    static int read(GifFileType* gif, GifByteType* destination, int length)
    {
        auto* reader = static_cast<GifMemory*>(gif->UserData);
        const std::size_t available = reader->bytes_.size() - reader->offset_;
        // With 10 bytes left, a request for 16 copies 10 and returns 10, which giflib sees as a
        // short read.
        const std::size_t count = std::min<std::size_t>(available, length > 0 ? static_cast<std::size_t>(length) : 0);
        std::memcpy(destination, reader->bytes_.data() + reader->offset_, count);
        reader->offset_ += count;
        return static_cast<int>(count);
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

} // namespace gfx::internal
