// The checks of one input under the conversion options: front matter,
// heading ids and the headings list, the raw HTML modes, safe URLs and a
// highlighter. Each failure ends the process with a message, as the other
// checks do.
#pragma once

#include <string_view>

namespace tessaline::fuzz {

void check_options(std::string_view input);

}  // namespace tessaline::fuzz
