// Finding the next byte of inline content that may start syntax. This is
// the innermost loop of the inline pass, so it has a vector fast path; the
// result never depends on which path runs.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaline::markdown {

// The first offset at or after `pos` whose byte is one of
// "\n \r \\ ` * _ [ ] ! < &" (and "~" when `tilde`), or text.size().
std::size_t find_special(std::string_view text, std::size_t pos, bool tilde);

// find_special(text, 0, tilde), with short texts looked at byte by byte.
std::size_t first_special(std::string_view text, bool tilde);

// The number of bytes equal to `byte` in text[from, to).
std::size_t count_byte(std::string_view text, std::size_t from, std::size_t to, char byte);

// The first offset at or after `pos` holding "`", "\n" or "\r", or
// text.size(): what the search for a code span's closing run stops at.
std::size_t find_backtick_or_line_ending(std::string_view text, std::size_t pos);

}  // namespace tessaline::markdown
