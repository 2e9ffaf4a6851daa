// The result string in the forms the host can take without transcoding it
// itself: a check for pure ASCII (which is Latin-1 as it stands) and a
// UTF-8 to UTF-16 transcoder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "html/byte_buffer.h"

namespace tessaline::source {

bool is_ascii(std::string_view text);

// Writes the UTF-16 code units of `utf8` to `out`, which has room for
// utf8.size() units (no sequence makes more units than it has bytes), and
// returns how many it wrote. Nothing when `utf8` is not valid UTF-8 in the
// strict sense of is_valid_utf8; `out` then holds garbage.
std::optional<std::size_t> utf8_to_utf16(std::string_view utf8, char16_t* out);

// The same, escaped on the way for a template literal as
// escape_template_literal does (source/module_text.h): `out` has room for
// utf8.size() units plus one for each escape that adds a backslash.
std::optional<std::size_t> utf8_to_utf16_template_escaped(std::string_view utf8, char16_t* out);

// utf8_to_utf16_template_escaped where the text is: the `size` bytes at
// `data`, of which the first `plain` are ASCII taken as they are and the
// rest is escaped, become `units` units over the first 2 * units bytes of
// the same buffer, which has that room. Works from the end, and so only
// where the units never fall behind the bytes still to be read (see
// ModuleTextShape::fits_in_place). False when a byte would be overwritten
// before it is read, or the text is not valid UTF-8, or `units` is not its
// number of units: the buffer then holds garbage.
bool utf8_to_utf16_in_place(char* data, std::size_t size, std::size_t plain, std::size_t units);

// Appends the UTF-8 form of `units` to `out`; a surrogate that is not half
// of a pair becomes U+FFFD, as the host writes such a string as UTF-8. May
// throw std::bad_alloc; `out` is then as it was.
void append_utf16_as_utf8(std::u16string_view units, ByteBuffer& out);

}  // namespace tessaline::source
