/*
 * Finds a "{...}" block at the end of a heading's text and splits it into an id, classes and
 * attributes. The steps run in order on the same span: find_attribute_block gives the opening
 * brace, attribute_block_inside cuts out what lies between the braces, and parse_attribute_block
 * reads the pieces.
 */
#include "markdown/block/heading_attributes.h"

namespace tessaline::markdown {

namespace {
bool is_trailing_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool splits_piece(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n'; }
std::size_t last_brace(std::string_view span) {
  std::size_t end = span.size();
  while (end > 0 && is_trailing_space(span[end - 1])) --end;
  if (end == 0 || span[end - 1] != '}') return std::string_view::npos;
  return end - 1;
}
}  // namespace

std::size_t find_attribute_block(std::string_view span) {
  const std::size_t close = last_brace(span);
  if (close == std::string_view::npos) return close;
  std::size_t i = close;
  while (i > 0) {
    --i;
    const char c = span[i];
    if (c == '{') return i;
    // Any of these before a "{" ends the search, so "a {b} c}" has no block and one cannot span
    // lines.
    if (c == '}' || c == '<' || c == '>' || c == '\\' || c == '\r' || c == '\n')
      return std::string_view::npos;
  }
  return std::string_view::npos;
}

// `brace` must come from a successful find_attribute_block on this span, which guarantees a
// closing brace after it.
std::string_view attribute_block_inside(std::string_view span, std::size_t brace) {
  const std::size_t close = last_brace(span);
  return span.substr(brace + 1, close - brace - 1);
}

bool parse_attribute_block(std::string_view inside, HeadingDecoration& out) {
  bool added = false;
  std::size_t i = 0;
  while (i < inside.size()) {
    while (i < inside.size() && splits_piece(inside[i])) ++i;
    const std::size_t start = i;
    while (i < inside.size() && !splits_piece(inside[i])) ++i;
    const std::string_view piece = inside.substr(start, i - start);
    // A NUL stands for U+FFFD, three bytes, so alone it is a piece.
    if (piece.empty() || (piece.size() == 1 && piece[0] != '\0')) continue;
    added = true;
    if (piece[0] == '#') {
      // A later id replaces an earlier one, whereas classes add up.
      out.id = piece.substr(1);
    } else if (piece[0] == '.') {
      out.classes.push_back(piece.substr(1));
    } else {
      const std::size_t eq = piece.find('=');
      if (eq == std::string_view::npos) {
        out.attributes.push_back(HeadingAttribute{piece, std::nullopt});
      } else {
        // Split at the first "=": "k=a=b" gives "k" and "a=b"; "k=" has an empty value, unlike
        // "k", which has none.
        out.attributes.push_back(HeadingAttribute{piece.substr(0, eq), piece.substr(eq + 1)});
      }
    }
  }
  return added;
}

}  // namespace tessaline::markdown
