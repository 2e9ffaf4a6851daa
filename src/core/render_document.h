// The conversion with every option: front matter taken off first, then the
// renderer with the render options and, for heading identifiers and the
// headings list, an observer of its headings. With default options it is
// exactly convert_markdown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/headings.h"
#include "html/byte_buffer.h"
#include "html/render_options.h"
#include "markdown/markdown_options.h"

namespace tessaline {

struct DocumentOptions {
  MarkdownOptions dialect = MarkdownOptions::extended();
  RenderOptions render;
  bool heading_ids = false;
  bool front_matter = false;
  bool collect_headings = false;
};

struct RenderedDocument {
  // A ByteBuffer, which grows without clearing: a std::string would have
  // every byte of the HTML cleared before it is written.
  ByteBuffer html;
  HeadingList headings;                     // filled with collect_headings
  std::optional<std::string> front_matter;  // the YAML text, when there was a block
};

// Converts `source` into `result`, which is cleared first. May throw
// std::bad_alloc, and whatever the highlighter throws; `result` is then
// left in an unspecified state.
void render_document(std::string_view source, const DocumentOptions& options,
                     RenderedDocument& result);

}  // namespace tessaline
