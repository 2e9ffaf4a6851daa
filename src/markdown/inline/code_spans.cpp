// Code spans: a backtick run, content, and a closing run of the same length.
#include "markdown/inline/code_spans.h"

#include <algorithm>

namespace tessaline::markdown {

// Offset of the next run of exactly `length` backticks at or after `from`,
// or kNoMatch; sets `line_ending` when one stands before that run. Every run
// met on the way is recorded by length, and once the whole rest of the text
// has been scanned a failing search costs O(1), so that the text is read
// about once however many unmatched runs it holds.
std::size_t InlineParserState::find_closing_backticks(std::size_t from, std::size_t length,
                                                      bool& line_ending) {
  if (backticks_scanned && (length >= backtick_runs.size() || backtick_runs[length] == kNoMatch ||
                            backtick_runs[length] < from)) {
    return kNoMatch;
  }
  const std::size_t n = text.size();
  std::size_t i = from;
  while (true) {
    i = find_backtick_or_line_ending(text, i);
    if (i == n) {
      backticks_scanned = true;
      return kNoMatch;
    }
    if (text[i] != '`') {
      line_ending = true;
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && text[j] == '`') ++j;
    const std::size_t run = j - i;
    if (run >= backtick_runs.size()) backtick_runs.resize(run + 1, kNoMatch);
    if (backtick_runs[run] == kNoMatch || backtick_runs[run] < i) {
      backtick_runs[run] = i;
    }
    if (run == length) return i;
    i = j;
  }
}

void InlineParserState::handle_code_span(std::size_t& pos, std::size_t open_end) {
  const std::size_t length = open_end - pos;
  bool has_line_ending = false;
  const std::size_t close = find_closing_backticks(open_end, length, has_line_ending);
  if (close == kNoMatch) {
    // The whole run is literal text.
    pos = open_end;
    return;
  }
  flush_text(pos);
  std::string_view content = text.substr(open_end, close - open_end);
  if (has_line_ending) {
    // Line endings become spaces (CR LF as one space).
    char* p = arena.allocate(content.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
      const char c = content[i];
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
      p[k++] = (c == '\r' || c == '\n') ? ' ' : c;
    }
    content = std::string_view(p, k);
  }
  // One space is stripped from each end when both ends hold one and the
  // content is not all spaces.
  if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ' &&
      content.find_first_not_of(' ') != std::string_view::npos) {
    content = content.substr(1, content.size() - 2);
  }
  if (has_line_ending) {
    push_item(ItemKind::CodeSpan, content);
  } else {
    push_source_item(ItemKind::CodeSpan, static_cast<std::size_t>(content.data() - text.data()),
                     content.size());
  }
  pos = close + length;
  run_start = pos;
}

}  // namespace tessaline::markdown
