/*
 * Reads table syntax from single lines and keeps no state between calls. The delimiter row gives
 * the alignments and a column count, which can be compared with the count taken from the header
 * line's pipes. Rows are then cut by repeated calls that hand the same position back, or just
 * counted. The functions that split on pipes share one test, that a pipe right after a backslash
 * is text, so a change to it has to reach them all.
 */
#include "markdown/block/tables.h"

#include "markdown/block/block_starts.h"
#include "markdown/block/footnote_definitions.h"
#include "markdown/block/html_block_start.h"
#include "markdown/block/line_scanner.h"
#include "markdown/block/list_items.h"

namespace tessaline::markdown {

// Entries already in `out` survive a refusal, since each failing path cuts it back to `before`. A
// leading pipe is skipped only at byte 0; after a space it would close a cell without a dash and
// refuse the row.
std::size_t scan_delimiter_row(std::string_view row, std::vector<ColumnAlignment>& out) {
  const std::size_t before = out.size();
  std::size_t i = 0;
  bool any_pipe = false;
  bool any_dash = false;
  if (i < row.size() && row[i] == '|') {
    any_pipe = true;
    ++i;
  }
  bool started = false;
  bool has_dash = false;
  ColumnAlignment alignment = ColumnAlignment::Unaligned;
  for (; i < row.size(); ++i) {
    const char c = row[i];
    if (c == ' ') continue;
    if (c == '-') {
      started = true;
      has_dash = true;
      any_dash = true;
    } else if (c == ':') {
      // For ":-:" the first colon sets Left and the second turns it into Center; in "-:" the colon
      // finds Unaligned and sets Right.
      if (!started) {
        alignment = ColumnAlignment::Left;
      } else if (alignment == ColumnAlignment::Unaligned) {
        alignment = ColumnAlignment::Right;
      } else if (alignment == ColumnAlignment::Left) {
        alignment = ColumnAlignment::Center;
      }
      started = true;
    } else if (c == '|') {
      any_pipe = true;
      if (!has_dash) {
        out.resize(before);
        return 0;
      }
      out.push_back(alignment);
      started = false;
      has_dash = false;
      alignment = ColumnAlignment::Unaligned;
    } else {
      out.resize(before);
      return 0;
    }
  }
  // A row such as "-|-" has no closing pipe, so its last cell is still pending here.
  if (started) out.push_back(alignment);
  if (!any_pipe || !any_dash) {
    out.resize(before);
    return 0;
  }
  return out.size() - before;
}

// "| a | b |" has three pipes, less the leading one, giving 2; "a | b" has one, plus the text
// after it, also 2.
std::size_t header_column_count(std::string_view line) {
  std::size_t pipes = 0;
  std::size_t last_pipe = std::string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '|' && (i == 0 || line[i - 1] != '\\')) {
      ++pipes;
      last_pipe = i;
    }
  }
  if (pipes == 0) return 0;
  std::size_t first = 0;
  while (first < line.size() && is_line_whitespace(line[first])) ++first;
  std::size_t count = pipes;
  if (first < line.size() && line[first] == '|') --count;
  for (std::size_t i = last_pipe + 1; i < line.size(); ++i) {
    if (!is_line_whitespace(line[i])) {
      ++count;
      break;
    }
  }
  return count;
}

bool ends_with_odd_backslashes(std::string_view line) {
  std::size_t run = 0;
  while (run < line.size() && line[line.size() - 1 - run] == '\\') ++run;
  return run % 2 == 1;
}

// Start with `position` at 0 and pass it back unchanged. For "a | b" the calls give [0, 1), then
// [4, 5), then nothing; "||" gives one empty cell at 1.
std::optional<TableCellSpan> next_table_cell(std::string_view row, std::size_t& position) {
  const std::size_t n = row.size();
  std::size_t i = position;
  if (i < n && row[i] == '|') ++i;
  while (i < n && is_line_whitespace(row[i])) ++i;
  if (i >= n) {
    position = n;
    return std::nullopt;
  }
  const std::size_t start = i;
  std::size_t j = i;
  while (j < n && !(row[j] == '|' && (j == 0 || row[j - 1] != '\\'))) ++j;
  std::size_t end = j;
  while (end > start && is_line_whitespace(row[end - 1])) --end;
  position = j;  // at the closing pipe, which the next cell steps over
  return TableCellSpan{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)};
}

// What next_table_cell would find, counted from the pipes alone: each pipe
// not after a backslash ends a cell, but one in the first byte, and the
// text after the last such pipe is one more cell unless it is blank.
std::size_t count_table_cells(std::string_view row) {
  const char* const data = row.data();
  const std::size_t n = row.size();
  if (n == 0) return 0;
  std::size_t cells = 0;
  std::size_t tail = data[0] == '|' ? 1 : 0;  // where the text after the last such pipe starts
  for (std::size_t i = 1; i < n; ++i) {
    if (data[i] == '|' && data[i - 1] != '\\') {
      ++cells;
      tail = i + 1;
    }
  }
  for (std::size_t i = tail; i < n; ++i) {
    if (!is_line_whitespace(data[i])) return cells + 1;
  }
  return cells;
}

bool ends_table(std::string_view rest, bool footnotes) {
  if (rest.empty()) return true;
  switch (rest[0]) {
    case '>':
      return true;
    case '#':
      return atx_heading_marker(rest) != 0;
    case '`':
    case '~':
      return code_fence_length(rest) != 0;
    case '<':
      // Kind 7 is left out, so a line holding just "<b>" does not end the table, while "<div>"
      // does.
      return html_block_start(rest, false) != 0;
    case '[':
      return footnotes && footnote_definition_start(rest).has_value();
    default:
      break;
  }
  if (is_thematic_break(rest)) return true;
  // Any start number or an empty item will do here, unlike an item that interrupts a paragraph.
  return read_list_marker(rest).has_value();
}

}  // namespace tessaline::markdown
