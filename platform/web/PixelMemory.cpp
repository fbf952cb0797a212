/*
 * Maps anonymous memory for 32-bit pixels straight from the system, and moves one process-wide
 * byte count with each mapping made or unmapped.
 */
#include "platform/web/PixelMemory.h"

#include <sys/mman.h>

#include <atomic>
#include <utility>

namespace web {

namespace {

std::atomic<std::size_t> held{0};

} // namespace

std::size_t PixelMemory::heldBytes()
{
    return held.load(std::memory_order_relaxed);
}

// The count stays as it is: the mapping only changes owner.
PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : pixels_(std::exchange(other.pixels_, nullptr))
    , capacity_(std::exchange(other.capacity_, 0))
{
}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept
{
    if (this != &other) {
        release();
        pixels_ = std::exchange(other.pixels_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

bool PixelMemory::reserve(std::size_t count)
{
    if (count <= capacity_ && pixels_)
        return true;
    // Unmapped first, so that old and new are never held together; a failure below leaves nothing.
    release();
    // The size in bytes must not wrap: with a 64-bit size_t, 2^62 pixels times 4 would come to 0.
    if (count == 0 || count > static_cast<std::size_t>(-1) / sizeof(std::uint32_t))
        return false;
    // Populated in one call: a fault a page costs many times more, most of all in a virtual
    // machine.
    void* mapped = ::mmap(nullptr, count * sizeof(std::uint32_t), PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped == MAP_FAILED)
        return false;
    pixels_ = static_cast<std::uint32_t*>(mapped);
    capacity_ = count;
    held += count * sizeof(std::uint32_t);
    return true;
}

void PixelMemory::release()
{
    if (pixels_) {
        ::munmap(pixels_, capacity_ * sizeof(std::uint32_t));
        held -= capacity_ * sizeof(std::uint32_t);
    }
    pixels_ = nullptr;
    capacity_ = 0;
}

} // namespace web
