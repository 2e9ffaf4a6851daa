#include "source/utf16_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "simd/bytes32.h"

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

namespace {

#if defined(__SSE2__)
// A bit for each of the 16 bytes at `p` that the loop below cannot widen
// as it is: a byte of a longer sequence, and with `kEscaped` a backslash,
// backtick, dollar sign or carriage return.
template <bool kEscaped>
unsigned bytes_to_stop_at(__m128i bytes) {
  unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(bytes));
  if constexpr (kEscaped) {
    const __m128i specials = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')),
                                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('`'))),
                                          _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('$')),
                                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
    bits |= static_cast<unsigned>(_mm_movemask_epi8(specials));
  }
  return bits;
}
#endif

// Writes the units of an ASCII byte that is special in a template literal:
// the escape and the byte, or "\r" for a carriage return. A dollar sign
// only takes a backslash before a brace. Returns the new end of the output.
char16_t* write_template_special(unsigned char byte, const unsigned char* next,
                                 const unsigned char* end, char16_t* to) {
  if (byte == '$' && (next == end || *next != '{')) {
    *to++ = u'$';
    return to;
  }
  *to++ = u'\\';
  *to++ = byte == '\r' ? u'r' : static_cast<char16_t>(byte);
  return to;
}

template <bool kEscaped>
std::optional<std::size_t> transcode(std::string_view utf8, char16_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* end = p + utf8.size();
  char16_t* to = out;
  while (p < end) {
#if defined(__SSE2__)
    // Sixteen bytes widen to sixteen units by interleaving with zeros; of a
    // block with a byte to stop at only the bytes before it are kept. The
    // stores stay inside `out`: no more units have been written than bytes
    // read (and escapes added), and sixteen bytes are left to read.
    while (end - p >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
      if (const unsigned stops = bytes_to_stop_at<kEscaped>(bytes)) {
        const int plain = std::countr_zero(stops);
        p += plain;
        to += plain;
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
      ++p;
      if (kEscaped && (lead == '\\' || lead == '`' || lead == '$' || lead == '\r')) {
        to = write_template_special(lead, p, end, to);
      } else {
        *to++ = lead;
      }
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

}  // namespace

std::optional<std::size_t> utf8_to_utf16(std::string_view utf8, char16_t* out) {
  return transcode<false>(utf8, out);
}

namespace {

// Stores `unit` in the two bytes before `to` and returns their start.
char* put_unit_before(char* to, char16_t unit) {
  to -= sizeof unit;
  std::memcpy(to, &unit, sizeof unit);
  return to;
}

}  // namespace

bool utf8_to_utf16_in_place(char* data, std::size_t size, std::size_t plain, std::size_t units) {
  // [begin, p) is still to be read; the units written so far start at `to`.
  // Every write is checked to start at or after `p`, so that no byte is
  // overwritten before it has been read, whatever the bytes are.
  char* to = data + 2 * units;
  const char* const begin = data + plain;
  const char* p = data + size;
  // Whether the byte after the one being read is a brace, which that byte's
  // units may already have overwritten.
  bool brace_follows = false;
  while (p > begin) {
#if defined(__SSE2__)
    // Sixteen bytes widen to sixteen units; of a block with a byte to stop
    // at, only the bytes after the last one are kept. The store is 32 bytes
    // at or after `p`, so it overwrites nothing still to be read.
    while (p - begin >= 16 && to - p >= 32) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 16));
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to - 32), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to - 16), _mm_unpackhi_epi8(bytes, zero));
      if (const unsigned stops = bytes_to_stop_at<true>(bytes)) {
        const int kept = std::countl_zero(stops << 16);
        if (kept > 0) brace_follows = p[-kept] == '{';
        p -= kept;
        to -= 2 * kept;
        break;
      }
      brace_follows = p[-16] == '{';
      p -= 16;
      to -= 32;
    }
    if (p == begin) break;
#endif
    const auto last = static_cast<unsigned char>(p[-1]);
    if (last < 0x80) {
      --p;
      const bool special =
          last == '\\' || last == '`' || last == '\r' || (last == '$' && brace_follows);
      if (to - p < (special ? 4 : 2)) return false;
      to = put_unit_before(to, last == '\r' ? u'r' : static_cast<char16_t>(last));
      if (special) to = put_unit_before(to, u'\\');
      brace_follows = last == '{';
      continue;
    }
    // The lead byte of the sequence that ends at `p`.
    const char* q = p - 1;
    while (p - q < 4 && q > begin && is_continuation(static_cast<unsigned char>(*q))) --q;
    char16_t decoded[2];
    const auto* bytes = reinterpret_cast<const unsigned char*>(q);
    const std::optional<std::size_t> count =
        transcode<false>(std::string_view(q, static_cast<std::size_t>(p - q)), decoded);
    if (!count || *count == 0 || bytes[0] < 0x80) return false;
    if (to - q < static_cast<std::ptrdiff_t>(2 * *count)) return false;
    for (std::size_t k = *count; k > 0; --k) to = put_unit_before(to, decoded[k - 1]);
    p = q;
    brace_follows = false;
  }
  // The plain start, one byte at a time: each unit lands at twice the
  // byte's offset, never before it.
  while (p > data) {
    --p;
    if (to - p < 2) return false;
    to = put_unit_before(to, static_cast<unsigned char>(*p));
  }
  return to == data;
}

std::optional<std::size_t> utf8_to_utf16_template_escaped(std::string_view utf8, char16_t* out) {
  return transcode<true>(utf8, out);
}

namespace {

// One unit that is not ASCII, or the pair it starts, written as UTF-8 at
// `to`; returns the end of what was written and moves `p` past the units.
unsigned char* put_non_ascii(const char16_t*& p, const char16_t* end, unsigned char* to) {
  std::uint32_t code = *p++;
  if (code < 0x800) {
    *to++ = static_cast<unsigned char>(0xC0 | code >> 6);
    *to++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return to;
  }
  if (code >= 0xD800 && code <= 0xDFFF) {
    if (code <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (*p++ - 0xDC00);
      *to++ = static_cast<unsigned char>(0xF0 | code >> 18);
      *to++ = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
      *to++ = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
      *to++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
      return to;
    }
    code = 0xFFFD;
  }
  *to++ = static_cast<unsigned char>(0xE0 | code >> 12);
  *to++ = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
  *to++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
  return to;
}

// The units from `p` up to `stop` as UTF-8 at `to`, which has room for
// the UTF-8 form of the units up to `end`; returns the end of what was written and moves `p`
// to `stop`, or one past it when the last unit before it starts a pair
// (`end` is where the units end). An ASCII run narrows eight units at a
// time: a block that is not all ASCII is still stored whole (its units
// make at least as many bytes), and the bytes past its ASCII start are
// written over after.
unsigned char* narrow_until(const char16_t*& p, const char16_t* stop, const char16_t* end,
                            unsigned char* to) {
  while (p < stop) {
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(-128);
    while (stop - p >= 8) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(block, block));
      // Two mask bits a unit; the ASCII start is the run of set pairs.
      const auto ascii = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, high), _mm_setzero_si128())));
      const unsigned plain = static_cast<unsigned>(std::countr_one(ascii)) / 2;
      p += plain;
      to += plain;
      if (plain != 8) break;
    }
    if (p >= stop) break;
#endif
    if (*p < 0x80) {
      *to++ = static_cast<unsigned char>(*p++);
    } else {
      to = put_non_ascii(p, end, to);
    }
  }
  return to;
}

#if defined(__SSE2__)
// Whether the eight units at `p` are all below 0x80.
bool is_ascii_block(const char16_t* p) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_and_si128(block, _mm_set1_epi16(-128));
  return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF;
}
#endif

// The number of bytes append_utf16_as_utf8 writes for `units`.
std::size_t utf8_length(std::u16string_view units) {
  std::size_t length = units.size();
  const char16_t* p = units.data();
  const char16_t* const end = p + units.size();
  while (p < end) {
#if defined(__SSE2__)
    // Blocks of eight units below 0x80 add nothing to the count.
    while (end - p >= 8 && is_ascii_block(p)) p += 8;
    if (p == end) break;
#endif
    const char16_t unit = *p++;
    if (unit < 0x80) continue;
    if (unit < 0x800) {
      length += 1;
    } else if (unit >= 0xD800 && unit <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
      length += 2;  // four bytes for the two units of a pair
      ++p;
    } else {
      length += 2;
    }
  }
  return length;
}

#if TESSALINE_BYTES32
// Thirty-two units a step while they are ASCII; a block that is not goes
// the narrower way.
TESSALINE_BYTES32_TARGET unsigned char* narrow_wide(const char16_t* p, const char16_t* end,
                                                    unsigned char* to) {
  const __m256i high = _mm256_set1_epi16(-128);
  while (end - p >= 32) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
    if (!_mm256_testz_si256(_mm256_or_si256(first, second), high)) {
      to = narrow_until(p, p + 32, end, to);
      continue;
    }
    // packus interleaves the 128-bit halves; the permute puts them in order.
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), bytes);
    p += 32;
    to += 32;
  }
  return narrow_until(p, end, end, to);
}
#endif

}  // namespace

void append_utf16_as_utf8(std::u16string_view units, ByteBuffer& out) {
  // Three bytes a unit at most (a pair of units makes four). Room for that
  // is reserved as it is unless it is as large as the C library maps afresh
  // on every call: a long text is measured first, so that its room is not
  // new pages each time.
  constexpr std::size_t kMeasuredFrom = (std::size_t{32} << 20) / 3;
  const std::size_t start = out.size();
  out.reserve(start + (units.size() < kMeasuredFrom ? 3 * units.size() : utf8_length(units)));
  if (units.empty()) return;
  auto* to = reinterpret_cast<unsigned char*>(out.data() + start);
  const char16_t* p = units.data();
  const char16_t* const end = p + units.size();
#if TESSALINE_BYTES32
  if (simd::kHaveBytes32) {
    to = narrow_wide(p, end, to);
  } else {
    to = narrow_until(p, end, end, to);
  }
#else
  to = narrow_until(p, end, end, to);
#endif
  out.set_size(static_cast<std::size_t>(reinterpret_cast<char*>(to) - out.data()));
}

}  // namespace tessaline::source
