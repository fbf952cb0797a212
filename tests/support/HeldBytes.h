#pragma once

#include <cstdint>

// What the calling thread holds of the heap through operator new: the bytes it was given, less
// those it gave back (a block given back by another thread than its own counts for that one).
// Every operator new of a test program that links this is counted, so two readings on one
// thread tell what the work between them kept.
std::int64_t heapHeldByThisThread();

// Starts a fresh reading of heapPeakOfOneThread(). Safe from any thread.
void markHeapPeaks();
// The most that any one thread came to hold at once beyond what it held at the last
// markHeapPeaks(), in bytes: what work run on a thread the test cannot reach (a queue of the
// client's) took at its peak. A thread that gives back blocks of its own from before the mark is
// read from what it held then, so the reading never exceeds the truth.
std::int64_t heapPeakOfOneThread();
