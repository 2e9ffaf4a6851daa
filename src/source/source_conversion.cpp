/*
 * Converts Markdown held in memory to HTML or module text in one reserved string, reporting
 * exhausted memory as an empty optional.
 */
#include "source/source_conversion.h"

#include <new>

#include "core/convert.h"
#include "source/module_text.h"
#include "source/nul_bytes.h"

namespace tessaline::source {
std::size_t html_room(std::string_view source) {
  // A 1000-byte source with 10 NULs gets 1000 + 250 + 20 + 64 = 1334.
  return source.size() + source.size() / 4 + 2 * count_nul_bytes(source) + 64;
}

std::optional<std::string> convert_source(SourceText source, bool extensions, ResultForm form) {
  try {
    std::string text(form == ResultForm::ModuleText ? kModuleTextStart : "");
    text.reserve(text.size() + html_room(source.view()));
    convert_markdown(source.view(), MarkdownOptions::for_extensions(extensions), text);
    // Freed before the escaping step, which may reallocate the string.
    source = SourceText();
    if (form == ResultForm::ModuleText) finish_module_text_in_place(text);
    return text;
  } catch (const std::bad_alloc&) {
    // Everything the conversion held is released on the way out.
    return std::nullopt;
  }
}

}  // namespace tessaline::source
