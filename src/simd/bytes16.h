// Sixteen bytes at a time, for the scanning loops: load, compare, combine,
// and the bits of the lanes that matched. One plain interface over SSE2 on
// x86-64, WebAssembly SIMD128 in the module and an array of bytes
// elsewhere, chosen when compiling. TESSALINE_BYTES16 is 1 when the
// operations are vector instructions; the scans take their 16-byte paths
// only then and keep their byte loops otherwise, so the array form is the
// meaning of each operation, there for the interface to compile and be
// tested on every target.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#define TESSALINE_BYTES16 1
#define TESSALINE_BYTES16_SSE2 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define TESSALINE_BYTES16 1
#define TESSALINE_BYTES16_WASM 1
#else
#include <cstring>
#define TESSALINE_BYTES16 0
#endif

namespace tessaline::simd {

#if defined(TESSALINE_BYTES16_SSE2)

struct Bytes16 {
  __m128i v;
};

inline Bytes16 load16(const void* p) { return {_mm_loadu_si128(static_cast<const __m128i*>(p))}; }
inline void store16(void* p, Bytes16 a) { _mm_storeu_si128(static_cast<__m128i*>(p), a.v); }
inline Bytes16 splat16(char c) { return {_mm_set1_epi8(c)}; }
// Lanes 0 to 7 hold the bytes of `low` as it lies in memory, lanes 8 to 15
// those of `high`: a vector made in registers from pieces of a short text,
// without the stall of loading it back from where the pieces were stored.
inline Bytes16 make16(std::uint64_t low, std::uint64_t high) {
  return {_mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low))};
}
inline Bytes16 zero16() { return {_mm_setzero_si128()}; }
// All ones in the lanes that are equal, zero in the others.
inline Bytes16 operator==(Bytes16 a, Bytes16 b) { return {_mm_cmpeq_epi8(a.v, b.v)}; }
inline Bytes16 operator|(Bytes16 a, Bytes16 b) { return {_mm_or_si128(a.v, b.v)}; }
inline Bytes16 operator&(Bytes16 a, Bytes16 b) { return {_mm_and_si128(a.v, b.v)}; }
// Lane by lane, modulo 256.
inline Bytes16 operator-(Bytes16 a, Bytes16 b) { return {_mm_sub_epi8(a.v, b.v)}; }
// All ones in the lanes where a < b as signed bytes, zero in the others.
inline Bytes16 less_signed(Bytes16 a, Bytes16 b) { return {_mm_cmplt_epi8(a.v, b.v)}; }
// Bit i is the high bit of lane i: for a comparison, whether lane i matched.
inline unsigned lane_bits(Bytes16 a) { return static_cast<unsigned>(_mm_movemask_epi8(a.v)); }
// Each lane shifted right by four: its high nibble.
inline Bytes16 high_nibbles(Bytes16 a) {
  return {_mm_and_si128(_mm_srli_epi16(a.v, 4), _mm_set1_epi8(0x0F))};
}
// The sum of the sixteen lanes as unsigned bytes.
inline unsigned sum_lanes(Bytes16 a) {
  const __m128i sums = _mm_sad_epu8(a.v, _mm_setzero_si128());
  return static_cast<unsigned>(_mm_cvtsi128_si32(sums)) +
         static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Lane i of the result is table[index[i]], for indices 0 to 15. It takes
// SSSE3, which is beyond the x86-64 baseline: a function that calls it is
// marked TESSALINE_LOOKUP16_TARGET and is called only where
// lookup16_supported() said yes (asked once, by the caller).
#define TESSALINE_LOOKUP16_TARGET __attribute__((target("ssse3")))
TESSALINE_LOOKUP16_TARGET inline Bytes16 lookup16(Bytes16 table, Bytes16 index) {
  return {_mm_shuffle_epi8(table.v, index.v)};
}
inline bool lookup16_supported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}

#elif defined(TESSALINE_BYTES16_WASM)

struct Bytes16 {
  v128_t v;
};

inline Bytes16 load16(const void* p) { return {wasm_v128_load(p)}; }
inline void store16(void* p, Bytes16 a) { wasm_v128_store(p, a.v); }
inline Bytes16 splat16(char c) { return {wasm_i8x16_splat(static_cast<signed char>(c))}; }
inline Bytes16 make16(std::uint64_t low, std::uint64_t high) {
  return {wasm_i64x2_make(static_cast<std::int64_t>(low), static_cast<std::int64_t>(high))};
}
inline Bytes16 zero16() { return {wasm_i32x4_splat(0)}; }
inline Bytes16 operator==(Bytes16 a, Bytes16 b) { return {wasm_i8x16_eq(a.v, b.v)}; }
inline Bytes16 operator|(Bytes16 a, Bytes16 b) { return {wasm_v128_or(a.v, b.v)}; }
inline Bytes16 operator&(Bytes16 a, Bytes16 b) { return {wasm_v128_and(a.v, b.v)}; }
inline Bytes16 operator-(Bytes16 a, Bytes16 b) { return {wasm_i8x16_sub(a.v, b.v)}; }
inline Bytes16 less_signed(Bytes16 a, Bytes16 b) { return {wasm_i8x16_lt(a.v, b.v)}; }
inline unsigned lane_bits(Bytes16 a) { return static_cast<unsigned>(wasm_i8x16_bitmask(a.v)); }
inline Bytes16 high_nibbles(Bytes16 a) { return {wasm_u8x16_shr(a.v, 4)}; }
inline unsigned sum_lanes(Bytes16 a) {
  const v128_t quads = wasm_u32x4_extadd_pairwise_u16x8(wasm_u16x8_extadd_pairwise_u8x16(a.v));
  const v128_t pairs = wasm_i32x4_add(quads, wasm_i64x2_shuffle(quads, quads, 1, 0));
  return static_cast<unsigned>(wasm_i32x4_extract_lane(pairs, 0) +
                               wasm_i32x4_extract_lane(pairs, 1));
}

#define TESSALINE_LOOKUP16_TARGET
inline Bytes16 lookup16(Bytes16 table, Bytes16 index) {
  return {wasm_i8x16_swizzle(table.v, index.v)};
}
inline bool lookup16_supported() { return true; }

#else

struct Bytes16 {
  std::uint8_t lanes[16];
};

template <typename Lane>
Bytes16 each_lane(Bytes16 a, Bytes16 b, Lane lane) {
  Bytes16 out;
  for (int i = 0; i < 16; ++i)
    out.lanes[i] = static_cast<std::uint8_t>(lane(a.lanes[i], b.lanes[i]));
  return out;
}

inline Bytes16 load16(const void* p) {
  Bytes16 out;
  std::memcpy(out.lanes, p, 16);
  return out;
}
inline void store16(void* p, Bytes16 a) { std::memcpy(p, a.lanes, 16); }
inline Bytes16 splat16(char c) {
  Bytes16 out;
  std::memset(out.lanes, c, 16);
  return out;
}
inline Bytes16 make16(std::uint64_t low, std::uint64_t high) {
  Bytes16 out;
  std::memcpy(out.lanes, &low, 8);
  std::memcpy(out.lanes + 8, &high, 8);
  return out;
}
inline Bytes16 zero16() { return splat16(0); }
inline Bytes16 operator==(Bytes16 a, Bytes16 b) {
  return each_lane(a, b, [](unsigned x, unsigned y) { return x == y ? 0xFF : 0; });
}
inline Bytes16 operator|(Bytes16 a, Bytes16 b) {
  return each_lane(a, b, [](unsigned x, unsigned y) { return x | y; });
}
inline Bytes16 operator&(Bytes16 a, Bytes16 b) {
  return each_lane(a, b, [](unsigned x, unsigned y) { return x & y; });
}
inline Bytes16 operator-(Bytes16 a, Bytes16 b) {
  return each_lane(a, b, [](unsigned x, unsigned y) { return x - y; });
}
inline Bytes16 less_signed(Bytes16 a, Bytes16 b) {
  return each_lane(a, b, [](unsigned x, unsigned y) {
    return static_cast<std::int8_t>(x) < static_cast<std::int8_t>(y) ? 0xFF : 0;
  });
}
inline unsigned lane_bits(Bytes16 a) {
  unsigned bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(a.lanes[i] >> 7) << i;
  return bits;
}
inline Bytes16 high_nibbles(Bytes16 a) {
  return each_lane(a, a, [](unsigned x, unsigned) { return x >> 4; });
}
inline unsigned sum_lanes(Bytes16 a) {
  unsigned sum = 0;
  for (std::uint8_t lane : a.lanes) sum += lane;
  return sum;
}

#define TESSALINE_LOOKUP16_TARGET
inline Bytes16 lookup16(Bytes16 table, Bytes16 index) {
  return each_lane(table, index, [&](unsigned, unsigned i) { return table.lanes[i & 15]; });
}
inline bool lookup16_supported() { return true; }

#endif

}  // namespace tessaline::simd
