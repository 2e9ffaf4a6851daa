// Writing the outputs of the command line: a file in the output directory
// is replaced whole or not at all, and standard output is checked to the end.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace tessaline::cli {

// Replaces the file at `path` with `text`: the text goes to a new file of a
// unique name in the same directory, which is renamed over `path` once it is
// complete. On failure the new file is removed and whatever was at `path`
// stays as it was. Returns the errno of the failure, or nothing.
std::optional<int> replace_file(const std::string& path, std::string_view text);

// Writes all of `text` to standard output and closes it, so that errors the
// system reports only at close are seen too. Returns the errno of a failure,
// or nothing.
std::optional<int> write_standard_output(std::string_view text);

// Device and inode of the file at `path` (following symbolic links), or
// nothing when it cannot be examined.
struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity_of(const std::string& path);

}  // namespace tessaline::cli
