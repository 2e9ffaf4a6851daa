// The seven kinds of HTML block: which one a line opens, and whether a line
// ends a block of kinds 1 to 5 (kinds 6 and 7 end at a blank line).
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaline::markdown {

// The kind (1 to 7) of HTML block that `text` opens, or 0. `text` starts at
// the "<". Kind 7 is only considered when `allow_kind7` is set, since it
// cannot interrupt a paragraph.
int html_block_start(std::string_view text, bool allow_kind7);

// Whether `line` holds the end condition of an HTML block of kind 1 to 5.
bool html_block_ends(int kind, std::string_view line);

// For a block of kind 2 to 5, which ends on the first line that holds its
// end ("-->", "?>", ">" or "]]>", none of which spans a line ending): the
// offset of the ">" of the first end in text[from, size), or npos, as for
// any other kind.
std::size_t find_html_block_end(int kind, std::string_view text, std::size_t from);

}  // namespace tessaline::markdown
