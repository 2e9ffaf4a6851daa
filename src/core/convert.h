// Markdown source in, HTML out: the one conversion that the add-on, the
// command line, the tests, the benchmarks and the fuzzer share.
#pragma once

#include <string>
#include <string_view>

#include "html/byte_buffer.h"
#include "markdown/markdown_options.h"

namespace tessaline {

// Appends the HTML of `source` in the dialect `options` selects to `html`.
void convert_markdown(std::string_view source, MarkdownOptions options, std::string& html);

// The same into a ByteBuffer, which grows without clearing its new room.
// May throw std::bad_alloc.
void convert_markdown(std::string_view source, MarkdownOptions options, ByteBuffer& html);

}  // namespace tessaline
