#pragma once

// Internal to platform/web.

#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace web {

// Decodes web pages' pictures off the main thread, at most maxRunning at once for every web
// view together; the others wait their turn in order, holding only their encoded bytes.
// Thread-safe.
class PictureDecoder {
public:
    static constexpr int maxRunning = 2;
    using Done = std::function<void(std::optional<gfx::Image>)>;

    static PictureDecoder& shared();

    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // Decodes with gfx::Image::decodeWithin(bytes, maxPixels); `done` runs on the main thread
    // with the picture, or nothing when it could not be decoded. Once `owner` is gone the
    // decode is not done and `done` never runs.
    void decode(Bytes bytes, std::uint64_t maxPixels, std::weak_ptr<const void> owner, Done done);

    // The most decodes that ever ran at once.
    int peakRunning() const;

private:
    struct Job {
        Bytes bytes;
        std::uint64_t maxPixels = 0;
        std::weak_ptr<const void> owner;
        Done done;
    };
    void work();
    void startWorkers(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::deque<Job> waiting_;
    int running_ = 0;
    int peakRunning_ = 0;
};

} // namespace web
