#pragma once

// Internal to platform/ui.

#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace ui::internal {

// Decodes web pages' pictures off the main thread, at most maxRunning at once for every web
// view together; the others wait their turn in order, holding only their encoded bytes.
// Thread-safe.
class PictureDecoder {
public:
    static constexpr int maxRunning = 2;
    using Done = std::function<void(std::optional<gfx::Image>)>;

    static PictureDecoder& shared();

    // Decodes with gfx::Image::decodeWithin(bytes, maxPixels); `done` runs on the main thread
    // with the picture, or nothing when it could not be decoded.
    void decode(std::vector<std::uint8_t> bytes, std::uint64_t maxPixels, Done done);

    // The most decodes that ever ran at once.
    int peakRunning() const;

private:
    struct Job {
        std::vector<std::uint8_t> bytes;
        std::uint64_t maxPixels = 0;
        Done done;
    };
    void work();

    mutable std::mutex mutex_;
    std::deque<Job> waiting_;
    int running_ = 0;
    int peakRunning_ = 0;
};

} // namespace ui::internal
