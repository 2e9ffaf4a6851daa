#include "source/nul_bytes.h"

#include <algorithm>
#include <cstring>

namespace tessaline::source {

std::size_t count_nul_bytes(std::string_view text) {
  // Most sources hold none: one memchr() says so.
  const char* first = static_cast<const char*>(std::memchr(text.data(), 0, text.size()));
  if (first == nullptr) return 0;
  return static_cast<std::size_t>(std::count(first, text.data() + text.size(), '\0'));
}

}  // namespace tessaline::source
