#include "source/utf8.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "simd/bytes16.h"
#include "simd/bytes32.h"

namespace tessaline::source {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint64_t load_word(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

#if TESSALINE_BYTES32
// The ASCII run at `p` 64 bytes at a time: returns the first byte that is
// not ASCII, or where fewer than 64 bytes are left.
TESSALINE_BYTES32_TARGET const unsigned char* skip_ascii_wide(const unsigned char* p,
                                                              const unsigned char* end) {
  while (end - p >= 64) {
    const simd::Bytes32 low = simd::load32(p);
    const simd::Bytes32 high = simd::load32(p + 32);
    if (simd::lane_bits(low | high) != 0) {
      const std::uint64_t bits = simd::lane_bits(low) | std::uint64_t{simd::lane_bits(high)} << 32;
      return p + std::countr_zero(bits);
    }
    p += 64;
  }
  return p;
}
#endif

// Skips the ASCII bytes at `p`, 32 at a time while they last (64 where the
// machine has the wider vectors): a Markdown file is mostly ASCII, so this
// loop is where the validation spends its time.
const unsigned char* skip_ascii(const unsigned char* p, const unsigned char* end) {
  static_assert(std::endian::native == std::endian::little);
#if TESSALINE_BYTES32
  if (simd::kHaveBytes32) p = skip_ascii_wide(p, end);
#endif
#if TESSALINE_BYTES16
  while (end - p >= 32) {
    const simd::Bytes16 low = simd::load16(p);
    const simd::Bytes16 high = simd::load16(p + 16);
    if (simd::lane_bits(low | high) != 0) {
      // The sign bits mark the bytes that are not ASCII.
      const unsigned bits = simd::lane_bits(low) | simd::lane_bits(high) << 16;
      return p + std::countr_zero(bits);
    }
    p += 32;
  }
#endif
  while (end - p >= 8) {
    const std::uint64_t high_bits = load_word(p) & kHighBits;
    // The lowest set high bit marks the first byte that is not ASCII.
    if (high_bits != 0) return p + std::countr_zero(high_bits) / 8;
    p += 8;
  }
  while (p < end && *p < 0x80) ++p;
  return p;
}

struct Sequence {
  bool valid;
  // The length of the valid sequence, or of the invalid bytes to skip.
  std::size_t length;
};

// What a lead byte asks of the bytes after it, following the table of
// well-formed byte sequences of the Unicode standard: how many continuation
// bytes, and the range of the first one (the others are always 80..BF).
struct Lead {
  unsigned char continuation;  // 0: not a lead byte
  unsigned char low;
  unsigned char high;
};

constexpr std::array<Lead, 256> kLeads = [] {
  std::array<Lead, 256> leads{};
  for (unsigned b = 0xC2; b <= 0xDF; ++b) leads[b] = {1, 0x80, 0xBF};
  for (unsigned b = 0xE0; b <= 0xEF; ++b) leads[b] = {2, 0x80, 0xBF};
  for (unsigned b = 0xF0; b <= 0xF4; ++b) leads[b] = {3, 0x80, 0xBF};
  leads[0xE0].low = 0xA0;   // overlong below U+0800
  leads[0xED].high = 0x9F;  // surrogates
  leads[0xF0].low = 0x90;   // overlong below U+10000
  leads[0xF4].high = 0x8F;  // above U+10FFFF
  return leads;
}();

// Judges the sequence that starts with the non-ASCII byte at `p`.
Sequence judge_sequence(const unsigned char* p, const unsigned char* end) {
  Lead lead = kLeads[p[0]];
  if (lead.continuation == 0) return {false, 1};  // 80..C1, F5..FF
  std::size_t available = static_cast<std::size_t>(end - p) - 1;
  if (available > lead.continuation) available = lead.continuation;
  unsigned low = lead.low;
  unsigned high = lead.high;
  for (std::size_t i = 1; i <= available; ++i) {
    if (p[i] < low || p[i] > high) return {false, i};
    low = 0x80;
    high = 0xBF;
  }
  if (available < lead.continuation) return {false, available + 1};
  return {true, lead.continuation + 1u};
}

// Moves past the ASCII run at `p`, or leaves `p` where it is when it holds a
// non-ASCII byte.
const unsigned char* next_non_ascii(const unsigned char* p, const unsigned char* end) {
  return *p < 0x80 ? skip_ascii(p, end) : p;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p != end && (p = next_non_ascii(p, end)) != end) {
    Sequence sequence = judge_sequence(p, end);
    if (!sequence.valid) return false;
    p += sequence.length;
  }
  return true;
}

Utf8Prefix check_utf8_prefix(std::string_view text) {
  auto begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = begin + text.size();
  const unsigned char* p = begin;
  while (p != end && (p = next_non_ascii(p, end)) != end) {
    Sequence sequence = judge_sequence(p, end);
    if (!sequence.valid) {
      // Invalid only because the text stops inside the sequence: the bytes
      // still to come decide.
      const bool cut = p + sequence.length == end && sequence.length <= kLeads[p[0]].continuation;
      return {static_cast<std::size_t>(p - begin), !cut};
    }
    p += sequence.length;
  }
  return {text.size(), false};
}

std::string replace_invalid_utf8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  auto begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = begin + text.size();
  const unsigned char* p = begin;
  const unsigned char* run = begin;  // start of the bytes not yet copied
  while (p != end && (p = next_non_ascii(p, end)) != end) {
    Sequence sequence = judge_sequence(p, end);
    if (!sequence.valid) {
      result.append(reinterpret_cast<const char*>(run), p - run);
      result.append("\xEF\xBF\xBD");
      run = p + sequence.length;
    }
    p += sequence.length;
  }
  result.append(reinterpret_cast<const char*>(run), end - run);
  return result;
}

}  // namespace tessaline::source
