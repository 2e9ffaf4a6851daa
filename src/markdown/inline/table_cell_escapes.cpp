// In a table cell a backslash directly before "|" is dropped before the
// cell is read as inline content, except that autolinks and raw HTML keep
// their text as written.
#include <algorithm>

#include "markdown/inline/inline_state.h"

namespace tessaline::markdown {

std::string_view InlineParserState::prepare_cell_text(std::string_view cell) {
  std::size_t at = cell.find("\\|");
  if (at == std::string_view::npos) return cell;
  char* out = arena.allocate(cell.size());
  std::size_t k = 0;
  std::size_t i = 0;
  while (at != std::string_view::npos) {
    const std::size_t piece = at - i;
    std::copy_n(cell.data() + i, piece, out + k);
    k += piece;
    removed_backslashes.push_back(static_cast<std::uint32_t>(k));
    out[k++] = '|';
    i = at + 2;
    at = cell.find("\\|", i);
  }
  std::copy_n(cell.data() + i, cell.size() - i, out + k);
  k += cell.size() - i;
  return {out, k};
}

// The source text of text[start, end), with any removed backslashes back.
std::string_view InlineParserState::as_written(std::size_t start, std::size_t end) const {
  if (removed_backslashes.empty()) return text.substr(start, end - start);
  // Each removed backslash before a position shifts it by one in the
  // original; a span that starts at such a pipe starts at its backslash.
  auto removed_before = [this](std::size_t p) {
    return static_cast<std::size_t>(std::lower_bound(removed_backslashes.begin(),
                                                     removed_backslashes.end(),
                                                     static_cast<std::uint32_t>(p)) -
                                    removed_backslashes.begin());
  };
  const std::size_t first = start + removed_before(start);
  const std::size_t last = end + removed_before(end);
  return original.substr(first, last - first);
}

}  // namespace tessaline::markdown
