// A parsed document: the source, its block tree and the walker that turns
// the tree into events, running the inline pass on each paragraph, heading
// and table cell when its events are reached. The parser reads a NUL byte
// as U+FFFD; when the source holds any, the events go out through
// NulFreeEvents, so that none of them holds a NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "events/render_event.h"
#include "markdown/block/block_parser.h"
#include "markdown/block/block_tree.h"
#include "markdown/common/pod_vector.h"
#include "markdown/document_context.h"
#include "markdown/inline/inline_parser.h"
#include "markdown/markdown_options.h"
#include "markdown/nul_free_events.h"

namespace tessaline::markdown {

class ParsedDocument {
 public:
  // A document with nothing read: start() reads one.
  ParsedDocument() = default;
  ParsedDocument(const ParsedDocument&) = delete;
  ParsedDocument& operator=(const ParsedDocument&) = delete;

  // Reads `source`, which must outlive the events, in place of whatever
  // was read before, the lists and buffers keeping their storage: one
  // document serves conversion after conversion without allocating once
  // its storage has grown to their sizes. A call that throws leaves a
  // document that is only fit to be destroyed.
  void start(std::string_view source, MarkdownOptions options);

  // The events not yet handed out, at least one unless the document is
  // exhausted (then none); they stay in place until the next call.
  std::span<const RenderEvent> next_batch();
  // The same events one at a time, drawn from next_batch(); not to be mixed
  // with it.
  bool next(RenderEvent& event);

  // What the storage kept for the next source grew with: the size of this
  // one, and the deepest nesting of blocks any source met (its stack of open
  // blocks keeps room for that many).
  std::size_t source_size() const { return tree_.source.size(); }
  std::size_t nesting_room() const { return block_scratch_.open.capacity(); }

 private:
  enum class Phase : std::uint8_t { Walk, Lines, Table, Inline, Done };

  struct ParsedBatch {
    std::span<const RenderEvent> events;
    NulFreeEvents::Origin origin;
  };
  // The events as the walk makes them; inline in next_batch, which runs it
  // once per batch.
  [[gnu::always_inline]] inline ParsedBatch next_parsed_batch();

  // Run once per node, the walk's small steps are kept inline: as calls
  // they would cost a tenth of the walk on documents of short blocks.
  [[gnu::always_inline]] inline void fill();  // puts the next events into pending_
  // Walk: leaves the innermost container or enters the next node.
  [[gnu::always_inline]] inline void step();
  void enter_node();
  void exit_container();
  // Gives back the storage of the nodes the walk has passed (see start()).
  void release_walked_nodes();
  [[gnu::always_inline]] inline void leave();  // moves on past the finished leaf block current_
  std::uint32_t attached(NodeIndex index);
  void emit_inline_block(const BlockNode& n);
  // The inline events of `content`, then inline_end_'s Close (set first). Inline in
  // its two callers: it runs once per paragraph, heading and table cell.
  [[gnu::always_inline]] inline void emit_inline(std::string_view content, InlineContainer where);
  // The inline events are out: end the block or cell. Inline in
  // next_parsed_batch, its one caller, as it runs once per inline block.
  [[gnu::always_inline]] inline void finish_inline();
  void emit_lines();
  void emit_table();
  // The walk stands in an item of a tight list.
  [[gnu::always_inline]] inline bool in_tight_item() const;
  const EventDetail* add_detail(const EventDetail& detail);

  // The events are made in their slots at the end of pending_, each one
  // cleared as a default event of its kind (all zero bytes apart from the
  // kind): a copy of an event made apart would cost twice the stores.
  [[gnu::always_inline]] RenderEvent& add_event(EventKind kind) {
    RenderEvent* const event = pending_.room(1);
    std::memset(static_cast<void*>(event), 0, sizeof(RenderEvent));
    event->kind = kind;
    pending_.commit(1);
    return *event;
  }
  [[gnu::always_inline]] RenderEvent& add_open(ElementKind element) {
    RenderEvent& event = add_event(EventKind::Open);
    event.element = element;
    return event;
  }
  [[gnu::always_inline]] RenderEvent& add_close(ElementKind element) {
    RenderEvent& event = add_event(EventKind::Close);
    event.element = element;
    return event;
  }
  [[gnu::always_inline]] void add_leaf(EventKind kind, std::string_view text) {
    add_event(kind).text = text;
  }
  // The Close that ends the inline events, if any.
  [[gnu::always_inline]] void add_inline_end() {
    if (walk_.inline_end.some) add_close(walk_.inline_end.element).level = walk_.inline_end.level;
  }

  // Made anew for every source; the inline parser keeps its storage while
  // the dialect stays the same.
  std::optional<DocumentContext> context_;
  std::optional<InlineParser> inline_parser_;
  MarkdownOptions options_;  // those inline_parser_ was made for
  BlockTree tree_;
  BlockScratch block_scratch_;
  // The detail records of block events; they live as long as the document,
  // and a deque keeps each one in place while events point at it. Made on
  // the first record: a deque allocates as it is made.
  std::optional<std::deque<EventDetail>> block_details_;
  PodVector<RenderEvent> pending_;
  // Joined contents of paragraphs and headings.
  std::string content_buffers_[2];
  // Made for a source that holds a NUL.
  std::optional<NulFreeEvents> nul_free_;
  // The containers entered and not yet left, innermost last: each one is
  // left once the walk reaches its Extent::end.
  PodVector<NodeIndex> containers_;

  // Where the walk over one source stands: start() sets it to these values.
  struct InlineEnd {
    bool some = false;  // none for the text of a paragraph in a tight item
    ElementKind element = ElementKind::Paragraph;
    std::uint8_t level = 0;
  };
  struct Walk {
    std::span<const RenderEvent> batch;  // next(): the batch being handed out
    std::size_t batch_pos = 0;
    unsigned content_buffer = 0;  // the one the next joined content goes into
    Phase phase = Phase::Walk;
    // While inline events are drawn: the phase to go on with once they are
    // out, and the event that ends their block or cell.
    Phase resume_phase = Phase::Walk;
    InlineEnd inline_end;
    // The sequence of Phase::Inline, started once its events are taken.
    std::string_view inline_content;
    InlineContainer inline_where = InlineContainer::Block;
    bool inline_started = false;
    bool has_nul = false;
    NodeIndex current = 0;  // the node entered next, or the leaf being emitted
    // Apart from `current`: next to it, the two stores of entering a
    // container are merged into one through a vector register, at twice
    // the instructions.
    std::size_t attachment = 0;         // the first attachment of a node not yet entered
    NodeIndex container_end = kNoNode;  // Extent::end of the innermost container, kept at hand
    std::uint32_t line = 0;             // Lines: the next line to emit
    TableFields table = {};             // Table: the table being emitted
    std::uint32_t row = 0;              // Table: the row being emitted
    std::uint32_t column = 0;           // Table: the next cell of that row
    std::size_t cell_position = 0;      // Table: where that cell is looked for in the row
    // A large tree's nodes behind the walk are given back to the system
    // once `current` reaches `release_at`; those before `released_to` are.
    NodeIndex release_at = kNoNode;
    const char* released_to = nullptr;
  };
  Walk walk_;
};

}  // namespace tessaline::markdown
