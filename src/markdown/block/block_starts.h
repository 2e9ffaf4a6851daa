// Scans for the leaf block starts that are decided by one line alone. Each
// takes the line's content from its first non-space character on.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaline::markdown {

// The level (1 to 6) of the ATX heading `text` opens, or 0.
int atx_heading_marker(std::string_view text);

// The length of the opening code fence at the start of `text`, or 0.
std::size_t code_fence_length(std::string_view text);

// Whether `text` is a thematic break. When it is not, `failure` (if given)
// receives the offset at which that became certain: a later start inside
// the same run of marks fails there as well.
bool is_thematic_break(std::string_view text, std::size_t* failure = nullptr);

// The level (1 for "=", 2 for "-") of a setext underline, or 0.
int setext_underline_level(std::string_view text);

}  // namespace tessaline::markdown
