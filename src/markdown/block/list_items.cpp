#include "markdown/block/list_items.h"

namespace tessaline::markdown {

std::optional<ListMarker> parse_list_marker(LineCursor& c, bool interrupts_paragraph) {
  if (c.indented()) return std::nullopt;
  const std::string_view rest = c.rest_from_nonspace();
  if (rest.empty()) return std::nullopt;
  ListMarker m;
  m.marker_offset = c.indent;
  std::size_t length = 0;
  const char first = rest[0];
  if (first == '-' || first == '+' || first == '*') {
    m.delimiter = first;
    length = 1;
  } else {
    std::uint64_t number = 0;
    while (length < rest.size() && length < 10 && rest[length] >= '0' && rest[length] <= '9') {
      number = number * 10 + static_cast<std::uint64_t>(rest[length] - '0');
      ++length;
    }
    if (length == 0 || length > 9 || length >= rest.size() ||
        (rest[length] != '.' && rest[length] != ')'))
      return std::nullopt;
    if (interrupts_paragraph && number != 1) return std::nullopt;
    m.ordered = true;
    m.start = number;
    m.delimiter = rest[length];
    ++length;
  }
  if (length < rest.size() && !is_space_or_tab(rest[length])) return std::nullopt;
  if (interrupts_paragraph) {
    bool content = false;
    for (std::size_t i = length; i < rest.size(); ++i) {
      if (!is_space_or_tab(rest[i])) {
        content = true;
        break;
      }
    }
    if (!content) return std::nullopt;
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
