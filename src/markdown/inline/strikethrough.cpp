// Which tilde runs may open or close a strikethrough.
#include "markdown/common/unicode.h"
#include "markdown/inline/inline_state.h"

namespace tessaline::markdown {

// For the run text[start, end) of one or two tildes. The character before
// and after is taken from the inline text; its edges count as white space.
void InlineParserState::tilde_flanking(std::size_t start, std::size_t end, bool& can_open,
                                       bool& can_close) const {
  const bool pair = end - start == 2;
  const FlankClass before = flank_class_before(text, start);
  const FlankClass after = flank_class_at(text, end);
  const bool whitespace_before = before == FlankClass::Whitespace;
  const bool punctuation_before = before == FlankClass::Punctuation;
  const bool whitespace_after = after == FlankClass::Whitespace;
  const bool punctuation_after = after == FlankClass::Punctuation;
  // A malformed byte never equals "~" or "|", so the raw bytes decide these.
  const bool tilde_before = start > 0 && text[start - 1] == '~';
  const bool pipe_after = end < text.size() && text[end] == '|';
  can_open = !whitespace_after && (pair || whitespace_before || punctuation_before);
  if (where == InlineContainer::TableCell && pipe_after) can_open = false;
  can_close = !whitespace_before && (whitespace_after || punctuation_after || tilde_before ||
                                     (pair && !punctuation_before));
}

}  // namespace tessaline::markdown
