#include "source/nul_bytes.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaline::source {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Moves the bytes of [begin, *src) to end at *dst, from the back, writing
// U+FFFD for each NUL, until the two meet (no NUL is left in front).
void expand_from_back(const char* begin, const char** src, char** dst) {
  while (*src != begin && *src != *dst) {
    const char c = *--*src;
    if (c == '\0') {
      *dst -= kReplacement.size();
      std::memcpy(*dst, kReplacement.data(), kReplacement.size());
    } else {
      *--*dst = c;
    }
  }
}

}  // namespace

bool replace_nul_bytes(SourceText& text) {
  const std::string_view view = text.view();
  const char* first = static_cast<const char*>(std::memchr(view.data(), 0, view.size()));
  if (first == nullptr) return true;
  const std::size_t count =
      static_cast<std::size_t>(std::count(first, view.data() + view.size(), '\0'));

  const std::size_t old_size = text.size();
  const std::size_t added = count * (kReplacement.size() - 1);
  if (!text.set_capacity(old_size + added)) return false;
  char* data = text.data();
  const char* src = data + old_size;
  char* dst = data + old_size + added;
#if defined(__SSE2__)
  // 16 bytes at a time where they hold no NUL; byte by byte where they do.
  // Each block is loaded whole before it is stored, so the overlap of the
  // two ranges does no harm.
  const __m128i zero = _mm_setzero_si128();
  while (src != dst && src - data >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src - 16));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)) == 0) {
      src -= 16;
      dst -= 16;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), block);
    } else {
      const char* stop = src - 16;
      expand_from_back(stop, &src, &dst);
    }
  }
#endif
  expand_from_back(data, &src, &dst);
  text.grow_size(added);
  return true;
}

}  // namespace tessaline::source
