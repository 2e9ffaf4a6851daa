// Finding the next byte of inline content that may start syntax. This is
// the innermost loop of the inline pass, so it has a vector fast path; the
// result never depends on which path runs.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "simd/bytes16.h"
#include "simd/nibble_set.h"

namespace tessaline::markdown {

// The first offset at or after `pos` whose byte is one of
// "\n \r \\ ` * _ [ ] ! < &" (and "~" when `tilde`), or text.size().
std::size_t find_special(std::string_view text, std::size_t pos, bool tilde);

// The bytes find_special stops at, as tables for the byte loops and as
// nibble sets for the vector search: here so that the scan can take the
// search in (find_special_in_vectors).
namespace special_bytes {

constexpr std::array<bool, 256> make_table(std::string_view bytes) {
  std::array<bool, 256> table{};
  for (unsigned char c : bytes) table[c] = true;
  return table;
}

inline constexpr std::array<bool, 256> kSpecial = make_table("\n\r\\`*_[]!<&");
inline constexpr std::array<bool, 256> kSpecialWithTilde = make_table("\n\r\\`*_[]!<&~");

constexpr bool special(unsigned char c) { return kSpecial[c]; }
constexpr bool special_or_tilde(unsigned char c) { return kSpecialWithTilde[c]; }

#if TESSALINE_BYTES16
inline constexpr simd::NibbleSet kNibbles = simd::make_nibble_set(special);
inline constexpr simd::NibbleSet kNibblesWithTilde = simd::make_nibble_set(special_or_tilde);
static_assert(simd::nibble_set_exact(kNibbles, special));
static_assert(simd::nibble_set_exact(kNibblesWithTilde, special_or_tilde));
#endif
#if TESSALINE_BYTES32
inline constexpr simd::WideNibbleSet kWideNibbles = simd::widen(kNibbles);
inline constexpr simd::WideNibbleSet kWideNibblesWithTilde = simd::widen(kNibblesWithTilde);
#endif

// Whether the search may stop at `pos` without a vector search: the end of
// the text, or a special byte there. Syntax often follows syntax ("](",
// "**", "[["): one look at the next byte spares setting up the search.
[[gnu::always_inline]] inline bool stops_at(std::string_view text, std::size_t pos, bool tilde) {
  return pos >= text.size() ||
         (tilde ? kSpecialWithTilde : kSpecial)[static_cast<unsigned char>(text[pos])];
}

}  // namespace special_bytes

#if TESSALINE_BYTES16
// find_special for a text of at least sixteen bytes where kHaveLookup16
// holds, to be inlined into a caller marked TESSALINE_LOOKUP16_TARGET.
[[gnu::always_inline]] TESSALINE_LOOKUP16_TARGET inline std::size_t find_special_in_vectors(
    std::string_view text, std::size_t pos, bool tilde) {
  if (special_bytes::stops_at(text, pos, tilde)) return pos;
  return simd::find_by_set<true>(
      text.data(), pos, text.size(),
      tilde ? special_bytes::kNibblesWithTilde : special_bytes::kNibbles);
}
#endif

#if TESSALINE_BYTES32
// find_special_in_vectors thirty-two bytes at a time, for a caller marked
// TESSALINE_BYTES32_TARGET where kHaveBytes32 holds.
[[gnu::always_inline]] TESSALINE_BYTES32_TARGET inline std::size_t find_special_in_wide_vectors(
    std::string_view text, std::size_t pos, bool tilde) {
  if (special_bytes::stops_at(text, pos, tilde)) return pos;
  return tilde
             ? simd::find_by_set32(text.data(), pos, text.size(), special_bytes::kNibblesWithTilde,
                                   special_bytes::kWideNibblesWithTilde)
             : simd::find_by_set32(text.data(), pos, text.size(), special_bytes::kNibbles,
                                   special_bytes::kWideNibbles);
}
#endif

// find_special(text, 0, tilde), with short texts looked at byte by byte.
std::size_t first_special(std::string_view text, bool tilde);

// The number of bytes equal to `byte` in text[from, to).
std::size_t count_byte(std::string_view text, std::size_t from, std::size_t to, char byte);

// The first offset at or after `pos` holding "`", "\n" or "\r", or
// text.size(): what the search for a code span's closing run stops at.
// Inline: it runs once per code span, over a few bytes.
inline std::size_t find_backtick_or_line_ending(std::string_view text, std::size_t pos) {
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
  // The tail in one vector ending at the end, its bytes already read shifted out.
  if (pos < n && n >= 16) {
    const unsigned bits = stop_bits(n - 16) >> (pos - (n - 16));
    return bits != 0 ? pos + static_cast<std::size_t>(__builtin_ctz(bits)) : n;
  }
#endif
  while (pos < n && s[pos] != '`' && s[pos] != '\n' && s[pos] != '\r') ++pos;
  return pos;
}

}  // namespace tessaline::markdown
