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
    // decode is not done and `done` never runs (dropAbandoned() lets go of its bytes at once).
    void decode(Bytes bytes, std::uint64_t maxPixels, std::weak_ptr<const void> owner, Done done);
    // Frees the waiting decodes whose owner is gone, with their bytes; returns how many.
    std::size_t dropAbandoned();

    // The most decodes that ever ran at once.
    int peakRunning() const;
    // Decodes waiting for their turn, and the encoded bytes they hold.
    std::size_t waitingCount() const;
    std::size_t waitingBytes() const;

    // While paused no further decode starts (those running end); for tests that need decodes
    // to wait.
    void setPaused(bool paused);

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
    std::size_t waitingBytes_ = 0;
    int running_ = 0;
    int peakRunning_ = 0;
    bool paused_ = false;
};

} // namespace web
