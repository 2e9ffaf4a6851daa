/*
 * Decides from at most the first four bytes whether a text opens with a checkbox, and in which
 * state.
 */
#include "markdown/block/task_list_items.h"

#include "markdown/block/line_scanner.h"

namespace tessaline::markdown {

TaskMark scan_task_checkbox(std::string_view text, bool has_line_ending) {
  if (text.size() < 3 || text[0] != '[' || text[2] != ']') return TaskMark::None;
  TaskMark mark;
  const char inside = text[1];
  if (is_line_whitespace(inside)) {
    mark = TaskMark::Unchecked;
  } else if (inside == 'x' || inside == 'X') {
    mark = TaskMark::Checked;
  } else {
    return TaskMark::None;
  }
  // There is no text[3] to test here, so has_line_ending stands in for the whitespace.
  if (text.size() == 3) return has_line_ending ? mark : TaskMark::None;
  return is_line_whitespace(text[3]) ? mark : TaskMark::None;
}

}  // namespace tessaline::markdown
