// List items: reading a list marker and the spaces after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "markdown/block/line_scanner.h"

namespace tessaline::markdown {

struct ListMarker {
  bool ordered = false;
  char delimiter = 0;                 // "-", "+" or "*"; "." or ")" for ordered lists
  std::uint64_t start = 0;            // ordered lists
  std::size_t marker_offset = 0;      // columns of indentation before the marker
  std::size_t padding = 0;            // columns from the marker's start to the content
  std::size_t marker_end = 0;         // byte offset just past the marker
  std::size_t marker_end_column = 0;  // and its column
};

// The marker alone: a bullet, or one to nine digits and "." or ")".
struct MarkerToken {
  std::size_t length = 0;  // bytes of the marker
  bool ordered = false;
  char delimiter = 0;
  std::uint64_t number = 0;  // ordered markers
};

// The list marker (of any start number) at the start of `text`, a line's
// content after its indentation, when a space, a tab or the line end
// follows it. The one reader of the marker: list items, and the lines that
// end a table, use it.
std::optional<MarkerToken> read_list_marker(std::string_view text);

// Reads a list marker at the cursor's next non-space character. On success
// the cursor stands at the item's content. `interrupts_paragraph` applies
// the rules for an item that would end a paragraph (start number 1, content
// on the line). Inline: it runs on every line that may start an item, and as
// a call its result, returned through memory, showed beside the reading.
inline std::optional<ListMarker> parse_list_marker(LineCursor& c, bool interrupts_paragraph) {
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
