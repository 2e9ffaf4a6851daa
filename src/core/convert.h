// Markdown source in, HTML out: the one conversion that the add-on, the
// command line, the tests, the benchmarks and the fuzzer share.
#pragma once

#include <string>
#include <string_view>

#include "markdown/markdown_options.h"

namespace tessaline {

// Appends the HTML of `source` in the dialect `options` selects to `html`.
void convert_markdown(std::string_view source, MarkdownOptions options, std::string& html);

}  // namespace tessaline
