/*
 * Recognises a bullet or numbered marker from the bytes at the start of a text, leaving
 * indentation and the width of the spacing after it to the caller.
 */
#include "markdown/block/list_items.h"

namespace tessaline::markdown {

std::optional<MarkerToken> read_list_marker(std::string_view text) {
  if (text.empty()) return std::nullopt;
  MarkerToken token;
  const char first = text[0];
  if (first == '-' || first == '+' || first == '*') {
    token.delimiter = first;
    token.length = 1;
  } else {
    std::size_t digits = 0;
    // Reading a tenth digit exposes overlong numbers: "1234567890." stops with digits at 10 and is
    // refused below, while "123456789." passes.
    while (digits < text.size() && digits < 10 && is_ascii_digit(text[digits])) {
      token.number = token.number * 10 + static_cast<std::uint64_t>(text[digits] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 9 || digits >= text.size() ||
        (text[digits] != '.' && text[digits] != ')'))
      return std::nullopt;
    token.ordered = true;
    token.delimiter = text[digits];
    token.length = digits + 1;
  }
  if (token.length < text.size() && !is_space_or_tab(text[token.length])) return std::nullopt;
  return token;
}

}  // namespace tessaline::markdown
