#include "addon/module_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tessaline::addon {
namespace {

constexpr std::string_view kModuleStart = "export default `";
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

}  // namespace

void escape_template_literal(std::string_view html, std::string& out) {
  std::size_t copied = 0;
  for (std::size_t i = find_special(html, 0); i < html.size();
       i = find_special(html, i + 1)) {
    char c = html[i];
    // A dollar sign only starts a substitution when a brace follows it.
    if (c == '$' && (i + 1 == html.size() || html[i + 1] != '{')) continue;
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
