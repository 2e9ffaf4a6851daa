// The Markdown parser: reads the block structure of the whole document when
// constructed, then yields the document's events one at a time, parsing the
// inline content of each block only when its events are pulled.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "events/render_event.h"
#include "markdown/markdown_options.h"

namespace tessaline {

namespace markdown {
class ParsedDocument;
}

class MarkdownParser {
 public:
  // `source` must outlive the parser; events may point into it.
  MarkdownParser(std::string_view source, MarkdownOptions options);
  ~MarkdownParser();
  MarkdownParser(const MarkdownParser&) = delete;
  MarkdownParser& operator=(const MarkdownParser&) = delete;

  // Stores the next event in `event` and returns true, or returns false once
  // the document is exhausted. The texts of an event stay valid until the
  // parser has moved past the block that holds it.
  bool next(RenderEvent& event);

  // The same stream in batches, without copying each event: the events not
  // yet handed out, at least one unless the document is exhausted (then
  // none). A batch stays valid until the next call of either function.
  std::span<const RenderEvent> next_batch();

 private:
  std::unique_ptr<markdown::ParsedDocument> document_;
};

}  // namespace tessaline
