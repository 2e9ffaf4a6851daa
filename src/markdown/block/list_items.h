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
// on the line).
std::optional<ListMarker> parse_list_marker(LineCursor& cursor, bool interrupts_paragraph);

}  // namespace tessaline::markdown
