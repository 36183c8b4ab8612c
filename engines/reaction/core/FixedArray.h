#pragma once

// A table of fixed length, allocated once and zero-filled. Large tables are mapped from
// the system as zero pages, so a run pays only for the part it touches; small ones, and
// every table of an address-checking build (which then sees each table's bounds), come
// zero-filled from the heap.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define ZORVIK_FIXED_ARRAY_MAPS 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#undef ZORVIK_FIXED_ARRAY_MAPS
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef ZORVIK_FIXED_ARRAY_MAPS
#endif
#endif

namespace reaction {

template <class T>
class FixedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "the zero bytes of the allocation must be valid values");

 public:
  // Tables from this size on are mapped.
  static constexpr std::size_t kMappedBytes = std::size_t(1) << 20;

  FixedArray() = default;
  explicit FixedArray(std::size_t n) : n_(n) {
    if (n == 0) return;
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
#ifdef ZORVIK_FIXED_ARRAY_MAPS
    if (n * sizeof(T) >= kMappedBytes) {
      void* p =
          mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      p_ = static_cast<T*>(p);
      mapped_ = true;
      return;
    }
#endif
    p_ = static_cast<T*>(std::calloc(n, sizeof(T)));
    if (!p_) throw std::bad_alloc();
  }
  FixedArray(const FixedArray&) = delete;
  FixedArray& operator=(const FixedArray&) = delete;
  FixedArray(FixedArray&& o) noexcept
      : n_(std::exchange(o.n_, 0)),
        p_(std::exchange(o.p_, nullptr)),
        mapped_(std::exchange(o.mapped_, false)) {}
  FixedArray& operator=(FixedArray&& o) noexcept {
    if (this != &o) {
      Release();
      n_ = std::exchange(o.n_, 0);
      p_ = std::exchange(o.p_, nullptr);
      mapped_ = std::exchange(o.mapped_, false);
    }
    return *this;
  }
  ~FixedArray() { Release(); }

  std::size_t size() const { return n_; }
  T* data() { return p_; }
  const T* data() const { return p_; }
  T* begin() { return p_; }
  T* end() { return p_ + n_; }
  const T* begin() const { return p_; }
  const T* end() const { return p_ + n_; }
  T& operator[](std::size_t i) { return p_[i]; }
  const T& operator[](std::size_t i) const { return p_[i]; }

 private:
  void Release() {
#ifdef ZORVIK_FIXED_ARRAY_MAPS
    if (mapped_) {
      munmap(p_, n_ * sizeof(T));
      return;
    }
#endif
    std::free(p_);
  }
  std::size_t n_ = 0;
  T* p_ = nullptr;
  bool mapped_ = false;
};

}  // namespace reaction
