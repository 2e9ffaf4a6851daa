// Reading a Markdown file whole, as strict UTF-8, into one buffer that is
// reserved up front from the file's size.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace tessaline::source {

// The bytes of a source file in one heap buffer. Unlike std::string it can be
// filled by read(2) directly, without clearing the reserved bytes first.
class SourceText {
 public:
  // Never a null pointer, not even for an empty text: C functions such as
  // memchr must not be handed one.
  std::string_view view() const {
    return data_ ? std::string_view(data_.get(), size_) : std::string_view("");
  }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

  // Makes the capacity exactly `capacity` bytes (at least the size); false
  // when the memory cannot be had, leaving the text as it was.
  bool set_capacity(std::size_t capacity);

  char* data() { return data_.get(); }
  char* spare() { return data_.get() + size_; }
  std::size_t spare_size() const { return capacity_ - size_; }
  void grow_size(std::size_t count) { size_ += count; }

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct ReadError {
  // What went wrong, e.g. "No such file or directory (os error 2)".
  std::string display_text;
};

using ReadResult = std::variant<SourceText, ReadError>;

// The most bytes a source may have; a longer input stops being read when it
// passes this and fails with "file too large (limit N bytes)".
inline constexpr std::size_t kSourceSizeLimit = 2147483647;

// Reads the file at `path` (bytes as they are, relative to the working
// directory). Fails without opening anything when the path holds a NUL.
// Invalid UTF-8 fails as soon as it has been read.
ReadResult read_source_file(std::string_view path, std::size_t limit = kSourceSizeLimit);

// Reads the already open `fd` to its end; the caller keeps and closes it.
ReadResult read_source_descriptor(int fd, std::size_t limit = kSourceSizeLimit);

// The C library's text for `error_number`, made valid UTF-8, followed by
// " (os error N)".
std::string os_error_text(int error_number);

}  // namespace tessaline::source
