#include "source/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "source/utf8.h"

namespace tessaline::source {
namespace {

// strerror_r comes in two flavours: the GNU one returns the message, the
// POSIX one fills the buffer and returns 0.
[[maybe_unused]] const char* strerror_result(const char* message, const char*) { return message; }
[[maybe_unused]] const char* strerror_result(int result, const char* buffer) {
  return result == 0 ? buffer : nullptr;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { ::close(fd_); }
  int get() const { return fd_; }

 private:
  int fd_;
};

ReadError os_error(int error_number) { return ReadError{os_error_text(error_number)}; }

ReadError out_of_memory() { return ReadError{"out of memory"}; }

ReadError invalid_utf8() { return ReadError{"stream did not contain valid UTF-8"}; }

ReadError too_large(std::size_t limit) {
  return ReadError{"file too large (limit " + std::to_string(limit) + " bytes)"};
}

// Reads once into `buffer`, retrying when a signal interrupts the read.
// Returns the byte count, 0 at the end of the file, or -1 with errno set.
ssize_t read_some(int fd, char* buffer, std::size_t size) {
  ssize_t count;
  do {
    count = ::read(fd, buffer, size);
  } while (count < 0 && errno == EINTR);
  return count;
}

}  // namespace

bool SourceText::set_capacity(std::size_t capacity) {
  capacity = std::max(capacity, size_);
  if (capacity == capacity_) return true;
  // realloc(p, 0) may free p; keep a one-byte block instead.
  void* grown = std::realloc(data_.get(), capacity == 0 ? 1 : capacity);
  if (grown == nullptr) return false;
  data_.release();
  data_.reset(static_cast<char*>(grown));
  capacity_ = capacity;
  return true;
}

std::string os_error_text(int error_number) {
  char buffer[128];
  buffer[0] = '\0';
  const char* message = strerror_result(strerror_r(error_number, buffer, sizeof buffer), buffer);
  std::string text = message != nullptr ? replace_invalid_utf8(message)
                                        : "Unknown error " + std::to_string(error_number);
  text += " (os error ";
  text += std::to_string(error_number);
  text += ')';
  return text;
}

ReadResult read_source_descriptor(int fd, std::size_t limit) {
  // The size is only a hint: files under /proc report 0, others grow while
  // they are read. A regular file is read without regrowing the buffer.
  std::size_t hint = 0;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    hint = static_cast<std::size_t>(info.st_size);
    if (hint > limit) return too_large(limit);
  }
  SourceText text;
  if (!text.set_capacity(hint)) return out_of_memory();

  // The bytes are judged as they arrive, so that an endless stream of
  // invalid bytes (/dev/urandom) fails at once; a sequence cut by the end of
  // one read is judged when the rest of it has come.
  std::size_t judged = 0;
  auto judge_new_bytes = [&] {
    const Utf8Prefix prefix = check_utf8_prefix(text.view().substr(judged));
    judged += prefix.complete;
    return !prefix.invalid;
  };
  for (;;) {
    if (text.spare_size() > 0) {
      ssize_t count = read_some(fd, text.spare(), text.spare_size());
      if (count < 0) return os_error(errno);
      if (count == 0) break;
      text.grow_size(static_cast<std::size_t>(count));
      if (!judge_new_bytes()) return invalid_utf8();
      continue;
    }
    // The buffer is full. Most often the file has ended just here, so look
    // ahead with a small buffer before growing the big one.
    char probe[4096];
    ssize_t count = read_some(fd, probe, sizeof probe);
    if (count < 0) return os_error(errno);
    if (count == 0) break;
    std::size_t needed = text.size() + static_cast<std::size_t>(count);
    // An endless or growing input stops here, holding at most `limit` bytes.
    if (needed > limit) return too_large(limit);
    std::size_t grown = std::min(
        std::max({needed, text.capacity() + text.capacity() / 2, std::size_t{16384}}), limit);
    if (!text.set_capacity(grown)) return out_of_memory();
    std::memcpy(text.spare(), probe, static_cast<std::size_t>(count));
    text.grow_size(static_cast<std::size_t>(count));
    if (!judge_new_bytes()) return invalid_utf8();
  }

  // Whatever is left unjudged is a sequence cut by the end of the file.
  if (judged != text.size()) return invalid_utf8();
  return text;
}

ReadResult read_source_file(std::string_view path, std::size_t limit) {
  if (path.find('\0') != std::string_view::npos) {
    return ReadError{"file name contained an unexpected NUL byte"};
  }
  std::string c_path(path);
  int fd;
  do {
    fd = ::open(c_path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return os_error(errno);
  FileDescriptor file(fd);
  return read_source_descriptor(file.get(), limit);
}

}  // namespace tessaline::source
