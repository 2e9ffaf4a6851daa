// Inline raw HTML: open and closing tags, comments, processing
// instructions, declarations and CDATA sections.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaline::markdown {

// Positions after which a terminator is known to be absent, so that many
// unterminated openers cost one scan of the rest of the text, not one each.
struct RawHtmlMemo {
  std::size_t no_comment_end_after = std::string_view::npos;      // "-->"
  std::size_t no_instruction_end_after = std::string_view::npos;  // "?>"
  std::size_t no_cdata_end_after = std::string_view::npos;        // "]]>"
  std::size_t no_gt_after = std::string_view::npos;               // ">"
  std::size_t no_double_quote_after = std::string_view::npos;
  std::size_t no_single_quote_after = std::string_view::npos;
};

// An open or closing tag starting at text[pos] == '<'. Returns the offset
// just past it, or npos. The one tag grammar: inline raw HTML and the start
// of an HTML block of kind 7 both read tags with it.
std::size_t scan_html_tag(std::string_view text, std::size_t pos, RawHtmlMemo& memo);

// An HTML item starting at text[pos] == '<'. Returns the offset just past
// it, or npos.
std::size_t scan_raw_html(std::string_view text, std::size_t pos, RawHtmlMemo& memo);

}  // namespace tessaline::markdown
