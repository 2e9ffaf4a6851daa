// Heading attribute blocks: "{#id .class name=value}" closing a heading.
#pragma once

#include <cstddef>
#include <string_view>

#include "events/render_event.h"

namespace tessaline::markdown {

// The offset of the "{" of the attribute block that ends `span`, ignoring
// trailing spaces, tabs, CR and LF, or npos when the span ends in none. The
// block's inside runs from just after the "{" to the last "}".
std::size_t find_attribute_block(std::string_view span);

// The inside of the block found in `span` at `brace`.
std::string_view attribute_block_inside(std::string_view span, std::size_t brace);

// Splits the inside of a block into pieces and adds them to `out`. Returns
// whether anything was added.
bool parse_attribute_block(std::string_view inside, HeadingDecoration& out);

}  // namespace tessaline::markdown
