/*
 * Decodes queued pictures on background workers and hands each result to the main queue. A call to
 * decode adds a job and starts a worker only while fewer than maxRunning are counted; a worker
 * goes on until the queue is empty, so a job that finds them all busy needs no worker of its own.
 * One mutex guards the queue and both counters, and decoding runs outside it.
 */
#include "platform/ui/internal/PictureDecoder.h"

#include "platform/foundation/DispatchQueue.h"

#include <algorithm>
#include <new>

namespace ui::internal {

PictureDecoder& PictureDecoder::shared()
{
    static PictureDecoder decoder;
    return decoder;
}

void PictureDecoder::decode(std::vector<std::uint8_t> bytes, std::uint64_t maxPixels, Done done)
{
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({std::move(bytes), maxPixels, std::move(done)});
        if (running_ >= maxRunning)
            return;
        ++running_;
        peakRunning_ = std::max(peakRunning_, running_);
    }
    fnd::DispatchQueue::global().async([this] { work(); });
}

int PictureDecoder::peakRunning() const
{
    std::lock_guard lock(mutex_);
    return peakRunning_;
}

// Each worker takes pictures until none waits.
void PictureDecoder::work()
{
    for (;;) {
        Job job;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty()) {
                // Counted down under the same lock that found the queue empty: a job added right
                // afterwards sees the free place and starts a worker, so none is stranded.
                --running_;
                return;
            }
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        std::optional<gfx::Image> picture;
        try {
            picture = gfx::Image::decodeWithin(job.bytes, job.maxPixels);
        } catch (const std::bad_alloc&) {
            // Out of memory the picture stays empty; the page and the client go on.
            picture.reset();
        }
        job.bytes = {};
        fnd::DispatchQueue::main().async(
            [done = std::move(job.done), picture = std::move(picture)]() mutable { done(std::move(picture)); });
    }
}

} // namespace ui::internal
