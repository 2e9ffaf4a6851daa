// Thirty-two bytes at a time, for the few long loops (the escape of long
// texts, the UTF-8 check of the source) where x86-64 machines that have
// AVX2 halve the instructions per byte. AVX2 is beyond the x86-64
// baseline: a function that uses these operations is marked
// TESSALINE_BYTES32_TARGET and is called only where kHaveBytes32, asked
// once when the library is loaded, holds. TESSALINE_BYTES32 is 0 on every
// other target, where the 16-byte loops are the whole path.
#pragma once

#include "simd/bytes16.h"

#if defined(TESSALINE_BYTES16_SSE2)
#include <immintrin.h>
#define TESSALINE_BYTES32 1
#define TESSALINE_BYTES32_TARGET __attribute__((target("avx2")))
#else
#define TESSALINE_BYTES32 0
#endif

#if TESSALINE_BYTES32

namespace tessaline::simd {

struct Bytes32 {
  __m256i v;
};

TESSALINE_BYTES32_TARGET inline Bytes32 load32(const void* p) {
  return {_mm256_loadu_si256(static_cast<const __m256i*>(p))};
}
TESSALINE_BYTES32_TARGET inline void store32(void* p, Bytes32 a) {
  _mm256_storeu_si256(static_cast<__m256i*>(p), a.v);
}
TESSALINE_BYTES32_TARGET inline Bytes32 splat32(char c) { return {_mm256_set1_epi8(c)}; }
// All ones in the lanes that are equal, zero in the others.
TESSALINE_BYTES32_TARGET inline Bytes32 operator==(Bytes32 a, Bytes32 b) {
  return {_mm256_cmpeq_epi8(a.v, b.v)};
}
TESSALINE_BYTES32_TARGET inline Bytes32 operator|(Bytes32 a, Bytes32 b) {
  return {_mm256_or_si256(a.v, b.v)};
}
TESSALINE_BYTES32_TARGET inline Bytes32 operator&(Bytes32 a, Bytes32 b) {
  return {_mm256_and_si256(a.v, b.v)};
}
// Lane by lane, modulo 256.
TESSALINE_BYTES32_TARGET inline Bytes32 operator-(Bytes32 a, Bytes32 b) {
  return {_mm256_sub_epi8(a.v, b.v)};
}
TESSALINE_BYTES32_TARGET inline Bytes32 zero32() { return {_mm256_setzero_si256()}; }
// All ones in the lanes of 0x80 or more, zero in the others.
TESSALINE_BYTES32_TARGET inline Bytes32 high_bit_lanes(Bytes32 a) {
  return {_mm256_cmpgt_epi8(_mm256_setzero_si256(), a.v)};
}
// The sum of the 32 lanes as unsigned bytes.
TESSALINE_BYTES32_TARGET inline unsigned sum_lanes(Bytes32 a) {
  const __m256i sums = _mm256_sad_epu8(a.v, _mm256_setzero_si256());
  const __m128i halves =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  return static_cast<unsigned>(_mm_cvtsi128_si32(halves)) +
         static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
}
// Bit i is the high bit of lane i.
TESSALINE_BYTES32_TARGET inline unsigned lane_bits(Bytes32 a) {
  return static_cast<unsigned>(_mm256_movemask_epi8(a.v));
}
// The lanes shifted right by four bits as 16-bit lanes: the high nibble of
// each byte is in its low four bits, under bits of its neighbour.
TESSALINE_BYTES32_TARGET inline Bytes32 shift_right4(Bytes32 a) {
  return {_mm256_srli_epi16(a.v, 4)};
}
// Lane i of the result is table[index[i]] from the table's half that holds
// lane i, for indices 0 to 15: with the same table in both halves, a
// lookup16 of 32 lanes.
TESSALINE_BYTES32_TARGET inline Bytes32 lookup32(Bytes32 table, Bytes32 index) {
  return {_mm256_shuffle_epi8(table.v, index.v)};
}

inline bool bytes32_supported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

inline const bool kHaveBytes32 = bytes32_supported();

}  // namespace tessaline::simd

#endif
