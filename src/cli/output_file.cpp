#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tessaline::cli {
namespace {

// Writes all of `text` to `fd`; false with errno set when a write fails.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t count = ::write(fd, text.data(), text.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// Writes `text` to `fd` and closes it; the errno of the first failure.
std::optional<int> write_and_close(int fd, std::string_view text) {
  std::optional<int> failure;
  if (!write_all(fd, text)) failure = errno;
  // Linux closes the descriptor even when close fails, so it is not retried.
  if (::close(fd) != 0 && !failure && errno != EINTR) failure = errno;
  return failure;
}

// The directory part of `path` with its final slash ("" for none).
std::string_view directory_of(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Opens a new file of a name no other file has next to `path`, with the mode
// an output file gets (0666 less the umask); the descriptor, or -1 with
// errno set. A hidden name keeps the half-written file out of listings.
int open_unique_sibling(const std::string& path, std::string& name) {
  static unsigned counter = 0;
  const std::string prefix =
      std::string(directory_of(path)) + ".tessaline-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    name = prefix + std::to_string(counter++) + ".tmp";
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::optional<int> replace_file(const std::string& path, std::string_view text) {
  std::string temporary;
  int fd = open_unique_sibling(path, temporary);
  if (fd < 0) return errno;
  std::optional<int> failure = write_and_close(fd, text);
  if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0) {
    failure = errno;
  }
  if (failure) ::unlink(temporary.c_str());
  return failure;
}

std::optional<int> write_standard_output(std::string_view text) {
  // Anything stdio still holds goes first, so that the order is kept.
  if (std::fflush(stdout) != 0) return errno;
  return write_and_close(STDOUT_FILENO, text);
}

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace tessaline::cli
