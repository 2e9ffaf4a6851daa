// ASCII runs, almost all of a Markdown source and of its HTML, are checked
// and widened or narrowed 16 at a time; the rest goes code point by code
// point, with the full well-formedness checks from UTF-8.
#include "wasm/utf16_transcoding.h"

#include <wasm_simd128.h>

#include <cstring>

#include "simd/bytes16.h"

namespace tessaline::wasm {
namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the sequence starting at text[i] (not ASCII) into out[units],
// advancing both; false when it is not well-formed.
bool decode_one(const unsigned char* text, std::size_t size, std::size_t& i, char16_t* out,
                std::size_t& units) {
  const unsigned char lead = text[i];
  const std::size_t left = size - i;
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (left < 2 || !is_continuation(text[i + 1])) return false;
    out[units++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (text[i + 1] & 0x3F));
    i += 2;
    return true;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3) return false;
    const unsigned char second = text[i + 1];
    // E0 would be overlong below A0, ED a surrogate from A0.
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    if (second < low || second > high || !is_continuation(text[i + 2])) return false;
    out[units++] = static_cast<char16_t>(((lead & 0x0F) << 12) | ((second & 0x3F) << 6) |
                                         (text[i + 2] & 0x3F));
    i += 3;
    return true;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4) return false;
    const unsigned char second = text[i + 1];
    // F0 would be overlong below 90, F4 past U+10FFFF from 90.
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high || !is_continuation(text[i + 2]) ||
        !is_continuation(text[i + 3])) {
      return false;
    }
    const std::uint32_t code = ((lead & 0x07u) << 18) | ((second & 0x3Fu) << 12) |
                               ((text[i + 2] & 0x3Fu) << 6) | (text[i + 3] & 0x3Fu);
    const std::uint32_t above = code - 0x10000;
    out[units++] = static_cast<char16_t>(0xD800 | (above >> 10));
    out[units++] = static_cast<char16_t>(0xDC00 | (above & 0x3FF));
    i += 4;
    return true;
  }
  return false;
}

bool all_ascii(v128_t bytes) { return wasm_i8x16_bitmask(bytes) == 0; }

}  // namespace

std::size_t ascii_prefix(const unsigned char* text, std::size_t size) {
  std::size_t i = 0;
  while (i + 16 <= size) {
    const unsigned high_bits = simd::lane_bits(simd::load16(text + i));
    if (high_bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(high_bits));
    i += 16;
  }
  while (i < size && text[i] < 0x80) ++i;
  return i;
}

std::optional<std::size_t> utf8_to_utf16(const unsigned char* text, std::size_t size,
                                         char16_t* out) {
  std::size_t i = 0;
  std::size_t units = 0;
  while (i < size) {
    if (i + 16 <= size) {
      const v128_t bytes = wasm_v128_load(text + i);
      if (all_ascii(bytes)) {
        wasm_v128_store(out + units, wasm_u16x8_extend_low_u8x16(bytes));
        wasm_v128_store(out + units + 8, wasm_u16x8_extend_high_u8x16(bytes));
        i += 16;
        units += 16;
        continue;
      }
    }
    // Up to the next 16-byte step, one code point at a time.
    const std::size_t stop = i + 16 < size ? i + 16 : size;
    while (i < stop) {
      if (text[i] < 0x80) {
        out[units++] = text[i++];
      } else if (!decode_one(text, size, i, out, units)) {
        return std::nullopt;
      }
    }
  }
  return units;
}

std::size_t utf16_to_utf8(const unsigned char* text, std::size_t units, unsigned char* out) {
  const v128_t not_ascii = wasm_i16x8_splat(static_cast<std::int16_t>(0xFF80));
  auto unit_at = [text](std::size_t i) {
    char16_t unit;
    std::memcpy(&unit, text + 2 * i, sizeof unit);
    return static_cast<std::uint32_t>(unit);
  };
  std::size_t i = 0;
  std::size_t written = 0;
  while (i < units) {
    // Both halves are loaded before the store, which may reach into the
    // bytes they came from.
    if (i + 16 <= units) {
      const v128_t low = wasm_v128_load(text + 2 * i);
      const v128_t high = wasm_v128_load(text + 2 * i + 16);
      if (!wasm_v128_any_true(wasm_v128_and(wasm_v128_or(low, high), not_ascii))) {
        wasm_v128_store(out + written, wasm_u8x16_narrow_i16x8(low, high));
        i += 16;
        written += 16;
        continue;
      }
    }
    // Up to the next 16-unit step, one code point at a time.
    const std::size_t stop = i + 16 < units ? i + 16 : units;
    while (i < stop) {
      std::uint32_t code = unit_at(i++);
      if (code < 0x80) {
        out[written++] = static_cast<unsigned char>(code);
        continue;
      }
      if (code < 0x800) {
        out[written++] = static_cast<unsigned char>(0xC0 | code >> 6);
        out[written++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        continue;
      }
      if (code >= 0xD800 && code <= 0xDFFF) {
        const std::uint32_t next = i < units ? unit_at(i) : 0;
        if (code <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
          ++i;
          code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
          out[written++] = static_cast<unsigned char>(0xF0 | code >> 18);
          out[written++] = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
          out[written++] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
          out[written++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
          continue;
        }
        code = 0xFFFD;
      }
      out[written++] = static_cast<unsigned char>(0xE0 | code >> 12);
      out[written++] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
      out[written++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    }
  }
  return written;
}

}  // namespace tessaline::wasm
