/*
 * Replaces the global allocation operators with malloc and free, and counts as it goes: new adds
 * the block's usable size to the live total and lifts the peak, delete takes the same measure off
 * again.
 */
#include "alloc_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void Count(void* p) {
  // fetch_add returns the total before the addition, so the size is added once more to get the
  // total this call produced.
  const std::size_t now = g_live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  std::size_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop also ends when another thread has stored a higher
  // one.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

}  // namespace

std::size_t LiveHeapBytes() { return g_live.load(std::memory_order_relaxed); }
void ResetPeakHeap() { g_peak.store(LiveHeapBytes(), std::memory_order_relaxed); }
std::size_t PeakHeapBytes() { return g_peak.load(std::memory_order_relaxed); }

}  // namespace bench

// The array, nothrow and sized forms of the standard library go through these two.
void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  bench::Count(p);
  return p;
}

void operator delete(void* p) noexcept {
  if (!p) return;
  // The size has to be read before free, while the block still exists.
  bench::g_live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
