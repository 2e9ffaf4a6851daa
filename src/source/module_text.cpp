#include "source/module_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaline::source {
namespace {

constexpr std::string_view kModuleStart = kModuleTextStart;
constexpr std::string_view kModuleEnd = kModuleTextEnd;

// The scans below look at 16 bytes at a time: HTML has an escape every few
// hundred bytes, so nearly all the work is in passing over plain runs.
#if defined(__SSE2__)
// A bit for each of the 16 bytes at `p` that is a backslash, backtick,
// dollar sign or carriage return.
unsigned special_bits(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('`'))),
                                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('$')),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// A bit for each of the 16 bytes at `p` that takes a backslash: reads
// p[16] as well, for the brace after a dollar sign.
unsigned escape_bits(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  const __m128i substitution = _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('$')),
                                             _mm_cmpeq_epi8(next, _mm_set1_epi8('{')));
  const __m128i hits =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')),
                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('`'))),
                   _mm_or_si128(substitution, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

bool is_special(char c) { return c == '\\' || c == '`' || c == '$' || c == '\r'; }

// The position of the first backslash, backtick, dollar sign or carriage
// return at or after
// `from`, or the size of `text` when there is none.
std::size_t find_special(std::string_view text, std::size_t from) {
  const char* data = text.data();
  std::size_t i = from;
#if defined(__SSE2__)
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

#if defined(__SSE2__)
// The escapes in the 16-byte blocks of `html` that a block after them
// can still be read from, and in `high` the or of their bytes; the caller
// looks at the rest byte by byte.
template <typename Count>
std::size_t count_block_escapes(std::string_view html, unsigned& high, Count count_bits) {
  std::size_t count = 0;
  __m128i any = _mm_setzero_si128();
  for (std::size_t i = 0; i + 17 <= html.size(); i += 16) {
    any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(html.data() + i)));
    count += count_bits(escape_bits(html.data() + i));
  }
  high = static_cast<unsigned>(_mm_movemask_epi8(any));
  return count;
}

// The baseline x86-64 has no popcnt instruction, so std::popcount is a
// library call there; nearly every machine has it, and it is checked once.
__attribute__((target("popcnt"))) std::size_t count_block_escapes_popcnt(std::string_view html,
                                                                         unsigned& high) {
  return count_block_escapes(html, high, [](unsigned bits) { return __builtin_popcount(bits); });
}

const bool kHavePopcnt = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") != 0;
}();
#endif

}  // namespace

ModuleTextShape measure_module_text(std::string_view html) {
  const char* data = html.data();
  ModuleTextShape shape;
  unsigned high = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  shape.escapes = kHavePopcnt ? count_block_escapes_popcnt(html, high)
                              : count_block_escapes(
                                    html, high, [](unsigned bits) { return std::popcount(bits); });
  if (html.size() >= 17) i = (html.size() - 17) / 16 * 16 + 16;
#endif
  for (; i < html.size(); ++i) {
    high |= static_cast<unsigned char>(data[i]) & 0x80u;
    if (is_special(data[i]) && needs_backslash(html, i)) ++shape.escapes;
  }
  shape.ascii = high == 0;
  return shape;
}

namespace {

// The position of the last backslash, backtick, dollar sign or carriage
// return before `end`
// and at or after `begin`, or std::string_view::npos.
std::size_t find_special_before(std::string_view text, std::size_t begin, std::size_t end) {
  const char* data = text.data();
  std::size_t i = end;
#if defined(__SSE2__)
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
  const std::size_t html_start = kModuleStart.size();
  const std::size_t html_end = text.size();
  text.resize(html_end + added + kModuleEnd.size());
  char* data = text.data();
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
