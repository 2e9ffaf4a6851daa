#include "markdown/inline/inline_scanner.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#define TESSALINE_HAVE_X86_VECTORS 1
#endif

namespace tessaline::markdown {

namespace {

constexpr std::string_view kSpecialBytes = "\n\r\\`*_[]!<&";

constexpr std::array<bool, 256> make_table(std::string_view bytes) {
  std::array<bool, 256> table{};
  for (unsigned char c : bytes) table[c] = true;
  return table;
}

constexpr std::array<bool, 256> kSpecial = make_table(kSpecialBytes);
constexpr std::array<bool, 256> kSpecialWithTilde = make_table("\n\r\\`*_[]!<&~");

std::size_t find_in_table(std::string_view text, std::size_t pos,
                          const std::array<bool, 256>& table) {
  const std::size_t n = text.size();
  while (pos < n && !table[static_cast<unsigned char>(text[pos])]) ++pos;
  return pos;
}

#if defined(TESSALINE_HAVE_X86_VECTORS)

// A byte b is special when kLow[b & 15] & kHigh[b >> 4] is not zero: each
// high nibble that holds special bytes gets a bit, and the low-nibble table
// marks, per low nibble, the high nibbles whose byte with that low nibble
// is special. The tables are derived from the byte list at compile time.
struct NibbleTables {
  std::array<std::uint8_t, 16> low{};
  std::array<std::uint8_t, 16> high{};
};

constexpr NibbleTables make_nibble_tables(std::string_view bytes) {
  NibbleTables t;
  int next_bit = 0;
  for (unsigned char c : bytes) {
    const int hi = c >> 4;
    if (t.high[hi] == 0) t.high[hi] = static_cast<std::uint8_t>(1u << next_bit++);
  }
  for (unsigned char c : bytes) {
    t.low[c & 15] = static_cast<std::uint8_t>(t.low[c & 15] | t.high[c >> 4]);
  }
  return t;
}

// Exactness: a byte passes the nibble test only if it is in the list. That
// holds when no two listed high nibbles share a bit (at most eight of them)
// and every (high, low) pair that both tables allow is listed.
constexpr bool nibble_tables_exact(std::string_view bytes, const NibbleTables& t) {
  for (int b = 0; b < 256; ++b) {
    const bool listed = bytes.find(static_cast<char>(b)) != std::string_view::npos;
    const bool passes = (t.low[b & 15] & t.high[b >> 4]) != 0;
    if (listed != passes) return false;
  }
  return true;
}

constexpr NibbleTables kNibbles = make_nibble_tables(kSpecialBytes);
constexpr NibbleTables kNibblesWithTilde = make_nibble_tables("\n\r\\`*_[]!<&~");
static_assert(nibble_tables_exact(kSpecialBytes, kNibbles));
static_assert(nibble_tables_exact("\n\r\\`*_[]!<&~", kNibblesWithTilde));

// Bit i of the result is set when s[at + i] is special.
__attribute__((target("ssse3"))) inline unsigned special_bits(const char* s, __m128i low,
                                                              __m128i high) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i lo = _mm_shuffle_epi8(low, _mm_and_si128(v, nibble));
  const __m128i hi = _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
  const __m128i hit = _mm_and_si128(lo, hi);
  return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(hit, _mm_setzero_si128()))) &
         0xFFFFu;
}

__attribute__((target("ssse3"))) std::size_t find_special_ssse3(std::string_view text,
                                                                std::size_t pos,
                                                                const NibbleTables& tables) {
  const std::size_t n = text.size();
  const char* s = text.data();
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.low.data()));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.high.data()));
  while (pos + 16 <= n) {
    const unsigned bits = special_bits(s + pos, low, high);
    if (bits != 0) return pos + static_cast<std::size_t>(__builtin_ctz(bits));
    pos += 16;
  }
  // The last few bytes: one more vector that ends at the end of the text,
  // with the bytes already searched shifted out.
  if (pos < n && n >= 16) {
    const unsigned bits = special_bits(s + n - 16, low, high) >> (pos - (n - 16));
    return bits != 0 ? pos + static_cast<std::size_t>(__builtin_ctz(bits)) : n;
  }
  return pos;
}

// Read once. Machines without SSSE3 (none this add-on meets in practice)
// take the table loop all the way.
const bool kHaveSsse3 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();

#endif

}  // namespace

std::size_t find_special(std::string_view text, std::size_t pos, bool tilde) {
  const std::array<bool, 256>& table = tilde ? kSpecialWithTilde : kSpecial;
  // Syntax often follows syntax ("](", "**", "[["): one look at the next
  // byte spares setting up the vector search for it.
  if (pos < text.size() && table[static_cast<unsigned char>(text[pos])]) return pos;
#if defined(TESSALINE_HAVE_X86_VECTORS)
  if (kHaveSsse3) {
    pos = find_special_ssse3(text, pos, tilde ? kNibblesWithTilde : kNibbles);
  }
#endif
  return find_in_table(text, pos, table);
}

bool holds_special(std::string_view text, bool tilde) {
  // Short texts (many blocks hold a word or two) are looked at byte by byte,
  // without setting up the vector search.
  if (text.size() < 16) {
    const std::array<bool, 256>& table = tilde ? kSpecialWithTilde : kSpecial;
    for (const char c : text) {
      if (table[static_cast<unsigned char>(c)]) return true;
    }
    return false;
  }
  return find_special(text, 0, tilde) < text.size();
}

std::size_t count_byte(std::string_view text, std::size_t from, std::size_t to, char byte) {
  const char* s = text.data();
  std::size_t count = 0;
#if defined(TESSALINE_HAVE_X86_VECTORS)
  // Each lane counts its hits (a match compares as -1) for at most 255
  // vectors; then the lanes are summed.
  const __m128i wanted = _mm_set1_epi8(byte);
  while (from + 16 <= to) {
    __m128i lanes = _mm_setzero_si128();
    for (int i = 0; i < 255 && from + 16 <= to; ++i, from += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, wanted));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; from < to; ++from) count += s[from] == byte ? 1 : 0;
  return count;
}

std::size_t find_backtick_or_line_ending(std::string_view text, std::size_t pos) {
  const std::size_t n = text.size();
  const char* s = text.data();
#if defined(TESSALINE_HAVE_X86_VECTORS)
  const __m128i bt = _mm_set1_epi8('`');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  auto stop_bits = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    const __m128i m = _mm_or_si128(_mm_cmpeq_epi8(v, bt),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    return static_cast<unsigned>(_mm_movemask_epi8(m));
  };
  while (pos + 16 <= n) {
    const unsigned bits = stop_bits(pos);
    if (bits != 0) return pos + static_cast<std::size_t>(__builtin_ctz(bits));
    pos += 16;
  }
  // As in find_special_ssse3: the tail in one vector ending at the end.
  if (pos < n && n >= 16) {
    const unsigned bits = stop_bits(n - 16) >> (pos - (n - 16));
    return bits != 0 ? pos + static_cast<std::size_t>(__builtin_ctz(bits)) : n;
  }
#endif
  while (pos < n && s[pos] != '`' && s[pos] != '\n' && s[pos] != '\r') ++pos;
  return pos;
}

}  // namespace tessaline::markdown
