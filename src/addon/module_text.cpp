#include "addon/module_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tessaline::addon {
namespace {

constexpr std::string_view kModuleStart = kModuleTextStart;
constexpr std::string_view kModuleEnd = "`;";

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// High bit set in each byte of `word` that equals `byte` (exact for the
// lowest such byte, which is all the scan below relies on).
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
  std::uint64_t x = word ^ (kOnes * byte);
  return (x - kOnes) & ~x & kHighBits;
}

// The position of the first backslash, backtick or dollar sign at or after
// `from`, or the size of `text` when there is none.
std::size_t find_special(std::string_view text, std::size_t from) {
  static_assert(std::endian::native == std::endian::little);
  const char* data = text.data();
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    std::uint64_t hits = bytes_equal(word, '\\') | bytes_equal(word, '`') |
                         bytes_equal(word, '$');
    if (hits != 0) return i + std::countr_zero(hits) / 8;
  }
  for (; i < text.size(); ++i) {
    char c = data[i];
    if (c == '\\' || c == '`' || c == '$') return i;
  }
  return text.size();
}

// Whether the special byte at `i` of `html` (found by find_special) takes
// a backslash: a dollar sign only starts a substitution when a brace
// follows it.
bool needs_backslash(std::string_view html, std::size_t i) {
  return html[i] != '$' || (i + 1 < html.size() && html[i + 1] == '{');
}

// A high bit in each byte of `word` that equals `byte`, exactly (no false
// hits above a true one, unlike bytes_equal), for the scan from the back.
constexpr std::uint64_t bytes_equal_exact(std::uint64_t word, unsigned char byte) {
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
  const std::uint64_t x = word ^ (kOnes * byte);
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The position of the last backslash, backtick or dollar sign before `end`
// and at or after `begin`, or std::string_view::npos.
std::size_t find_special_before(std::string_view text, std::size_t begin, std::size_t end) {
  const char* data = text.data();
  std::size_t i = end;
  for (; i >= begin + 8; i -= 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i - 8, sizeof word);
    const std::uint64_t hits = bytes_equal_exact(word, '\\') |
                               bytes_equal_exact(word, '`') |
                               bytes_equal_exact(word, '$');
    if (hits != 0) return i - 8 + (63 - std::countl_zero(hits)) / 8;
  }
  while (i > begin) {
    --i;
    const char c = data[i];
    if (c == '\\' || c == '`' || c == '$') return i;
  }
  return std::string_view::npos;
}

}  // namespace

void escape_template_literal(std::string_view html, std::string& out) {
  std::size_t copied = 0;
  for (std::size_t i = find_special(html, 0); i < html.size();
       i = find_special(html, i + 1)) {
    if (!needs_backslash(html, i)) continue;
    out.append(html, copied, i - copied);
    out += '\\';
    copied = i;
  }
  out.append(html, copied, html.size() - copied);
}

std::string build_module_text(std::string_view html) {
  std::string module;
  // Escapes are rare in HTML; a little slack keeps the usual case to one
  // allocation.
  module.reserve(kModuleStart.size() + html.size() + html.size() / 64 +
                 kModuleEnd.size() + 16);
  module.append(kModuleStart);
  escape_template_literal(html, module);
  module.append(kModuleEnd);
  return module;
}

void finish_module_text_in_place(std::string& text) {
  const std::size_t html_start = kModuleStart.size();
  const std::size_t html_end = text.size();
  std::size_t added = 0;
  {
    const std::string_view html = std::string_view(text).substr(html_start);
    for (std::size_t i = find_special(html, 0); i < html.size(); i = find_special(html, i + 1)) {
      if (needs_backslash(html, i)) ++added;
    }
  }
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
    if (escape) data[--to] = '\\';
  }
}

std::optional<std::string> check_result_length(std::size_t length,
                                               std::size_t limit) {
  if (length < limit) return std::nullopt;
  return result_overflow_text(length);
}

std::string result_overflow_text(std::size_t length) {
  return "result string overflowed: the module text is " +
         std::to_string(length) + " bytes long";
}

}  // namespace tessaline::addon
