// Task-list items, block side: the checkbox right after a list marker.
#pragma once

#include <cstddef>
#include <string_view>

#include "markdown/block/block_tree.h"

namespace tessaline::markdown {

// Reads a checkbox "[ ]", "[x]" or "[X]" at the start of `text` (the rest of
// the marker's line, without its ending). The "]" must be followed by
// whitespace, or by the line ending when `has_line_ending` is set. Returns
// TaskMark::None when there is no checkbox.
TaskMark scan_task_checkbox(std::string_view text, bool has_line_ending);

}  // namespace tessaline::markdown
