// The inline pass: turns the raw content of one paragraph, heading or table
// cell into events (text, emphasis, links, code spans, raw HTML, breaks, and
// in the extended dialect strikethrough and footnote references).
//
// Also the few inline-syntax helpers that the block pass needs.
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

  // Stores the next event of the sequence given to start() in `event` and
  // returns true, or returns false at its end. Texts in the events stay
  // valid until the next call of start() or parse().
  bool next(RenderEvent& event);

  // The next events of the sequence given to start(), made in a small
  // buffer owned by this parser (at most a few hundred at a time); an empty
  // span at its end. The span stays valid until the next call of any of
  // these functions; the texts, as for next().
  std::span<const RenderEvent> next_batch();

  // Appends the events of one inline sequence to `out`.
  //
  // `content` is the block's raw content: its lines joined by their own line
  // endings (LF, CR or CR LF), the leading whitespace of each line removed and
  // the trailing whitespace of the last line removed; for a table cell, the
  // cell's text. Texts in the appended events point into `content` or into
  // storage owned by this parser, valid until the next call of parse().
  void parse(std::string_view content, InlineContainer where,
             std::vector<RenderEvent>& out);

 private:
  std::unique_ptr<InlineParserState> state_;
};

// Reads link reference definitions from the start of a paragraph's raw
// content (same form as InlineParser::parse takes), adding each one to
// `document.references` (the first definition of a label wins). Returns the
// number of bytes of `content` they take: 0, or an offset just past a line
// ending, or content.size().
std::size_t parse_reference_definitions(std::string_view content,
                                        DocumentContext& document);

// Appends `raw` with backslash escapes and character references resolved
// (as for a code fence's info string).
void append_unescaped(std::string& out, std::string_view raw);

// Scans a footnote label starting right after "[^" at `start`. On success
// returns the offset just past the closing "]" and stores the label in its
// normalised form (whitespace runs collapsed, trimmed, escapes as written) in
// `label`; otherwise returns std::string_view::npos.
std::size_t scan_footnote_label(std::string_view text, std::size_t start,
                                InlineContainer where, std::string& label);

}  // namespace tessaline::markdown
