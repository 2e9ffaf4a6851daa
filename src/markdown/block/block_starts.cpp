/*
 * Decides from one line's content alone whether it opens an ATX heading or a code fence, is a
 * thematic break, or underlines a setext heading; 0 or false means no match.
 */
#include "markdown/block/block_starts.h"

#include "markdown/common/char_classes.h"

namespace tessaline::markdown {

int atx_heading_marker(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] == '#') ++n;
  if (n == 0 || n > 6) return 0;
  // A bare "##" is level 2, but "##a" gives 0.
  if (n < text.size() && text[n] != ' ' && text[n] != '\t') return 0;
  return static_cast<int>(n);
}

std::size_t code_fence_length(std::string_view text) {
  if (text.empty() || (text[0] != '`' && text[0] != '~')) return 0;
  const char fence = text[0];
  const std::size_t n = leading_run(text, fence);
  if (n < 3) return 0;
  // A later backtick on the line rules out a backtick fence: "``` a`" gives 0, while "~~~ a`"
  // gives 3.
  if (fence == '`' && text.find('`', n) != std::string_view::npos) return 0;
  return n;
}

bool is_thematic_break(std::string_view text, std::size_t* failure) {
  if (failure) *failure = 0;
  if (text.empty()) return false;
  const char c = text[0];
  if (c != '*' && c != '-' && c != '_') return false;
  std::size_t marks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char d = text[i];
    if (d == c) {
      ++marks;
    } else if (d != ' ' && d != '\t') {
      if (failure) *failure = i;
      return false;
    }
  }
  if (marks >= 3) return true;
  // Too few marks: "* *" fails at 3, its whole length, as a start further in would count even
  // fewer.
  if (failure) *failure = text.size();
  return false;
}

int setext_underline_level(std::string_view text) {
  if (text.empty() || (text[0] != '=' && text[0] != '-')) return 0;
  const char c = text[0];
  if (!only_spaces_or_tabs(text, leading_run(text, c))) return 0;
  return c == '=' ? 1 : 2;
}

}  // namespace tessaline::markdown
