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

  // The document's events in batches, without copying each event: the
  // events not yet handed out, at least one unless the document is
  // exhausted (then none). A batch stays valid until the next call; the
  // texts of an event, until the parser has moved past the block that holds
  // it.
  std::span<const RenderEvent> next_batch();

  // The same stream one event at a time, drawn from next_batch(), so that
  // both read what the renderer reads: stores the next event in `event` and
  // returns true, or returns false once the document is exhausted. A parser
  // is read with one of the two functions.
  bool next(RenderEvent& event);

 private:
  // Hands the document back to its thread, for the next parser made there.
  struct GiveBack {
    void operator()(markdown::ParsedDocument* document) const noexcept;
  };
  std::unique_ptr<markdown::ParsedDocument, GiveBack> document_;
};

}  // namespace tessaline
