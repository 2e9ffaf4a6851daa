// Which tilde runs may open or close a strikethrough.
#include "markdown/inline_state.h"
#include "markdown/unicode.h"

namespace tessaline::markdown {

// For the run text[start, end) of one or two tildes. The character before
// and after is taken from the inline text; its edges count as white space.
void InlineParserState::tilde_flanking(std::size_t start, std::size_t end,
                                       bool& can_open, bool& can_close) const {
  const bool pair = end - start == 2;
  bool whitespace_before = true;
  bool punctuation_before = false;
  bool tilde_before = false;
  if (start > 0) {
    const std::uint32_t cp = decode_utf8_before(text, start).code_point;
    whitespace_before = is_unicode_whitespace(cp);
    punctuation_before = is_unicode_punctuation(cp);
    tilde_before = cp == '~';
  }
  bool whitespace_after = true;
  bool punctuation_after = false;
  bool pipe_after = false;
  if (end < text.size()) {
    const std::uint32_t cp = decode_utf8(text, end).code_point;
    whitespace_after = is_unicode_whitespace(cp);
    punctuation_after = is_unicode_punctuation(cp);
    pipe_after = cp == '|';
  }
  can_open = !whitespace_after && (pair || whitespace_before || punctuation_before);
  if (where == InlineContainer::TableCell && pipe_after) can_open = false;
  can_close = !whitespace_before &&
              (whitespace_after || punctuation_after || tilde_before ||
               (pair && !punctuation_before));
}

}  // namespace tessaline::markdown
