#pragma once

#include <cstdint>

// What the calling thread holds of the heap through operator new: the bytes it was given, less
// those it gave back (a block given back by another thread than its own counts for that one).
// Every operator new of this test program is counted, so two readings on one thread tell what
// the work between them kept.
std::int64_t heapHeldByThisThread();
