// A set of bytes tested sixteen at a time with two table lookups, for the
// scans that stop at any of a dozen or more bytes, where comparing with
// each one would cost more than the lookups.
//
// A byte b is in the set when low[b & 15] & high[b >> 4] is not zero: each
// high nibble that holds members gets a bit, and the low-nibble table
// marks, per low nibble, the high nibbles whose byte with that low nibble
// is a member. That is exact when the members lie in at most eight high
// nibbles; make_nibble_set's callers check it with nibble_set_exact at
// compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "simd/bytes16.h"
#include "simd/bytes32.h"

namespace tessaline::simd {

struct NibbleSet {
  std::array<std::uint8_t, 16> low{};
  std::array<std::uint8_t, 16> high{};
};

// The set of the bytes b for which member(b) holds.
template <typename Member>
constexpr NibbleSet make_nibble_set(Member member) {
  NibbleSet set;
  int next_bit = 0;
  for (int b = 0; b < 256; ++b) {
    if (member(static_cast<unsigned char>(b)) && set.high[b >> 4] == 0 && next_bit < 8) {
      set.high[b >> 4] = static_cast<std::uint8_t>(1u << next_bit++);
    }
  }
  for (int b = 0; b < 256; ++b) {
    if (member(static_cast<unsigned char>(b))) {
      set.low[b & 15] = static_cast<std::uint8_t>(set.low[b & 15] | set.high[b >> 4]);
    }
  }
  return set;
}

template <typename Member>
constexpr bool nibble_set_exact(const NibbleSet& set, Member member) {
  for (int b = 0; b < 256; ++b) {
    const bool passes = (set.low[b & 15] & set.high[b >> 4]) != 0;
    if (passes != member(static_cast<unsigned char>(b))) return false;
  }
  return true;
}

#if TESSALINE_BYTES16

// Whether lookup16 may run here. Read once, at load.
inline const bool kHaveLookup16 = lookup16_supported();

// The set's two tables, loaded for a scan.
struct NibbleTables16 {
  Bytes16 low;
  Bytes16 high;
};

inline NibbleTables16 load_tables(const NibbleSet& set) {
  return {load16(set.low.data()), load16(set.high.data())};
}

// Bit i of the result is set when s[i] is in the set.
TESSALINE_LOOKUP16_TARGET inline unsigned member_bits(const char* s, NibbleTables16 tables) {
  const Bytes16 v = load16(s);
  const Bytes16 lo = lookup16(tables.low, v & splat16(0x0F));
  const Bytes16 hi = lookup16(tables.high, high_nibbles(v));
  return ~lane_bits((lo & hi) == zero16()) & 0xFFFFu;
}

// member_bits for the set (`members` true) or its complement (false).
template <bool members>
TESSALINE_LOOKUP16_TARGET inline unsigned hit_bits(const char* s, NibbleTables16 tables) {
  const unsigned bits = member_bits(s, tables);
  return members ? bits : ~bits & 0xFFFFu;
}

// The first offset in [pos, n) of s whose byte is in the set (`members`
// true) or not in it (false), or n. Texts shorter than sixteen bytes are
// left to the caller's byte loop: then it returns pos. Only where
// kHaveLookup16 holds.
template <bool members>
TESSALINE_LOOKUP16_TARGET inline std::size_t find_by_set(const char* s, std::size_t pos,
                                                         std::size_t n, const NibbleSet& set) {
  if (n < 16) return pos;
  const NibbleTables16 tables = load_tables(set);
  while (pos + 16 <= n) {
    const unsigned bits = hit_bits<members>(s + pos, tables);
    if (bits != 0) return pos + static_cast<std::size_t>(__builtin_ctz(bits));
    pos += 16;
  }
  // The last few bytes: one more vector that ends at the end of the text,
  // with the bytes already searched shifted out.
  if (pos < n) {
    const unsigned bits = hit_bits<members>(s + n - 16, tables) >> (pos - (n - 16));
    return bits != 0 ? pos + static_cast<std::size_t>(__builtin_ctz(bits)) : n;
  }
  return pos;
}

#endif

#if TESSALINE_BYTES32

// A set's two tables, each in both halves of a 32-byte vector, made at
// compile time: a search loads them as they are, where broadcasting the
// sixteen-byte tables would cost a few instructions at every search.
struct WideNibbleSet {
  alignas(32) std::array<std::uint8_t, 32> low{};
  alignas(32) std::array<std::uint8_t, 32> high{};
  alignas(32) std::array<std::uint8_t, 32> nibble_mask{};  // 0x0F in every lane
};

constexpr WideNibbleSet widen(const NibbleSet& set) {
  WideNibbleSet wide;
  for (std::size_t i = 0; i < 32; ++i) {
    wide.low[i] = set.low[i % 16];
    wide.high[i] = set.high[i % 16];
    wide.nibble_mask[i] = 0x0F;
  }
  return wide;
}

// member_bits for 32 bytes.
TESSALINE_BYTES32_TARGET inline unsigned member_bits32(const char* s, const WideNibbleSet& set) {
  const Bytes32 v = load32(s);
  const Bytes32 mask = load32(set.nibble_mask.data());
  const Bytes32 lo = lookup32(load32(set.low.data()), v & mask);
  const Bytes32 hi = lookup32(load32(set.high.data()), shift_right4(v) & mask);
  return ~lane_bits((lo & hi) == zero32());
}

// find_by_set<true> thirty-two bytes at a time; `wide` is widen(set).
// Texts shorter than 32 bytes take the sixteen-byte search, and like it
// this one leaves texts shorter than sixteen bytes to the caller. Only
// where kHaveBytes32 holds.
TESSALINE_BYTES32_TARGET inline std::size_t find_by_set32(const char* s, std::size_t pos,
                                                          std::size_t n, const NibbleSet& set,
                                                          const WideNibbleSet& wide) {
  if (n < 32) return find_by_set<true>(s, pos, n, set);
  while (pos + 32 <= n) {
    const unsigned bits = member_bits32(s + pos, wide);
    if (bits != 0) return pos + static_cast<std::size_t>(__builtin_ctz(bits));
    pos += 32;
  }
  // As in find_by_set: one vector that ends at the end of the text.
  if (pos < n) {
    const unsigned bits = member_bits32(s + n - 32, wide) >> (pos - (n - 32));
    return bits != 0 ? pos + static_cast<std::size_t>(__builtin_ctz(bits)) : n;
  }
  return pos;
}

#endif

}  // namespace tessaline::simd
