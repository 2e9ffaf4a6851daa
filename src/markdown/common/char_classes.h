// The byte classes that both passes test, in one place: ASCII only, as the
// grammar's own classes are (Unicode classes are in unicode.h).
#pragma once

#include <string_view>

namespace tessaline::markdown {

inline bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

inline bool is_line_ending(char c) { return c == '\n' || c == '\r'; }

// Whitespace inside a line as the extensions read it: space, tab, line
// tabulation and form feed.
inline bool is_line_whitespace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

inline bool is_ascii_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Whether text[from, end) holds nothing but spaces and tabs.
inline bool only_spaces_or_tabs(std::string_view text, std::size_t from = 0) {
  for (std::size_t i = from; i < text.size(); ++i)
    if (!is_space_or_tab(text[i])) return false;
  return true;
}

}  // namespace tessaline::markdown
