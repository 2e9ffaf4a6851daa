// The renderer's view of its output: appends go through a cursor into room
// that is made ahead of time, so that an append costs a bounds check and a
// copy rather than a call into the output's own type. The output is a
// std::string, grown in steps and trimmed to what was written (only the
// bytes written are ever touched beyond its old size), or a ByteBuffer,
// which grows without clearing its new room. The output holds exactly what
// was written after flush(), and once the buffer is destroyed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "html/byte_buffer.h"

namespace tessaline {

class OutputBuffer {
 public:
  explicit OutputBuffer(std::string& out)
      : string_(&out), cursor_(out.data() + out.size()), limit_(cursor_) {}
  // The whole capacity of a ByteBuffer is room from the start.
  explicit OutputBuffer(ByteBuffer& out)
      : bytes_(&out), cursor_(out.data() + out.size()), limit_(out.data() + out.capacity()) {}
  ~OutputBuffer() { flush(); }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Inlined everywhere: most calls pass a literal, whose size then picks
  // one copy at compile time; left to the compiler, the body became one
  // shared out-of-line copy.
  // When the room runs out the whole append is handed to an out-of-line
  // function, as the last thing done: nothing is left to do after that
  // call, so a caller that appends last can jump to it and keeps no
  // registers of its own across a call.
  [[gnu::always_inline]] void append(const char* data, std::size_t size) {
    if (size == 0) return;
    if (static_cast<std::size_t>(limit_ - cursor_) < size) [[unlikely]]
      return append_after_growing(data, size);
    // The cursor moves first, so that a long copy is the last call.
    char* const to = cursor_;
    cursor_ = to + size;
    if (size <= 16) {
      copy_short(to, data, size);
    } else {
      std::memcpy(to, data, size);
    }
  }
  [[gnu::always_inline]] void append(std::string_view text) { append(text.data(), text.size()); }
  [[gnu::always_inline]] void push_back(char c) {
    *room(1) = c;
    ++cursor_;
  }

  // For writers that fill the room themselves, such as the escapes: room
  // for at least `size` bytes at the returned cursor, up to limit(), and
  // then commit() with the end of what was written. Nothing else may be
  // appended in between.
  [[gnu::always_inline]] char* reserve(std::size_t size) { return room(size); }
  char* limit() const { return limit_; }
  std::size_t room_left() const { return static_cast<std::size_t>(limit_ - cursor_); }
  void commit(char* end) { cursor_ = end; }

  // Copies 1 to 16 bytes. Most appends are tags and short texts: two
  // overlapping fixed-size moves cost less than the call into memcpy and
  // its dispatch on the size.
  [[gnu::always_inline]] static void copy_short(char* to, const char* from, std::size_t size) {
    if (size >= 8) {
      copy_fixed<8>(to, from);
      copy_fixed<8>(to + size - 8, from + size - 8);
    } else if (size >= 4) {
      copy_fixed<4>(to, from);
      copy_fixed<4>(to + size - 4, from + size - 4);
    } else {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    }
  }
  template <std::size_t kSize>
  [[gnu::always_inline]] static void copy_fixed(char* to, const char* from) {
    char chunk[kSize];
    std::memcpy(chunk, from, kSize);
    std::memcpy(to, chunk, kSize);
  }

  // The number of bytes written: a position for insert().
  std::size_t size() const { return written(); }

  // Puts `text`, which must not point into this buffer, at `position` (at
  // most size()), moving what was written after it. Meant for short texts
  // inserted near the end: the cost is the length of what is moved.
  void insert(std::size_t position, std::string_view text) {
    if (text.empty()) return;
    room(text.size());
    char* at = begin() + position;
    std::memmove(at + text.size(), at, written() - position);
    std::memcpy(at, text.data(), text.size());
    cursor_ += text.size();
  }

  // Trims the output to what has been written; appending may go on.
  void flush() {
    if (string_ != nullptr) {
      string_->resize(written());
      cursor_ = limit_ = string_->data() + string_->size();
    } else {
      bytes_->set_size(written());
    }
  }

 private:
  char* begin() const { return string_ != nullptr ? string_->data() : bytes_->data(); }
  std::size_t written() const { return static_cast<std::size_t>(cursor_ - begin()); }

  [[gnu::always_inline]] char* room(std::size_t size) {
    if (static_cast<std::size_t>(limit_ - cursor_) < size) [[unlikely]]
      grow(size);
    return cursor_;
  }

  [[gnu::noinline]] void append_after_growing(const char* data, std::size_t size) {
    grow(size);
    std::memcpy(cursor_, data, size);
    cursor_ += size;
  }

  // Out of line: rare, and kept out of the inlined appends.
  [[gnu::noinline]] void grow(std::size_t size) {
    // Steps of 64 KiB (or of the string's spare capacity, when smaller):
    // large enough that growing is rare, small enough that the zeroing by
    // resize stays just ahead of the writing.
    constexpr std::size_t kStep = 64 * 1024;
    const std::size_t used = written();
    if (bytes_ != nullptr) {
      // Nothing to clear: the whole capacity is room, and it grows by half.
      const std::size_t capacity = bytes_->capacity();
      bytes_->reserve(std::max({used + size, capacity + capacity / 2, kStep}));
      cursor_ = bytes_->data() + used;
      limit_ = bytes_->data() + bytes_->capacity();
      return;
    }
    std::size_t step = kStep;
    if (string_->capacity() > used + size && string_->capacity() - used < step)
      step = string_->capacity() - used;
    if (step < size) step = size;
    string_->resize(used + step);
    cursor_ = string_->data() + used;
    limit_ = string_->data() + string_->size();
  }

  // One of the two is the output.
  std::string* string_ = nullptr;
  ByteBuffer* bytes_ = nullptr;
  char* cursor_;
  char* limit_;
};

}  // namespace tessaline
