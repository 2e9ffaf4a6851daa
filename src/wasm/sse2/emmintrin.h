// The SSE2 operations the core's 16-byte scans use, written with WebAssembly
// SIMD, for the TESSALINE_WASM_SSE2 build (see src/wasm/CMakeLists.txt):
// with it the scans that native x86 code runs 16 bytes at a time do the same
// in the module instead of falling back to their byte loops. Each one has the
// exact meaning of its SSE2 namesake; an operation missing here is a compile
// error, never a different result.
#pragma once

#include <wasm_simd128.h>

typedef v128_t __m128i;

#define _mm_loadu_si128(p) wasm_v128_load(p)
#define _mm_storeu_si128(p, v) wasm_v128_store(p, v)
#define _mm_set1_epi8(c) wasm_i8x16_splat(static_cast<signed char>(c))
#define _mm_setzero_si128() wasm_i32x4_splat(0)
#define _mm_cmpeq_epi8(a, b) wasm_i8x16_eq(a, b)
#define _mm_or_si128(a, b) wasm_v128_or(a, b)
#define _mm_and_si128(a, b) wasm_v128_and(a, b)
#define _mm_sub_epi8(a, b) wasm_i8x16_sub(a, b)
#define _mm_movemask_epi8(v) static_cast<int>(wasm_i8x16_bitmask(v))
#define _mm_cvtsi128_si32(v) wasm_i32x4_extract_lane(v, 0)
#define _mm_srli_epi16(v, n) wasm_u16x8_shr(v, n)
#define _mm_unpacklo_epi8(a, b) \
  wasm_i8x16_shuffle(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)
#define _mm_unpackhi_epi8(a, b) \
  wasm_i8x16_shuffle(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31)
