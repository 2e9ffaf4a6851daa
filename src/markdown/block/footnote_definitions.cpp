/*
 * Recognises the "[^label]:" that opens a footnote definition, leaving the label itself to the
 * shared label scan.
 */
#include "markdown/block/footnote_definitions.h"

#include "markdown/inline/footnote_references.h"

namespace tessaline::markdown {

std::optional<FootnoteStart> footnote_definition_start(std::string_view text) {
  // Five bytes is the shortest form, "[^a]:", so the two index reads stay in range.
  if (text.size() < 5 || text[0] != '[' || text[1] != '^') return std::nullopt;
  FootnoteStart start;
  const std::size_t end = scan_footnote_label(text, 2, InlineContainer::Block, start.label);
  if (end == std::string_view::npos || end >= text.size() || text[end] != ':') return std::nullopt;
  start.length = end + 1;
  return start;
}

}  // namespace tessaline::markdown
