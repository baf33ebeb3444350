#pragma once
// Heap in use through operator new, for rows that report memory: the bench replaces the
// global allocation operators, so every new and delete of the process is counted (a
// relaxed atomic add each; the pixel rows allocate outside their timed loops).
#include <cstddef>

namespace bench {

// Bytes allocated and not yet freed.
std::size_t LiveHeapBytes();
// Starts a new peak at what is live now.
void ResetPeakHeap();
// The most that was live since ResetPeakHeap.
std::size_t PeakHeapBytes();

}  // namespace bench
