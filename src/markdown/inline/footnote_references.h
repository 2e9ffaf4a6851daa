// Footnote labels as both passes read them: the label of a reference
// "[^label]" and of a definition "[^label]:" have one grammar.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "markdown/inline/inline_parser.h"

namespace tessaline::markdown {

// Scans a footnote label starting right after "[^" at `start`. On success
// returns the offset just past the closing "]" and stores the label in its
// normalised form (whitespace runs collapsed, trimmed, escapes as written) in
// `label`; otherwise returns std::string_view::npos.
std::size_t scan_footnote_label(std::string_view text, std::size_t start, InlineContainer where,
                                std::string& label);

}  // namespace tessaline::markdown
