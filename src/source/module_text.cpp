#include "source/module_text.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/bytes16.h"
#include "simd/bytes32.h"

namespace tessaline::source {
namespace {

constexpr std::string_view kModuleStart = kModuleTextStart;
constexpr std::string_view kModuleEnd = kModuleTextEnd;

// The scans below look at 16 bytes at a time: HTML has an escape every few
// hundred bytes, so nearly all the work is in passing over plain runs.
#if TESSALINE_BYTES16
// A bit for each of the 16 bytes at `p` that is a backslash, backtick,
// dollar sign or carriage return.
unsigned special_bits(const char* p) {
  using namespace simd;
  const Bytes16 bytes = load16(p);
  return lane_bits(((bytes == splat16('\\')) | (bytes == splat16('`'))) |
                   ((bytes == splat16('$')) | (bytes == splat16('\r'))));
}

// 0xFF for each of the 16 bytes at `p` that takes a backslash: reads p[16]
// as well, for the brace after a dollar sign.
simd::Bytes16 escape_mask(const char* p) {
  using namespace simd;
  const Bytes16 bytes = load16(p);
  const Bytes16 substitution = (bytes == splat16('$')) & (load16(p + 1) == splat16('{'));
  return ((bytes == splat16('\\')) | (bytes == splat16('`'))) |
         (substitution | (bytes == splat16('\r')));
}

// A bit for each of those bytes.
unsigned escape_bits(const char* p) { return simd::lane_bits(escape_mask(p)); }
#endif

bool is_special(char c) { return c == '\\' || c == '`' || c == '$' || c == '\r'; }

// The position of the first backslash, backtick, dollar sign or carriage
// return at or after
// `from`, or the size of `text` when there is none.
std::size_t find_special(std::string_view text, std::size_t from) {
  const char* data = text.data();
  std::size_t i = from;
#if TESSALINE_BYTES16
  for (; i + 16 <= text.size(); i += 16) {
    if (const unsigned bits = special_bits(data + i)) return i + std::countr_zero(bits);
  }
#endif
  for (; i < text.size(); ++i) {
    if (is_special(data[i])) return i;
  }
  return text.size();
}

// Whether the special byte at `i` of `html` (found by find_special) takes
// a backslash: a dollar sign only starts a substitution when a brace
// follows it.
bool needs_backslash(std::string_view html, std::size_t i) {
  return html[i] != '$' || (i + 1 < html.size() && html[i + 1] == '{');
}

// What measure_module_text adds up, block by block and byte by byte.
struct Tally {
  std::size_t escapes = 0;
  std::size_t ascii = 0;
  std::size_t three_byte = 0;  // leads of three-byte sequences
  // The least of 2 * units written - bytes read over the text so far,
  // counted from the start of the module text: how far ahead the UTF-16
  // form written in place would be of the bytes still to be read.
  std::ptrdiff_t lead = static_cast<std::ptrdiff_t>(kModuleStart.size());
  std::ptrdiff_t least_lead = lead;

  // Adds a stretch of text holding `ascii_bytes` ASCII bytes, `escape_count`
  // bytes that take a backslash and `threes` three-byte leads. Within the
  // stretch the lead drops by at most its three-byte leads.
  void add(std::size_t ascii_bytes, std::size_t escape_count, std::size_t threes) {
    escapes += escape_count;
    ascii += ascii_bytes;
    three_byte += threes;
    least_lead = std::min(least_lead, lead - static_cast<std::ptrdiff_t>(threes));
    lead += static_cast<std::ptrdiff_t>(ascii_bytes + 2 * escape_count) -
            static_cast<std::ptrdiff_t>(threes);
  }
};

#if TESSALINE_BYTES16
// 0xFF in each lane of `bytes` that leads a three-byte sequence.
simd::Bytes16 three_byte_leads(simd::Bytes16 bytes) {
  return simd::high_nibbles(bytes) == simd::splat16(0x0E);
}

// 0xFF in each lane of `bytes` that is not ASCII.
simd::Bytes16 high_bytes(simd::Bytes16 bytes) {
  const simd::Bytes16 high_bit = simd::splat16(static_cast<char>(0x80));
  return (bytes & high_bit) == high_bit;
}

// Tallies the 16-byte blocks from `begin` to `end` one at a time, keeping
// the least lead at each block.
template <typename Count>
void tally_each_block(const char* begin, const char* end, Tally& tally, Count count_bits) {
  for (const char* p = begin; p < end; p += 16) {
    const simd::Bytes16 bytes = simd::load16(p);
    const std::size_t escapes = count_bits(escape_bits(p));
    const std::size_t ascii = 16 - count_bits(simd::lane_bits(bytes));
    const std::size_t threes = count_bits(simd::lane_bits(three_byte_leads(bytes)));
    tally.add(ascii, escapes, threes);
  }
}

// Adds a run of blocks from `begin` to `end` counted together (`high`
// bytes not ASCII, `threes` three-byte leads, `escape_count` escapes), or
// block by block when its three-byte leads could take the lead below zero
// somewhere inside it.
template <typename Count>
void add_run(const char* begin, const char* end, std::size_t high, std::size_t threes,
             std::size_t escape_count, Tally& tally, Count count_bits) {
  if (tally.lead < static_cast<std::ptrdiff_t>(threes)) {
    tally_each_block(begin, end, tally, count_bits);
  } else {
    tally.add(static_cast<std::size_t>(end - begin) - high, escape_count, threes);
  }
}

// Tallies the 16-byte blocks of `html` that a block after them can still
// be read from, and returns where the caller goes on byte by byte. Runs of
// up to 255 blocks are counted in byte lanes; only a run whose three-byte
// leads could take the lead below zero is looked at block by block.
template <typename Count>
std::size_t tally_blocks(std::string_view html, Tally& tally, Count count_bits) {
  using namespace simd;
  const char* data = html.data();
  const std::size_t blocks_end = html.size() >= 17 ? (html.size() - 17) / 16 * 16 + 16 : 0;
  for (std::size_t i = 0; i < blocks_end;) {
    const std::size_t run_end = std::min(blocks_end, i + 255 * 16);
    Bytes16 high = zero16();
    Bytes16 three = zero16();
    Bytes16 escapes = zero16();
    for (std::size_t j = i; j < run_end; j += 16) {
      const Bytes16 bytes = load16(data + j);
      // Each comparison gives -1 where it holds, so subtracting counts.
      high = high - high_bytes(bytes);
      three = three - three_byte_leads(bytes);
      escapes = escapes - escape_mask(data + j);
    }
    add_run(data + i, data + run_end, sum_lanes(high), sum_lanes(three), sum_lanes(escapes), tally,
            count_bits);
    i = run_end;
  }
  return blocks_end;
}

#if defined(TESSALINE_BYTES16_SSE2)
// The baseline x86-64 has no popcnt instruction, so std::popcount is a
// library call there; nearly every machine has it, and it is checked once.
__attribute__((target("popcnt"))) std::size_t tally_blocks_popcnt(std::string_view html,
                                                                  Tally& tally) {
  return tally_blocks(html, tally, [](unsigned bits) { return __builtin_popcount(bits); });
}

const bool kHavePopcnt = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") != 0;
}();
#endif

#if TESSALINE_BYTES32
// tally_blocks over 32-byte blocks where the machine has AVX2 (which every
// such machine pairs with popcnt, asked all the same): the same counts in byte lanes, half the
// instructions per byte. The 16-byte blocks after the last 32-byte one,
// and the runs that must be looked at block by block, go as before.
__attribute__((target("avx2,popcnt"))) std::size_t tally_blocks_wide(std::string_view html,
                                                                     Tally& tally) {
  using namespace simd;
  const auto popcount = [](unsigned bits) { return __builtin_popcount(bits); };
  const char* data = html.data();
  // Each block reads the byte after it, for a brace after a dollar sign.
  const std::size_t blocks_end = html.size() >= 33 ? (html.size() - 33) / 32 * 32 + 32 : 0;
  for (std::size_t i = 0; i < blocks_end;) {
    const std::size_t run_end = std::min(blocks_end, i + 255 * 32);
    Bytes32 high = zero32();
    Bytes32 three = zero32();
    Bytes32 escapes = zero32();
    for (std::size_t j = i; j < run_end; j += 32) {
      const Bytes32 bytes = load32(data + j);
      const Bytes32 substitution = (bytes == splat32('$')) & (load32(data + j + 1) == splat32('{'));
      // Each comparison gives -1 where it holds, so subtracting counts.
      high = high - high_bit_lanes(bytes);
      three =
          three - ((bytes & splat32(static_cast<char>(0xF0))) == splat32(static_cast<char>(0xE0)));
      escapes = escapes - (((bytes == splat32('\\')) | (bytes == splat32('`'))) |
                           (substitution | (bytes == splat32('\r'))));
    }
    add_run(data + i, data + run_end, sum_lanes(high), sum_lanes(three), sum_lanes(escapes), tally,
            popcount);
    i = run_end;
  }
  return blocks_end + tally_blocks(html.substr(blocks_end), tally, popcount);
}
#endif
#endif

}  // namespace

ModuleTextShape measure_module_text(std::string_view html) {
  const auto* data = reinterpret_cast<const unsigned char*>(html.data());
  Tally tally;
  std::size_t i = 0;
#if TESSALINE_BYTES16
  const auto popcount = [](unsigned bits) { return std::popcount(bits); };
#if defined(TESSALINE_BYTES16_SSE2)
#if TESSALINE_BYTES32
  if (simd::kHaveBytes32 && kHavePopcnt) {
    i = tally_blocks_wide(html, tally);
  } else
#endif
  {
    i = kHavePopcnt ? tally_blocks_popcnt(html, tally) : tally_blocks(html, tally, popcount);
  }
#else
  i = tally_blocks(html, tally, popcount);
#endif
#endif
  for (; i < html.size(); ++i) {
    const unsigned char byte = data[i];
    if (byte < 0x80) {
      const bool escape = is_special(static_cast<char>(byte)) && needs_backslash(html, i);
      ++tally.ascii;
      tally.escapes += escape;
      tally.lead += escape ? 3 : 1;
    } else if ((byte & 0xF0) == 0xE0) {
      ++tally.three_byte;
      tally.least_lead = std::min(tally.least_lead, tally.lead - 1);
      --tally.lead;
    }
  }
  tally.least_lead = std::min(tally.least_lead, tally.lead);
  ModuleTextShape shape;
  shape.escapes = tally.escapes;
  shape.ascii = tally.ascii == html.size();
  // Every sequence gives 2 * units - bytes: 1 for a plain ASCII byte, 3 for
  // an escaped one, -1 for a three-byte sequence and 0 for the others.
  const std::ptrdiff_t excess = static_cast<std::ptrdiff_t>(tally.ascii + 2 * tally.escapes) -
                                static_cast<std::ptrdiff_t>(tally.three_byte);
  shape.units = kModuleStart.size() +
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(html.size()) + excess) / 2 +
                kModuleEnd.size();
  shape.fits_in_place = tally.least_lead >= 0;
  return shape;
}

namespace {

// The position of the last backslash, backtick, dollar sign or carriage
// return before `end`
// and at or after `begin`, or std::string_view::npos.
std::size_t find_special_before(std::string_view text, std::size_t begin, std::size_t end) {
  const char* data = text.data();
  std::size_t i = end;
#if TESSALINE_BYTES16
  for (; i >= begin + 16; i -= 16) {
    if (const unsigned bits = special_bits(data + i - 16)) {
      return i - 16 + (31 - std::countl_zero(bits));
    }
  }
#endif
  while (i > begin) {
    --i;
    if (is_special(data[i])) return i;
  }
  return std::string_view::npos;
}

}  // namespace

void escape_template_literal(std::string_view html, std::string& out) {
  std::size_t copied = 0;
  for (std::size_t i = find_special(html, 0); i < html.size(); i = find_special(html, i + 1)) {
    if (!needs_backslash(html, i)) continue;
    out.append(html, copied, i - copied);
    if (html[i] == '\r') {
      out += "\\r";
      copied = i + 1;
    } else {
      out += '\\';
      copied = i;
    }
  }
  out.append(html, copied, html.size() - copied);
}

std::string build_module_text(std::string_view html) {
  std::string module;
  // Escapes are rare in HTML; a little slack keeps the usual case to one
  // allocation.
  module.reserve(kModuleStart.size() + html.size() + html.size() / 64 + kModuleEnd.size() + 16);
  module.append(kModuleStart);
  escape_template_literal(html, module);
  module.append(kModuleEnd);
  return module;
}

void finish_module_text_in_place(std::string& text) {
  finish_module_text_in_place(
      text, measure_module_text(std::string_view(text).substr(kModuleStart.size())).escapes);
}

void finish_module_text_in_place(std::string& text, std::size_t added) {
  const std::size_t html_end = text.size();
  text.resize(html_end + added + kModuleEnd.size());
  finish_module_text_in_place(text.data(), html_end, added);
}

void finish_module_text_in_place(char* data, std::size_t html_end, std::size_t added) {
  const std::size_t html_start = kModuleStart.size();
  std::memcpy(data + html_end + added, kModuleEnd.data(), kModuleEnd.size());
  // [html_start, end) is the HTML not yet moved, `to` the end of its place.
  // The bytes from `to` on are written; as `to` stays past `end` while
  // escapes remain, every byte still to be read is the original one.
  const std::string_view view(data, html_end);
  std::size_t end = html_end;
  std::size_t to = html_end + added;
  while (to != end) {
    const std::size_t i = find_special_before(view, html_start, end);
    if (i == std::string_view::npos) break;  // not reached: `added` counted them
    const bool escape = needs_backslash(view.substr(html_start), i - html_start);
    const std::size_t tail = end - i;  // the special byte and what follows it
    to -= tail;
    std::memmove(data + to, data + i, tail);
    end = i;
    if (data[to] == '\r') data[to] = 'r';
    if (escape) data[--to] = '\\';
  }
}

std::optional<std::string> check_result_length(std::size_t length, std::size_t limit) {
  if (length < limit) return std::nullopt;
  return result_overflow_text(length);
}

std::string result_overflow_text(std::size_t length) {
  return "result string overflowed: the module text is " + std::to_string(length) + " bytes long";
}

}  // namespace tessaline::source
