#pragma once
// Counts the allocations through operator new of the test program while an instance lives.
// The test program links tests/common/AllocationCount.cpp, which replaces operator new.

namespace zorvik::test {

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;
  long Count() const;
};

}  // namespace zorvik::test
