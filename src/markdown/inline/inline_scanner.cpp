#include "markdown/inline/inline_scanner.h"

#include <array>
#include <cstdint>

#include "simd/bytes16.h"
#include "simd/nibble_set.h"

namespace tessaline::markdown {

namespace {

using special_bytes::kSpecial;
using special_bytes::kSpecialWithTilde;

std::size_t find_in_table(std::string_view text, std::size_t pos,
                          const std::array<bool, 256>& table) {
  const std::size_t n = text.size();
  while (pos < n && !table[static_cast<unsigned char>(text[pos])]) ++pos;
  return pos;
}

#if TESSALINE_BYTES16
using special_bytes::kNibbles;
using special_bytes::kNibblesWithTilde;
#endif

}  // namespace

std::size_t find_special(std::string_view text, std::size_t pos, bool tilde) {
  if (special_bytes::stops_at(text, pos, tilde)) return pos;
  const std::array<bool, 256>& table = tilde ? kSpecialWithTilde : kSpecial;
#if TESSALINE_BYTES16
  // From sixteen bytes on the vector search is exact to the end.
  if (simd::kHaveLookup16 && text.size() >= 16) {
    return simd::find_by_set<true>(text.data(), pos, text.size(),
                                   tilde ? kNibblesWithTilde : kNibbles);
  }
#endif
  return find_in_table(text, pos, table);
}

#if TESSALINE_BYTES16
namespace {

// The search of every block, once: with the vector search inlined.
TESSALINE_LOOKUP16_TARGET std::size_t first_special_in_vectors(std::string_view text, bool tilde) {
  return find_special_in_vectors(text, 0, tilde);
}

}  // namespace
#endif

#if TESSALINE_BYTES32
namespace {

TESSALINE_BYTES32_TARGET std::size_t first_special_in_wide_vectors(std::string_view text,
                                                                   bool tilde) {
  return find_special_in_wide_vectors(text, 0, tilde);
}

}  // namespace
#endif

std::size_t first_special(std::string_view text, bool tilde) {
  // Short texts (many blocks hold a word or two) are looked at byte by byte,
  // without setting up the vector search.
  if (text.size() < 16) {
    const std::array<bool, 256>& table = tilde ? kSpecialWithTilde : kSpecial;
    return find_in_table(text, 0, table);
  }
#if TESSALINE_BYTES32
  if (simd::kHaveBytes32) return first_special_in_wide_vectors(text, tilde);
#endif
#if TESSALINE_BYTES16
  if (simd::kHaveLookup16) return first_special_in_vectors(text, tilde);
#endif
  return find_special(text, 0, tilde);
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

}  // namespace tessaline::markdown
