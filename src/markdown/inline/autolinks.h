// Autolinks: an absolute URI or an e-mail address between "<" and ">".
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaline::markdown {

// An autolink starting at text[pos] == '<'. Returns the offset just past
// its ">" or npos; sets `email` for an e-mail address.
std::size_t scan_autolink(std::string_view text, std::size_t pos, bool& email);

}  // namespace tessaline::markdown
