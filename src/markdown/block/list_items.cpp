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

std::optional<ListMarker> parse_list_marker(LineCursor& c, bool interrupts_paragraph) {
  if (c.indented()) return std::nullopt;
  const std::string_view rest = c.rest_from_nonspace();
  const std::optional<MarkerToken> token = read_list_marker(rest);
  if (!token) return std::nullopt;
  // An item that ends a paragraph starts at 1 and has content on its line.
  if (interrupts_paragraph &&
      ((token->ordered && token->number != 1) || only_spaces_or_tabs(rest, token->length)))
    return std::nullopt;
  const std::size_t length = token->length;
  ListMarker m;
  m.marker_offset = c.indent;
  m.ordered = token->ordered;
  m.delimiter = token->delimiter;
  m.start = token->number;
  if (length + 1 < rest.size() && rest[length] == ' ' && !is_space_or_tab(rest[length + 1])) {
    // The commonest item: one space between the marker and its content.
    m.marker_end = c.next_nonspace + length;
    m.marker_end_column = c.next_nonspace_column + length;
    m.padding = length + 1;
    c.advance_next_nonspace();
    c.offset += length + 1;
    c.column += length + 1;
    return m;
  }
  c.advance_next_nonspace();
  c.advance(length, true);
  m.marker_end = c.offset;
  m.marker_end_column = c.column;
  const std::size_t spaces_start_column = c.column;
  const std::size_t spaces_start_offset = c.offset;
  char next;
  do {
    c.advance(1, true);
    next = c.at(c.offset);
  } while (c.column - spaces_start_column < 5 && is_space_or_tab(next));
  const bool blank_item = c.offset >= c.text.size();
  const std::size_t spaces_after = c.column - spaces_start_column;
  if (spaces_after >= 5 || spaces_after < 1 || blank_item) {
    m.padding = length + 1;
    c.rewind(spaces_start_offset, spaces_start_column);
    if (is_space_or_tab(c.at(c.offset))) c.advance(1, true);
  } else {
    m.padding = length + spaces_after;
  }
  return m;
}

}  // namespace tessaline::markdown
