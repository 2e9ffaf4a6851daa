// Pipe tables, block side: the delimiter row, the header column count, the
// split of a row into cells and the lines that end a table.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "events/render_event.h"
#include "markdown/block/block_tree.h"

namespace tessaline::markdown {

// Cells a table may add to complete short rows.
inline constexpr std::size_t kTableFillerBudget = std::size_t{1} << 18;

// Reads `row` (a line's content after its indentation of at most three
// columns) as a delimiter row, appending one alignment per column to `out`.
// Returns the column count, or 0 when it is no delimiter row (and then
// leaves `out` as it was).
std::size_t scan_delimiter_row(std::string_view row, std::vector<ColumnAlignment>& out);

// The number of columns a header line holds, counted by its pipes; 0 when it
// holds no counted pipe.
std::size_t header_column_count(std::string_view line);

// Whether `line` ends with an odd number of backslashes.
bool ends_with_odd_backslashes(std::string_view line);

// The next cell of the table row `row` from `position` on (an offset into
// `row`, 0 for the first cell): the cell's text as offsets into `row`,
// without the spaces and tabs around it; `position` moves past it. Nothing
// once the row holds no further cell. The block pass only counts a row's
// cells; the walk finds them again as it emits them, so the tree keeps one
// span per row rather than one per cell.
std::optional<TableCellSpan> next_table_cell(std::string_view row, std::size_t& position);

// The number of cells `row` holds, those past the column count included.
std::size_t count_table_cells(std::string_view row);

// Whether `rest` (a line's content after all of its leading spaces and tabs)
// begins a block that ends a table instead of being a body row.
bool ends_table(std::string_view rest, bool footnotes);

}  // namespace tessaline::markdown
