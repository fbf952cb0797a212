#include "tests/ui/HeldBytes.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// Counted by the block's usable size on both ways, so that a block given back takes off exactly
// what it added.
thread_local std::int64_t heldByThread = 0;

} // namespace

std::int64_t heapHeldByThisThread()
{
    return heldByThread;
}

// The array and no-throw forms reach these through the library's own definitions; the aligned
// forms keep theirs, which neither count nor mix with these.
void* operator new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        throw std::bad_alloc();
    heldByThread += static_cast<std::int64_t>(malloc_usable_size(block));
    return block;
}

void operator delete(void* block) noexcept
{
    if (!block)
        return;
    heldByThread -= static_cast<std::int64_t>(malloc_usable_size(block));
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}
