// Pipe tables, block side: the delimiter row, the header column count, the
// split of a row into cells and the lines that end a table.
#pragma once

#include <cstddef>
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

// Splits `row` (which starts at `base` in the source) into cells, appending
// at most `limit` of them to `out`. Returns the number of cells the row
// holds, dropped ones included.
std::size_t split_table_row(std::string_view row, std::size_t base, std::size_t limit,
                            std::vector<TableCellSpan>& out);

// Whether `rest` (a line's content after all of its leading spaces and tabs)
// begins a block that ends a table instead of being a body row.
bool ends_table(std::string_view rest, bool footnotes);

}  // namespace tessaline::markdown
