// A vector of plain values (trivially copyable, trivially destructible)
// that grows with realloc. The inline pass keeps a few such lists per
// paragraph, and one paragraph may be the whole document: for large sizes
// the C library moves the pages of a growing block instead of copying
// them, so the lists are neither copied on every doubling nor do they touch
// about twice the memory they end up using.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace tessaline::markdown {

template <typename T>
class PodVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  PodVector() = default;
  ~PodVector() { std::free(data_); }
  PodVector(const PodVector&) = delete;
  PodVector& operator=(const PodVector&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  // Keeps the storage for the next use.
  void clear() { size_ = 0; }
  void pop_back() { --size_; }

  void push_back(const T& value) {
    if (size_ == capacity_) {
      const T copy = value;  // `value` may live in the storage that moves
      grow_to(next_capacity(size_ + 1));
      data_[size_++] = copy;
      return;
    }
    data_[size_++] = value;
  }

  T& emplace_back() {
    if (size_ == capacity_) grow_to(next_capacity(size_ + 1));
    return *::new (static_cast<void*>(data_ + size_++)) T();
  }

  // Room for at least `n` elements past the end, not yet part of the
  // vector and not initialized: the caller writes some of them and adds
  // them with commit().
  T* room(std::size_t n) {
    if (capacity_ - size_ < n) grow_to(next_capacity(size_ + n));
    return data_ + size_;
  }
  void commit(std::size_t n) { size_ += n; }

  void reserve(std::size_t n) {
    if (n > capacity_) grow_to(n);
  }

  // Shrinks to `n` elements, or grows with default values.
  void resize(std::size_t n) {
    if (n > capacity_) grow_to(next_capacity(n));
    for (std::size_t i = size_; i < n; ++i) ::new (static_cast<void*>(data_ + i)) T();
    size_ = n;
  }

 private:
  std::size_t next_capacity(std::size_t needed) const {
    std::size_t capacity = capacity_ < 16 ? 16 : capacity_ * 2;
    return capacity < needed ? needed : capacity;
  }

  void grow_to(std::size_t capacity) {
    void* p = std::realloc(static_cast<void*>(data_), capacity * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(p);
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tessaline::markdown
