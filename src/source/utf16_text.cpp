#include "source/utf16_text.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaline::source {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool is_ascii(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
#if defined(__SSE2__)
  // Four vectors folded into one sign test: the whole result is scanned, so
  // the loop is kept to a load and an or per 16 bytes.
  while (end - p >= 64) {
    const auto* v = reinterpret_cast<const __m128i*>(p);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                                     _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
    if (_mm_movemask_epi8(any) != 0) return false;
    p += 64;
  }
#endif
  unsigned char high = 0;
  for (; p < end; ++p) high |= *p;
  return high < 0x80;
}

std::optional<std::size_t> utf8_to_utf16(std::string_view utf8, char16_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* end = p + utf8.size();
  char16_t* to = out;
  while (p < end) {
#if defined(__SSE2__)
    // Sixteen bytes widen to sixteen units by interleaving with zeros; of a
    // block that is not all ASCII only the ASCII bytes before the first
    // other one are kept. The stores stay inside `out`: no more units have
    // been written than bytes read, and sixteen bytes are left to read.
    while (end - p >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
      if (const unsigned others = static_cast<unsigned>(_mm_movemask_epi8(bytes))) {
        const int ascii = std::countr_zero(others);
        p += ascii;
        to += ascii;
        break;
      }
      p += 16;
      to += 16;
    }
    if (p == end) break;
#endif
    // One sequence at a time until the next block of plain ASCII.
    const unsigned char lead = *p;
    if (lead < 0x80) {
      *to++ = lead;
      ++p;
      continue;
    }
    const std::size_t left = static_cast<std::size_t>(end - p);
    if (lead >= 0xC2 && lead <= 0xDF) {
      if (left < 2 || !is_continuation(p[1])) return std::nullopt;
      *to++ = static_cast<char16_t>((lead & 0x1F) << 6 | (p[1] & 0x3F));
      p += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (left < 3 || !is_continuation(p[1]) || !is_continuation(p[2])) return std::nullopt;
      const std::uint32_t code = (lead & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
      // Overlong forms and surrogates.
      if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
      *to++ = static_cast<char16_t>(code);
      p += 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      if (left < 4 || !is_continuation(p[1]) || !is_continuation(p[2]) || !is_continuation(p[3])) {
        return std::nullopt;
      }
      const std::uint32_t code =
          (lead & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
      if (code < 0x10000 || code > 0x10FFFF) return std::nullopt;
      *to++ = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      p += 4;
    } else {
      return std::nullopt;  // a stray continuation byte, C0, C1 or F5 to FF
    }
  }
  return static_cast<std::size_t>(to - out);
}

}  // namespace tessaline::source
