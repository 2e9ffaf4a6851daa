// The 16-byte operations of the scans against their meaning lane by lane,
// on vectors that between them hold every byte value, so that a sign or a
// lane order mistaken in one implementation shows (the native build tests
// the SSE2 one, or the array one where there are no vectors).
#include "simd/bytes16.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace tessaline::simd {
namespace {

using Lanes = std::array<std::uint8_t, 16>;

Lanes lanes_of(Bytes16 v) {
  Lanes out;
  store16(out.data(), v);
  return out;
}

// Lane i of vector `round`: with step 1 the sixteen rounds hold each byte
// value once; with step 17 lane 0 alone equals that of step 1.
Lanes pattern(unsigned round, unsigned step) {
  Lanes out;
  for (unsigned i = 0; i < 16; ++i) out[i] = static_cast<std::uint8_t>(round * 16 + i * step);
  return out;
}

TEST(Bytes16Test, LaneOperationsMatchTheirMeaning) {
  for (unsigned round = 0; round < 16; ++round) {
    const Lanes a = pattern(round, 1);
    const Lanes b = pattern(round, 17);  // equal to `a` in lane 0 only
    const Bytes16 va = load16(a.data());
    const Bytes16 vb = load16(b.data());
    const Lanes equal = lanes_of(va == vb);
    const Lanes either = lanes_of(va | vb);
    const Lanes both = lanes_of(va & vb);
    const Lanes difference = lanes_of(va - vb);
    const Lanes less = lanes_of(less_signed(va, vb));
    const Lanes high = lanes_of(high_nibbles(va));
    unsigned sign_bits = 0;
    unsigned sum = 0;
    for (unsigned i = 0; i < 16; ++i) {
      EXPECT_EQ(equal[i], a[i] == b[i] ? 0xFF : 0) << "lane " << i;
      EXPECT_EQ(either[i], a[i] | b[i]) << "lane " << i;
      EXPECT_EQ(both[i], a[i] & b[i]) << "lane " << i;
      EXPECT_EQ(difference[i], static_cast<std::uint8_t>(a[i] - b[i])) << "lane " << i;
      EXPECT_EQ(less[i], static_cast<std::int8_t>(a[i]) < static_cast<std::int8_t>(b[i]) ? 0xFF : 0)
          << "lane " << i;
      EXPECT_EQ(high[i], a[i] >> 4) << "lane " << i;
      sign_bits |= (a[i] >> 7u) << i;
      sum += a[i];
    }
    EXPECT_EQ(lane_bits(va), sign_bits) << "round " << round;
    EXPECT_EQ(lane_bits(va == vb), 1u) << "round " << round;
    EXPECT_EQ(sum_lanes(va), sum) << "round " << round;
  }
}

TEST(Bytes16Test, SplatZeroHalvesAndUnalignedLoads) {
  alignas(16) std::uint8_t bytes[33];
  for (unsigned i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<std::uint8_t>(0xF0 + i);
  for (unsigned offset = 0; offset <= 16; ++offset) {
    Lanes expected;
    std::memcpy(expected.data(), bytes + offset, 16);
    EXPECT_EQ(lanes_of(load16(bytes + offset)), expected) << "offset " << offset;
  }
  for (const unsigned value : {0x00u, 0x7Fu, 0x80u, 0xFFu}) {
    Lanes expected;
    expected.fill(static_cast<std::uint8_t>(value));
    EXPECT_EQ(lanes_of(splat16(static_cast<char>(value))), expected);
  }
  std::uint64_t low, high;
  std::memcpy(&low, bytes + 3, 8);
  std::memcpy(&high, bytes + 20, 8);
  Lanes halves;
  std::memcpy(halves.data(), bytes + 3, 8);
  std::memcpy(halves.data() + 8, bytes + 20, 8);
  EXPECT_EQ(lanes_of(make16(low, high)), halves);
  EXPECT_EQ(lane_bits(zero16()), 0u);
  EXPECT_EQ(lane_bits(splat16('\x80')), 0xFFFFu);
  EXPECT_EQ(sum_lanes(splat16('\xFF')), 16u * 255u);
}

TESSALINE_LOOKUP16_TARGET Lanes looked_up(const Lanes& table, const Lanes& index) {
  return lanes_of(lookup16(load16(table.data()), load16(index.data())));
}

TEST(Bytes16Test, LookupTakesEachIndexFromTheTable) {
  if (!lookup16_supported()) GTEST_SKIP() << "no SSSE3 on this machine";
  const Lanes table = pattern(3, 7);
  for (unsigned shift = 0; shift < 16; ++shift) {
    Lanes index;
    for (unsigned i = 0; i < 16; ++i) index[i] = static_cast<std::uint8_t>((i * 5 + shift) & 15);
    const Lanes result = looked_up(table, index);
    for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(result[i], table[index[i]]) << "lane " << i;
  }
}

}  // namespace
}  // namespace tessaline::simd
