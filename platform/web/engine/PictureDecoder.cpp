#include "platform/web/engine/PictureDecoder.h"

#include "platform/foundation/DispatchQueue.h"

#include <algorithm>
#include <new>

namespace web {

PictureDecoder& PictureDecoder::shared()
{
    // Lives as long as the process: a decode on a worker may still be running at exit.
    static auto* const decoder = new PictureDecoder;
    return *decoder;
}

void PictureDecoder::decode(Bytes bytes, std::uint64_t maxPixels, std::weak_ptr<const void> owner, Done done)
{
    std::unique_lock lock(mutex_);
    if (!bytes)
        bytes = std::make_shared<const std::vector<std::uint8_t>>();
    waiting_.push_back({std::move(bytes), maxPixels, std::move(owner), std::move(done)});
    startWorkers(lock);
}

void PictureDecoder::startWorkers(std::unique_lock<std::mutex>& lock)
{
    int starting = 0;
    while (running_ < maxRunning && static_cast<std::size_t>(starting) < waiting_.size()) {
        ++running_;
        ++starting;
        peakRunning_ = std::max(peakRunning_, running_);
    }
    lock.unlock();
    for (int i = 0; i < starting; ++i)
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
                --running_;
                return;
            }
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        if (job.owner.expired())
            continue;
        std::optional<gfx::Image> picture;
        try {
            picture = gfx::Image::decodeWithin(*job.bytes, job.maxPixels);
        } catch (const std::bad_alloc&) {
            // Out of memory the picture stays empty; the page and the client go on.
            picture.reset();
        }
        job.bytes.reset();
        fnd::DispatchQueue::main().async(
            [done = std::move(job.done), picture = std::move(picture)]() mutable { done(std::move(picture)); });
    }
}

} // namespace web
