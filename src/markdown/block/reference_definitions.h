// Link reference definitions: read from the start of a paragraph's content
// when the paragraph closes (or becomes a heading or a table).
#pragma once

#include <cstddef>
#include <string_view>

#include "markdown/document_context.h"

namespace tessaline::markdown {

// Reads link reference definitions from the start of a paragraph's raw
// content (its lines joined by their own line endings, as block_content
// gives it), adding each one to `document.references` (the first definition
// of a label wins). Returns the number of bytes of `content` they take: 0,
// or an offset just past a line ending, or content.size(). When
// `content_lasts`, content stays valid as long as the document (a view into
// its source): the definitions then keep views into it where they can.
std::size_t parse_reference_definitions(std::string_view content, DocumentContext& document,
                                        bool content_lasts = false);

}  // namespace tessaline::markdown
