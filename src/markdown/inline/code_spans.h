// Code spans: the common one, which closes at the next backtick of its
// line, made where the scan stands (this header is for the scan's file);
// every other run of backticks goes to handle_code_span (code_spans.cpp).
#pragma once

#include "markdown/inline/inline_scanner.h"
#include "markdown/inline/inline_state.h"

namespace tessaline::markdown {

inline void InlineParserState::handle_backticks(std::size_t& pos) {
  const std::size_t n = text.size();
  const char* s = text.data();
  std::size_t open_end = pos + 1;
  while (open_end < n && s[open_end] == '`') ++open_end;
  // The bytes this search reads are read by the scan anyway when the span
  // does not close there.
  const std::size_t close = find_backtick_or_line_ending(text, open_end);
  std::size_t close_end = close;
  while (close_end < n && s[close_end] == '`') ++close_end;
  if (close_end - close != open_end - pos) {
    handle_code_span(pos, open_end);
    return;
  }
  flush_text(pos);
  std::size_t from = open_end;
  std::size_t to = close;
  // One space is stripped from each end when both ends hold one and the
  // content is not all spaces.
  if (to - from >= 2 && s[from] == ' ' && s[to - 1] == ' ' &&
      text.substr(from, to - from).find_first_not_of(' ') != std::string_view::npos) {
    ++from;
    --to;
  }
  push_source_item(ItemKind::CodeSpan, from, to - from);
  pos = close_end;
  run_start = pos;
}

}  // namespace tessaline::markdown
