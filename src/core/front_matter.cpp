/*
 * Scans the start of a document line by line for a closed block and returns both parts as views
 * into the source, which must therefore outlive the result.
 */
#include "core/front_matter.h"

namespace tessaline {
namespace {

struct Line {
  std::string_view text;  // without its line ending
  std::size_t next;       // where the following line starts
};

Line line_at(std::string_view source, std::size_t start) {
  std::size_t end = start;
  while (end < source.size() && source[end] != '\n' && source[end] != '\r') ++end;
  std::size_t next = end;
  if (next < source.size()) {
    // CR LF counts as one ending. On a last line without an ending, next stays equal to end.
    next += source[next] == '\r' && next + 1 < source.size() && source[next + 1] == '\n' ? 2 : 1;
  }
  return {source.substr(start, end - start), next};
}

bool is_fence(std::string_view line, std::string_view fence) {
  if (!line.starts_with(fence)) return false;
  // Only spaces and tabs may follow, so "----" is no fence.
  for (char c : line.substr(fence.size())) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

}  // namespace

std::optional<FrontMatter> split_front_matter(std::string_view source) {
  std::size_t start = source.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const Line opening = line_at(source, start);
  // The opening fence needs a line ending: "---" alone is a thematic break.
  if (!is_fence(opening.text, "---") || opening.next == start + opening.text.size()) {
    return std::nullopt;
  }
  std::size_t position = opening.next;
  while (position < source.size()) {
    const Line line = line_at(source, position);
    if (is_fence(line.text, "---") || is_fence(line.text, "...")) {
      // For the LF-ended lines "---", "a: 1", "---" and then "Text", opening.next is 4, position 9
      // and line.next 13: yaml takes bytes 4 to 8 and markdown is "Text".
      return FrontMatter{source.substr(opening.next, position - opening.next),
                         source.substr(line.next)};
    }
    position = line.next;
  }
  return std::nullopt;
}

}  // namespace tessaline
