#include "markdown/block/reference_definitions.h"

#include <string>

#include "markdown/common/link_syntax.h"

namespace tessaline::markdown {

namespace {

// Offset just past the line ending at or after `pos` when only spaces and
// tabs stand before it (or the end of the text), else kNoMatch.
std::size_t end_of_blank_rest(std::string_view text, std::size_t pos) {
  const std::size_t n = text.size();
  while (pos < n && is_space_or_tab(text[pos])) ++pos;
  if (pos == n) return n;
  if (text[pos] == '\r') {
    return pos + 1 < n && text[pos + 1] == '\n' ? pos + 2 : pos + 1;
  }
  if (text[pos] == '\n') return pos + 1;
  return kNoMatch;
}

// `raw` with its escapes and character references resolved, in `buffer`
// when that changes it; `lasts` tells whether the text returned outlives
// the paragraph.
LinkReferences::Text resolved(std::string_view raw, std::string& buffer, bool raw_lasts) {
  if (!has_escapes_or_references(raw)) return {raw, raw_lasts};
  buffer.clear();
  append_resolved(buffer, raw);
  return {buffer, false};
}

// One definition starting at `pos`; returns the offset after it or kNoMatch.
std::size_t parse_one_definition(std::string_view text, std::size_t pos, DocumentContext& document,
                                 bool content_lasts, TitleScanMemo& memo, std::string& destination,
                                 std::string& title) {
  const std::size_t n = text.size();
  while (pos < n && is_space_or_tab(text[pos])) ++pos;
  if (pos >= n || text[pos] != '[') return kNoMatch;
  const std::size_t label_end = scan_link_label(text, pos);
  if (label_end == kNoMatch || label_end >= n || text[label_end] != ':') {
    return kNoMatch;
  }
  const std::string_view label = text.substr(pos + 1, label_end - pos - 2);
  std::size_t i = skip_link_whitespace(text, label_end + 1);
  std::string_view raw_destination;
  const std::size_t destination_end = scan_link_destination(text, i, raw_destination);
  if (destination_end == kNoMatch) return kNoMatch;

  std::string_view raw_title;
  bool has_title = false;
  std::size_t end = kNoMatch;
  const std::size_t title_start = skip_link_whitespace(text, destination_end);
  if (title_start > destination_end && title_start < n) {
    const std::size_t title_end = scan_link_title(text, title_start, raw_title, &memo);
    if (title_end != kNoMatch) {
      end = end_of_blank_rest(text, title_end);
      has_title = end != kNoMatch;
    }
  }
  if (!has_title) {
    // Without a title the destination must end its line.
    end = end_of_blank_rest(text, destination_end);
    if (end == kNoMatch) return kNoMatch;
  }
  // A text with escapes or references is resolved into a buffer that
  // serves every definition of the paragraph, and the table copies it; the
  // others (most destinations) go to the table as written, kept as views
  // when they lie in the source.
  document.references.add(
      LinkReferences::Text{label, content_lasts},
      resolved(raw_destination, destination, content_lasts),
      has_title ? resolved(raw_title, title, content_lasts) : LinkReferences::Text{});
  return end;
}

}  // namespace

std::size_t parse_reference_definitions(std::string_view content, DocumentContext& document,
                                        bool content_lasts) {
  TitleScanMemo memo;
  std::string destination;
  std::string title;
  std::size_t pos = 0;
  while (pos < content.size()) {
    const std::size_t next =
        parse_one_definition(content, pos, document, content_lasts, memo, destination, title);
    if (next == kNoMatch) break;
    pos = next;
  }
  return pos;
}

}  // namespace tessaline::markdown
