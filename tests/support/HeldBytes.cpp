#include "tests/support/HeldBytes.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counted by the block's usable size on both ways, so that a block given back takes off exactly
// what it added.
thread_local std::int64_t heldByThread = 0;

// The peaks: each thread measures from what it held when it first counts after a mark, and
// raises the shared peak when its own passes it.
std::atomic<std::uint64_t> markNumber { 0 };
std::atomic<std::int64_t> highestPeak { 0 };
thread_local std::uint64_t markSeen = 0;
thread_local std::int64_t heldAtMark = 0;
thread_local std::int64_t peakSinceMark = 0;

// REQUIRES: before heldByThread changes.
void catchUpWithTheMark()
{
    const auto mark = markNumber.load(std::memory_order_acquire);
    if (mark == markSeen)
        return;
    markSeen = mark;
    heldAtMark = heldByThread;
    peakSinceMark = 0;
}

void* counted(void* block)
{
    if (!block)
        return block;
    catchUpWithTheMark();
    heldByThread += static_cast<std::int64_t>(malloc_usable_size(block));
    const auto grown = heldByThread - heldAtMark;
    if (grown > peakSinceMark) {
        peakSinceMark = grown;
        auto highest = highestPeak.load(std::memory_order_relaxed);
        while (grown > highest && !highestPeak.compare_exchange_weak(highest, grown, std::memory_order_relaxed)) { }
    }
    return block;
}

void* taken(std::size_t size) noexcept
{
    return counted(std::malloc(size == 0 ? 1 : size));
}

void* takenAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    void* block = nullptr;
    const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    if (::posix_memalign(&block, align, size == 0 ? 1 : size) != 0)
        return nullptr;
    return counted(block);
}

void given(void* block) noexcept
{
    if (!block)
        return;
    catchUpWithTheMark();
    heldByThread -= static_cast<std::int64_t>(malloc_usable_size(block));
    std::free(block);
}

} // namespace

std::int64_t heapHeldByThisThread()
{
    return heldByThread;
}

void markHeapPeaks()
{
    highestPeak.store(0, std::memory_order_relaxed);
    markNumber.fetch_add(1, std::memory_order_acq_rel);
}

std::int64_t heapPeakOfOneThread()
{
    return highestPeak.load(std::memory_order_relaxed);
}

// Every form is replaced, all through malloc and free: a sanitizer's runtime defines each form
// of its own, and a block one of its forms made, given back through one of these, is a mismatch
// it reports (and one of these not counted).
void* operator new(std::size_t size)
{
    if (void* block = taken(size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return taken(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return taken(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* block = takenAligned(size, alignment))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return takenAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return takenAligned(size, alignment);
}

void operator delete(void* block) noexcept
{
    given(block);
}

void operator delete[](void* block) noexcept
{
    given(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    given(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    given(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    given(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    given(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    given(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    given(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    given(block);
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    given(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    given(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    given(block);
}
