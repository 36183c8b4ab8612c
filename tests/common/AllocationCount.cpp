/*
 * Replaces the global operator new and delete with malloc and free and counts allocations while a
 * shared flag is on. The constructor zeroes the one shared counter before it sets the flag; the
 * destructor clears the flag.
 */
#include "tests/common/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t Size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // 1 byte.
  if (void* p = std::malloc(Size != 0 ? Size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace zorvik::test {

AllocationCount::AllocationCount() {
  gAllocations = 0;
  gCounting = true;
}
AllocationCount::~AllocationCount() { gCounting = false; }
long AllocationCount::Count() const { return gAllocations.load(); }

}  // namespace zorvik::test
