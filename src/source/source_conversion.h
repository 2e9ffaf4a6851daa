// The conversion step shared by processMarkdown and htmlOfFile: a source
// read into its own buffer, turned into HTML or into module text.
#pragma once

#include <optional>
#include <string>

#include "source/source_file.h"

namespace tessaline::source {

enum class ResultForm { Html, ModuleText };

// The HTML, or the module text, of the Markdown in `source`; nothing when
// memory ran out on the way. The source is released as soon as the HTML
// exists. Module text is built where the HTML was written, so that the
// HTML and the module text are never held at once.
std::optional<std::string> convert_source(SourceText source, bool extensions, ResultForm form);

// The room to reserve for the HTML of `source`: what convert_markdown()
// would reserve, plus what its NULs add, so that a source of many NULs
// does not grow the HTML step by step.
std::size_t html_room(std::string_view source);

}  // namespace tessaline::source
