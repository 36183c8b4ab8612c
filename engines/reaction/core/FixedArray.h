#pragma once

// A table of fixed length, allocated once and zero-filled. Large tables come from the
// system as zero pages, so a run touches only the part it uses.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace reaction {

template <class T>
class FixedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "the zero bytes of the allocation must be valid values");

 public:
  FixedArray() = default;
  explicit FixedArray(std::size_t n)
      : n_(n), p_(n == 0 ? nullptr : static_cast<T*>(std::calloc(n, sizeof(T)))) {
    if (n != 0 && !p_) throw std::bad_alloc();
  }

  std::size_t size() const { return n_; }
  T* data() { return p_.get(); }
  const T* data() const { return p_.get(); }
  T* begin() { return p_.get(); }
  T* end() { return p_.get() + n_; }
  const T* begin() const { return p_.get(); }
  const T* end() const { return p_.get() + n_; }
  T& operator[](std::size_t i) { return p_.get()[i]; }
  const T& operator[](std::size_t i) const { return p_.get()[i]; }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::size_t n_ = 0;
  std::unique_ptr<T, Free> p_;
};

}  // namespace reaction
