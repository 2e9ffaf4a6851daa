// The inline pass: turns the raw content of one paragraph, heading or table
// cell into events (text, emphasis, links, code spans, raw HTML, breaks, and
// in the extended dialect strikethrough and footnote references).
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "events/render_event.h"
#include "markdown/document_context.h"

namespace tessaline::markdown {

// Where an inline sequence stands; a table cell reads "\|" differently.
enum class InlineContainer : std::uint8_t { Block, TableCell };

class InlineParserState;

class InlineParser {
 public:
  explicit InlineParser(DocumentContext& document);
  ~InlineParser();
  InlineParser(const InlineParser&) = delete;
  InlineParser& operator=(const InlineParser&) = delete;

  // Parses one inline sequence, whose events are then taken one at a time
  // with next(); `content` is as for parse(). Nothing is buffered per event.
  void start(std::string_view content, InlineContainer where);

  // Whether the events of `content` would be one text of the whole of it
  // (none when it is empty): it holds no byte that may start syntax. Such
  // content need not be started. A start() of the same content right
  // after it, unchanged in between, does not search that far again.
  bool plain(std::string_view content) const;

  // The next events of the sequence given to start(), made in a small
  // buffer owned by this parser (at most a few hundred at a time); an empty
  // span at its end. The span stays valid until the next call of any of
  // these functions; texts in the events, until the next call of start() or
  // parse().
  std::span<const RenderEvent> next_batch();
  // The same events written into out[0, room), `room` being two or more,
  // in place of this parser's buffer; returns their number, and `last`
  // tells whether the sequence ends with them (then a caller that knows
  // need not call again only to find it done). Not to be mixed with the
  // other ways of taking the events within one sequence.
  std::size_t fill(RenderEvent* out, std::size_t room, bool& last);

  // The same events one at a time, drawn from next_batch(): stores the next
  // one in `event` and returns true, or returns false at the end. Not to be
  // mixed with next_batch() within one sequence.
  bool next(RenderEvent& event);

  // Appends the events of one inline sequence to `out`, as next_batch()
  // makes them.
  //
  // `content` is the block's raw content: its lines joined by their own line
  // endings (LF, CR or CR LF), the leading whitespace of each line removed and
  // the trailing whitespace of the last line removed; for a table cell, the
  // cell's text. Texts in the appended events point into `content` or into
  // storage owned by this parser, valid until the next call of parse().
  void parse(std::string_view content, InlineContainer where, std::vector<RenderEvent>& out);

 private:
  std::unique_ptr<InlineParserState> state_;
  std::span<const RenderEvent> batch_;  // next(): the batch being handed out
  std::size_t batch_pos_ = 0;
};

}  // namespace tessaline::markdown
