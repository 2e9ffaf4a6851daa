#include "markdown/common/page_release.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tessaline::markdown {

const char* release_whole_pages(const char* begin, const char* end) {
#if defined(__linux__)
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
  if (last <= first) return begin;
  // MADV_DONTNEED frees the pages at once (MADV_FREE would leave them
  // resident until memory runs short); a failure leaves them as they were.
  if (madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) return begin;
  return begin + (last - reinterpret_cast<std::uintptr_t>(begin));
#else
  (void)end;
  return begin;
#endif
}

}  // namespace tessaline::markdown
