#pragma once
// Counts the allocations through operator new of the test program while an instance lives.

namespace reaction::test {

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;
  long Count() const;
};

}  // namespace reaction::test
