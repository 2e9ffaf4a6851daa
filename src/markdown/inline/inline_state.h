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

#include "events/render_event.h"
#include "markdown/common/link_syntax.h"
#include "markdown/common/pod_vector.h"
#include "markdown/common/raw_html.h"
#include "markdown/common/text_arena.h"
#include "markdown/document_context.h"
#include "markdown/inline/inline_parser.h"

namespace tessaline::markdown {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Runs that no pending bracket can enclose are paired once this many wait.
inline constexpr std::size_t kPairingGroup = 256;

enum class ItemKind : std::uint8_t {
  Text,
  Delimiter,  // a run of "*", "_" or "~"; what is not used up stays text
  CodeSpan,
  RawHtml,
  SoftBreak,
  HardBreak,
  LinkOpen,  // a "[" or "![" that became a link or image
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
// run's remaining text and opening after it, as lists in `matches`, and the
// plain text that follows the run. How many
// characters each end gave up follows from the elements. Kept apart from
// Item so that the many other items stay small.
struct DelimiterUse {
  std::uint32_t opens = kNone;
  std::uint32_t closes = kNone;
  std::uint32_t trailing = 0;  // length of the text right after the run
};

// A list of elements in `matches` is named by the index of its first
// entry; a list of one element, the most common, is kept in place of that
// index as kSingleMatch plus the element.
inline constexpr std::uint32_t kSingleMatch = 0x80000000u;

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
  EventDetail detail;  // destination, title and reference label
};

// Where pairing stands: per kind of closer ("*" or "_", whether it can also
// open, its length modulo 3), the lowest run it may still pair with; for
// tildes one floor for all.
struct PairingState {
  std::uint32_t lowest[12] = {};
  std::uint32_t tilde_floor = 0;
};

// The pending "[" and "![", innermost last. Brackets that can no longer be
// reached by a "]" are dropped from the bottom, so the live ones are
// [bottom, end) of the list.
class BracketStack {
 public:
  bool empty() const { return list_.size() == bottom_; }
  std::size_t size() const { return list_.size() - bottom_; }
  Bracket& operator[](std::size_t i) { return list_[bottom_ + i]; }
  Bracket& back() { return list_.back(); }
  void push_back(const Bracket& bracket) { list_.push_back(bracket); }
  void pop_back() {
    list_.pop_back();
    if (empty()) clear();
  }
  void drop_bottom() {
    ++bottom_;
    if (empty()) clear();
  }
  void clear() {
    list_.clear();
    bottom_ = 0;
  }

 private:
  PodVector<Bracket> list_;
  std::size_t bottom_ = 0;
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
  // Here, to be inlined into InlineParser: it runs at least twice per
  // sequence, and the second time it only finds the sequence done.
  std::span<const RenderEvent> next_batch() {
    if (batch_begin == batch_end) {
      // Most sequences fit one batch: the call after it ends here.
      if (cursor.item == items.size() && !held_back) return {};
      fill_batch();
    }
    const std::span<const RenderEvent> events(batch.data() + batch_begin, batch_end - batch_begin);
    batch_begin = batch_end;
    return events;
  }
  // Writes the next events into out[0, room), `room` being two or more,
  // and returns their number; the caller's buffer in place of `batch`.
  std::size_t fill_events(RenderEvent* out, std::size_t room);

  // scanner (inline_parser.cpp)
  void scan();
  template <typename Search>
  void scan_from(std::size_t pos);
  void scan_with_table(std::size_t pos);
#if TESSALINE_BYTES16
  template <bool Tilde>
  TESSALINE_LOOKUP16_TARGET void scan_with_vectors(std::size_t pos);
#endif
#if TESSALINE_BYTES32
  template <bool Tilde>
  TESSALINE_BYTES32_TARGET void scan_with_wide_vectors(std::size_t pos);
#endif
  void flush_text(std::size_t end) {
    if (end <= run_start) return;
    // Text right after a delimiter run is kept with the run.
    if (!items.empty()) {
      const Item& last = items.back();
      if (last.kind == ItemKind::Delimiter && !last.side &&
          std::size_t{last.offset} + last.size == run_start && end - run_start <= 0xFFFFFFFFu &&
          uses.back().trailing == 0) {
        uses.back().trailing = static_cast<std::uint32_t>(end - run_start);
        return;
      }
    }
    if (end <= 0xFFFFFFFFu) {
      // A text right after the text of the last item extends that item,
      // unless that is a pending bracket, which may still become a link.
      if (!items.empty()) {
        Item& last = items.back();
        if (last.kind == ItemKind::Text && !last.side &&
            std::size_t{last.offset} + last.size == run_start &&
            (brackets.empty() || brackets.back().item + 1 != items.size())) {
          last.size += static_cast<std::uint32_t>(end - run_start);
          return;
        }
      }
      Item& item = items.emplace_back();
      item.offset = static_cast<std::uint32_t>(run_start);
      item.size = static_cast<std::uint32_t>(end - run_start);
      return;
    }
    push_item(ItemKind::Text, text.substr(run_start, end - run_start));
  }
  void push_item(ItemKind kind, std::string_view piece = {}) { push_new_item(kind, piece); }
  // An item whose text is text[start, start + size).
  void push_source_item(ItemKind kind, std::size_t start, std::size_t size) {
    if (start + size > 0xFFFFFFFFu) {
      push_new_item(kind, text.substr(start, size));
      return;
    }
    Item& item = items.emplace_back();
    item.kind = kind;
    item.offset = static_cast<std::uint32_t>(start);
    item.size = static_cast<std::uint32_t>(size);
  }
  void push_new_item(ItemKind kind, std::string_view piece) {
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
  // Inlined into the scan: it runs once per line of every paragraph.
  [[gnu::always_inline]] inline void handle_line_ending(std::size_t& pos, bool hard);
  bool push_bracket(std::size_t pos, bool image);
  std::size_t closers_after(std::size_t pos);
  void handle_character_reference(std::size_t& pos);
  void handle_angle_bracket(std::size_t& pos);

  // events (inline_events.cpp)
  void fill_batch();
  ElementKind match_element(std::uint32_t m) const {
    if (m >= kSingleMatch) return static_cast<ElementKind>(m - kSingleMatch);
    return matches[m].element;
  }
  std::uint32_t match_next(std::uint32_t m) const {
    return m >= kSingleMatch ? kNone : matches[m].next;
  }
  std::size_t used_by(std::uint32_t first, std::size_t length) const;

  // code spans (code_spans.h, code_spans.cpp)
  [[gnu::always_inline]] inline void handle_backticks(std::size_t& pos);
  void handle_code_span(std::size_t& pos, std::size_t open_end);
  std::size_t find_closing_backticks(std::size_t from, std::size_t length, bool& line_ending);

  // delimiter runs and their pairing (emphasis.cpp, strikethrough.cpp)
  void handle_delimiter_run(std::size_t& pos);
  void tilde_flanking(std::size_t start, std::size_t end, bool& can_open, bool& can_close) const;
  void pair_delimiters(std::size_t from, std::size_t to, PairingState& state,
                       PodVector<Delimiter>& stack);
  void pair_link_text(std::size_t bottom);
  void pair_ready();
  void pair_rest();
  void add_match(const Delimiter& opener, const Delimiter& closer, ElementKind element);

  // links and images (links.cpp)
  void handle_close_bracket(std::size_t& pos);
  bool try_inline_link(std::size_t after, std::size_t& end, std::string_view& destination,
                       std::string_view& title);
  const LinkReference* lookup_reference(std::string_view label);
  const LinkReference* lookup_normalized_reference(std::string_view key);
  const LinkReference* charge_reference(const LinkReference* ref);
  void make_link(const Bracket& opener, std::size_t close_pos, LinkKind kind,
                 std::string_view destination, std::string_view title,
                 std::string_view reference_label);
  // `raw` with escapes and character references resolved; resolved() is
  // for texts known to hold some.
  std::string_view resolve(std::string_view raw);
  std::string_view resolved(std::string_view raw);

  // footnote references (footnote_references.cpp)
  bool is_bracketed_footnote_label(std::size_t bracket, std::size_t* end, std::string* label);
  bool try_footnote_reference(const Bracket& opener, std::size_t close_pos, std::size_t& pos);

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
  // The text InlineParser::plain() last found not plain and its first
  // special byte, for the scan of that text.
  std::string_view searched;
  std::size_t first_special = 0;

  // The "]" in `text` from `closers_counted_to` on: each one ends at most
  // one pending bracket, so brackets deeper than their number stay text.
  std::size_t closers_counted_to = 0;
  std::size_t closers_left = 0;
  bool closers_counted = false;

  // Lists that grow with the paragraph, up to one item per byte or so.
  PodVector<Item> items;
  PodVector<std::string_view> side_texts;
  PodVector<DelimiterUse> uses;
  PodVector<MatchedElement> matches;
  std::uint32_t close_tail = kNone;  // last entry of the current closer's list
  PodVector<Delimiter> delimiters;
  BracketStack brackets;
  PodVector<LinkData> links;
  // Runs outside links are paired as soon as no pending bracket may still
  // enclose them: delimiters[0, paired_to) are paired, the openers among
  // them wait in `openers`.
  PairingState pairing;
  PodVector<Delimiter> openers;
  std::size_t paired_to = 0;
  PodVector<Delimiter> link_openers;
  // Offsets in `text` of the pipes whose backslash was removed.
  std::vector<std::uint32_t> removed_backslashes;

  // Code spans: for each backtick run length, the last offset at which a
  // run of that length was seen, once the rest of the text was scanned.
  std::vector<std::size_t> backtick_runs;
  bool backticks_scanned = false;

  // Events are made a batch at a time; batch[batch_begin, batch_end) are
  // made and not yet handed out, and `held_back` says that `held` is a
  // text event kept back from the last batch, which begins the next one.
  EventCursor cursor;
  std::vector<RenderEvent> batch;
  std::size_t batch_begin = 0;
  std::size_t batch_end = 0;
  bool held_back = false;
  RenderEvent held;

  RawHtmlMemo html_memo;
  TitleScanMemo title_memo;
  TextArena arena;
  std::string scratch;
};

}  // namespace tessaline::markdown
