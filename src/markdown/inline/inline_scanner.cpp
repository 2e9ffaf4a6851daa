#include "markdown/inline/inline_scanner.h"

#include <array>
#include <cstdint>

#include "simd/bytes16.h"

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

#if TESSALINE_BYTES16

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

// Bit i of the result is set when s[i] is special.
TESSALINE_LOOKUP16_TARGET inline unsigned special_bits(const char* s, simd::Bytes16 low,
                                                       simd::Bytes16 high) {
  using namespace simd;
  const Bytes16 v = load16(s);
  const Bytes16 lo = lookup16(low, v & splat16(0x0F));
  const Bytes16 hi = lookup16(high, high_nibbles(v));
  return ~lane_bits((lo & hi) == zero16()) & 0xFFFFu;
}

TESSALINE_LOOKUP16_TARGET std::size_t find_special_vectors(std::string_view text, std::size_t pos,
                                                           const NibbleTables& tables) {
  const std::size_t n = text.size();
  const char* s = text.data();
  const simd::Bytes16 low = simd::load16(tables.low.data());
  const simd::Bytes16 high = simd::load16(tables.high.data());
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

// Read once. x86 machines without SSSE3 (none this add-on meets in
// practice) take the table loop all the way.
const bool kHaveLookup16 = simd::lookup16_supported();

#endif

}  // namespace

std::size_t find_special(std::string_view text, std::size_t pos, bool tilde) {
  const std::array<bool, 256>& table = tilde ? kSpecialWithTilde : kSpecial;
  // Syntax often follows syntax ("](", "**", "[["): one look at the next
  // byte spares setting up the vector search for it.
  if (pos < text.size() && table[static_cast<unsigned char>(text[pos])]) return pos;
#if TESSALINE_BYTES16
  if (kHaveLookup16) {
    pos = find_special_vectors(text, pos, tilde ? kNibblesWithTilde : kNibbles);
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
#if TESSALINE_BYTES16
  // Each lane counts its hits (a match compares as -1) for at most 255
  // vectors; then the lanes are summed.
  const simd::Bytes16 wanted = simd::splat16(byte);
  while (from + 16 <= to) {
    simd::Bytes16 lanes = simd::zero16();
    for (int i = 0; i < 255 && from + 16 <= to; ++i, from += 16) {
      lanes = lanes - (simd::load16(s + from) == wanted);
    }
    count += simd::sum_lanes(lanes);
  }
#endif
  for (; from < to; ++from) count += s[from] == byte ? 1 : 0;
  return count;
}

std::size_t find_backtick_or_line_ending(std::string_view text, std::size_t pos) {
  const std::size_t n = text.size();
  const char* s = text.data();
#if TESSALINE_BYTES16
  const simd::Bytes16 bt = simd::splat16('`');
  const simd::Bytes16 lf = simd::splat16('\n');
  const simd::Bytes16 cr = simd::splat16('\r');
  auto stop_bits = [&](std::size_t at) {
    const simd::Bytes16 v = simd::load16(s + at);
    return simd::lane_bits((v == bt) | ((v == lf) | (v == cr)));
  };
  while (pos + 16 <= n) {
    const unsigned bits = stop_bits(pos);
    if (bits != 0) return pos + static_cast<std::size_t>(__builtin_ctz(bits));
    pos += 16;
  }
  // As in find_special_vectors: the tail in one vector ending at the end.
  if (pos < n && n >= 16) {
    const unsigned bits = stop_bits(n - 16) >> (pos - (n - 16));
    return bits != 0 ? pos + static_cast<std::size_t>(__builtin_ctz(bits)) : n;
  }
#endif
  while (pos < n && s[pos] != '`' && s[pos] != '\n' && s[pos] != '\r') ++pos;
  return pos;
}

}  // namespace tessaline::markdown
