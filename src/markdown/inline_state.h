// The working state of the inline pass, shared by the files that implement
// its parts (scanner, code spans, emphasis, links, extensions).
//
// Parsing one inline sequence builds a flat list of items (text pieces,
// delimiter runs, code spans, link brackets, ...) in document order. Links
// are resolved while scanning, by bracket matching; emphasis and
// strikethrough are resolved afterwards by pairing delimiter runs, which
// only records on each run which elements open after it or close before it.
// The events are then written out in one pass over the items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "html/render_event.h"
#include "markdown/document_context.h"
#include "markdown/inline_parser.h"
#include "markdown/link_syntax.h"
#include "markdown/pod_vector.h"
#include "markdown/raw_html.h"
#include "markdown/text_arena.h"

namespace tessaline::markdown {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

enum class ItemKind : std::uint8_t {
  Text,
  Delimiter,  // a run of "*", "_" or "~"; what is not used up stays text
  CodeSpan,
  RawHtml,
  SoftBreak,
  HardBreak,
  LinkOpen,   // a "[" or "![" that became a link or image
  LinkClose,
  FootnoteRef,
};

// One item is kept per piece of syntax, so it is small: its text is an
// offset and length in `text`, or, for the few texts that lie elsewhere
// (resolved references, code spans with line endings, cell texts as
// written), an index into `side_texts`. A LinkOpen keeps its index into
// `links` in `offset`; the n-th Delimiter item has the n-th entry of `uses`.
struct Item {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  ItemKind kind = ItemKind::Text;
  bool image = false;  // LinkOpen, LinkClose
  bool side = false;   // the text is side_texts[offset]
};

// What pairing did with one delimiter run: the elements closing before the
// run's remaining text and opening after it, as lists in `matches`. How many
// characters each end gave up follows from the elements. Kept apart from
// Item so that the many other items stay small.
struct DelimiterUse {
  std::uint32_t opens = kNone;
  std::uint32_t closes = kNone;
};

struct MatchedElement {
  ElementKind element;
  std::uint32_t next;
};

struct Delimiter {
  std::uint32_t use;       // index into `uses`
  std::uint32_t count;     // characters not yet used
  std::uint32_t original;  // length of the run as written
  char ch;
  bool can_open;
  bool can_close;
};

struct Bracket {
  std::uint32_t item;        // the "[" or "![" item
  std::uint32_t delimiters;  // delimiters.size() when pushed
  bool image;
  bool active;
};

struct LinkData {
  LinkKind kind;
  std::string_view destination;
  std::string_view title;
  std::string_view reference_label;
};

// Where the walk that turns items into events stands: at an item, and
// within a delimiter run at its closing or its opening elements.
enum class RunStage : std::uint8_t { Start, Closes, Opens };

struct EventCursor {
  std::uint32_t item = 0;
  std::uint32_t use = 0;  // entry of `uses` for the next Delimiter item
  std::uint32_t match = kNone;
  RunStage stage = RunStage::Start;
};

class InlineParserState {
 public:
  explicit InlineParserState(DocumentContext& document);

  void start(std::string_view content, InlineContainer where);
  bool next(RenderEvent& event);
  std::span<const RenderEvent> next_batch();

  // scanner (inline_parser.cpp)
  void scan();
  void flush_text(std::size_t end) {
    if (end > run_start) {
      push_item(ItemKind::Text, text.substr(run_start, end - run_start));
    }
  }
  void push_item(ItemKind kind, std::string_view piece = {}) {
    Item& item = items.emplace_back();
    item.kind = kind;
    if (piece.empty()) return;
    // Compared as addresses: `piece` need not point into `text`.
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(piece.data()) - from;
    if (reinterpret_cast<std::uintptr_t>(piece.data()) >= from &&
        at + piece.size() <= text.size() && at + piece.size() <= 0xFFFFFFFFu) {
      item.offset = static_cast<std::uint32_t>(at);
      item.size = static_cast<std::uint32_t>(piece.size());
      return;
    }
    item.side = true;
    item.offset = static_cast<std::uint32_t>(side_texts.size());
    side_texts.push_back(piece);
  }
  std::string_view item_text(const Item& item) const {
    if (item.side) return side_texts[item.offset];
    return {text.data() + item.offset, item.size};
  }
  // Offset of the "[" of a bracket.
  std::size_t bracket_position(const Bracket& bracket) const {
    return static_cast<std::size_t>(item_text(items[bracket.item]).data() - text.data()) +
           (bracket.image ? 1 : 0);
  }
  void handle_line_ending(std::size_t& pos, bool hard);
  void handle_character_reference(std::size_t& pos);
  void handle_angle_bracket(std::size_t& pos);

  // events (inline_events.cpp)
  void fill_batch();
  std::size_t used_by(std::uint32_t first, std::size_t length) const;

  // code spans (code_spans.cpp)
  void handle_backticks(std::size_t& pos);
  std::size_t find_closing_backticks(std::size_t from, std::size_t length,
                                    bool& line_ending);

  // delimiter runs and their pairing (emphasis.cpp, strikethrough.cpp)
  void handle_delimiter_run(std::size_t& pos);
  void tilde_flanking(std::size_t start, std::size_t end, bool& can_open,
                      bool& can_close) const;
  void process_emphasis(std::size_t bottom);
  void add_match(std::uint32_t opener, std::uint32_t closer, ElementKind element);

  // links and images (links.cpp)
  void handle_close_bracket(std::size_t& pos);
  bool try_inline_link(std::size_t after, std::size_t& end,
                       std::string_view& destination, std::string_view& title);
  const LinkReference* lookup_reference(std::string_view label);
  void make_link(const Bracket& opener, std::size_t close_pos, LinkKind kind,
                 std::string_view destination, std::string_view title,
                 std::string_view reference_label);
  std::string_view resolve(std::string_view raw);

  // footnote references (footnote_references.cpp)
  bool is_bracketed_footnote_label(std::size_t bracket, std::size_t* end,
                                   std::string* label);
  bool try_footnote_reference(const Bracket& opener, std::size_t close_pos,
                              std::size_t& pos);

  // table cells (table_cell_escapes.cpp)
  std::string_view prepare_cell_text(std::string_view cell);
  std::string_view as_written(std::size_t start, std::size_t end) const;

  DocumentContext& document;
  bool strikethrough = false;
  bool footnotes = false;

  std::string_view text;      // what is parsed (a cell without "\" before "|")
  std::string_view original;  // the content as handed over
  InlineContainer where = InlineContainer::Block;
  std::size_t run_start = 0;  // start of the pending text run

  // Lists that grow with the paragraph, up to one item per byte or so.
  PodVector<Item> items;
  PodVector<std::string_view> side_texts;
  PodVector<DelimiterUse> uses;
  PodVector<MatchedElement> matches;
  PodVector<Delimiter> delimiters;
  PodVector<Bracket> brackets;
  PodVector<LinkData> links;
  PodVector<std::uint32_t> openers;  // pairing stack
  // Offsets in `text` of the pipes whose backslash was removed.
  std::vector<std::uint32_t> removed_backslashes;

  // Code spans: for each backtick run length, the last offset at which a
  // run of that length was seen, once the rest of the text was scanned.
  std::vector<std::size_t> backtick_runs;
  bool backticks_scanned = false;

  // Events are made a batch at a time; batch[batch_begin, batch_end) are
  // made and not yet handed out, and `held_back` says that the batch's last
  // slot holds a text event that begins the next batch.
  EventCursor cursor;
  std::vector<RenderEvent> batch;
  std::size_t batch_begin = 0;
  std::size_t batch_end = 0;
  bool held_back = false;

  RawHtmlMemo html_memo;
  TitleScanMemo title_memo;
  TextArena arena;
  std::string scratch;
};

}  // namespace tessaline::markdown
