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

// The first step of convert_source: the HTML, or for module text
// kModuleTextStart followed by the HTML, not yet escaped (see
// finish_module_text_in_place), with room reserved for the end of it, and
// with `utf16_room` for its UTF-16 form as well when the source is not
// ASCII.
std::optional<std::string> render_source(SourceText source, bool extensions, ResultForm form,
                                         bool utf16_room);

}  // namespace tessaline::source
