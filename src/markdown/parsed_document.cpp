#include "markdown/parsed_document.h"

#include "markdown/block/block_parser.h"
#include "markdown/block/tables.h"
#include "markdown/common/page_release.h"
#include "markdown/common/replacement_character.h"

namespace tessaline::markdown {

namespace {

constexpr std::string_view kSpaces = "    ";
// Events are gathered up to about this many before a batch goes out: enough
// that the call per batch does not count, few enough to stay in the cache.
constexpr std::size_t kBatchEvents = 256;
// The least room in which a batch takes inline events; with less, they
// begin the next batch.
constexpr std::size_t kInlineRoom = 16;
constexpr std::string_view kLineFeed = "\n";
// Trees of at least this many nodes give back the storage of the nodes the
// walk has passed, every so many nodes: on a document of short blocks the
// nodes take a tenth of the input or more, and the HTML grows while they
// are resident.
constexpr std::size_t kReleasingNodes = (256u << 10) / sizeof(BlockNode);
constexpr NodeIndex kReleaseStride = (64u << 10) / sizeof(BlockNode);

// The flags an inline parser is made for.
bool same_dialect(MarkdownOptions a, MarkdownOptions b) {
  for (const MarkdownFlag flag :
       {MarkdownFlag::Tables, MarkdownFlag::Footnotes, MarkdownFlag::Strikethrough,
        MarkdownFlag::TaskLists, MarkdownFlag::HeadingAttributes}) {
    if (a.has(flag) != b.has(flag)) return false;
  }
  return true;
}

}  // namespace

void ParsedDocument::start(std::string_view source, MarkdownOptions options) {
  // The inline parser refers to the context, which is made anew in the
  // same place.
  context_.emplace(source, options);
  if (!inline_parser_ || !same_dialect(options, options_)) {
    inline_parser_.emplace(*context_);
    options_ = options;
  }
  tree_.reset(source);
  if (block_details_) block_details_->clear();
  pending_.clear();
  containers_.clear();
  walk_ = Walk{};
  walk_.has_nul = holds_nul(source);
  if (walk_.has_nul) {
    nul_free_.emplace();
  } else {
    nul_free_.reset();
  }
  BlockParser parser(tree_, *context_, block_scratch_);
  parser.parse();
  pending_.reserve(kBatchEvents + 8);
  if (tree_.nodes.size() >= kReleasingNodes) {
    walk_.release_at = kReleaseStride;
    walk_.released_to = reinterpret_cast<const char*>(tree_.nodes.data());
  }
}

const EventDetail* ParsedDocument::add_detail(const EventDetail& detail) {
  if (!block_details_) block_details_.emplace();
  return &block_details_->emplace_back(detail);
}

bool ParsedDocument::next(RenderEvent& event) {
  if (walk_.batch_pos == walk_.batch.size()) {
    walk_.batch = next_batch();
    walk_.batch_pos = 0;
    if (walk_.batch.empty()) return false;
  }
  event = walk_.batch[walk_.batch_pos++];
  return true;
}

std::span<const RenderEvent> ParsedDocument::next_batch() {
  if (!walk_.has_nul) return next_parsed_batch().events;
  for (;;) {
    if (nul_free_->drained()) {
      const ParsedBatch parsed = next_parsed_batch();
      if (parsed.events.empty()) return {};
      nul_free_->feed(parsed.events, parsed.origin);
    }
    const std::span<const RenderEvent> batch = nul_free_->next_batch();
    if (!batch.empty()) return batch;
  }
}

void ParsedDocument::finish_inline() {
  add_inline_end();
  walk_.phase = walk_.resume_phase;
}

ParsedDocument::ParsedBatch ParsedDocument::next_parsed_batch() {
  pending_.clear();
  // Block and inline events go out together, the inline parser writing
  // straight into pending_, so that the renderer asks for one batch where
  // it would take a block's events, then its inline events. The texts of
  // an inline sequence may lie in storage that the start of the next one
  // reuses: a batch holds at most one sequence that was started in it.
  bool started = false;
  while (walk_.phase != Phase::Done && pending_.size() < kBatchEvents) {
    if (walk_.phase != Phase::Inline) {
      fill();
      continue;
    }
    if (!walk_.inline_started) {
      // Where the source holds a NUL, inline events go out in batches of
      // their own: their copies without NULs live only as long as their
      // sequence.
      if (started || (walk_.has_nul && !pending_.empty())) break;
      inline_parser_->start(walk_.inline_content, walk_.inline_where);
      if (walk_.has_nul) nul_free_->forget_inline();
      walk_.inline_started = true;
    }
    const std::size_t room = kBatchEvents - pending_.size();
    if (room < kInlineRoom) break;
    bool last = false;
    pending_.commit(inline_parser_->fill(pending_.room(room), room, last));
    started = true;
    if (last) finish_inline();
    if (walk_.has_nul) break;
  }
  return {std::span<const RenderEvent>(pending_.data(), pending_.size()),
          started ? NulFreeEvents::Origin::Inline : NulFreeEvents::Origin::Block};
}

void ParsedDocument::fill() {
  switch (walk_.phase) {
    case Phase::Walk:
      step();
      break;
    case Phase::Lines:
      emit_lines();
      break;
    case Phase::Table:
      emit_table();
      break;
    case Phase::Inline:  // next_batch() hands inline events out itself
    case Phase::Done:
      break;
  }
}

void ParsedDocument::step() {
  if (walk_.current == walk_.container_end) {
    exit_container();
    return;
  }
  if (walk_.current >= walk_.release_at) release_walked_nodes();
  // Paragraphs and headings, half the nodes, go straight to their inline
  // content: enter_node's frame is made for the blocks with details.
  const BlockNode& n = tree_.nodes[walk_.current];
  if (n.kind == BlockKind::Paragraph || n.kind == BlockKind::Heading) {
    emit_inline_block(n);
  } else {
    enter_node();
  }
}

// The walk reads a node when it reaches it and, for a container, when it
// leaves it; so the nodes behind the walk are never read again, apart from
// the open containers, all of which lie before the innermost one. (A
// container entered later lies at or after the walk; one left is done with.)
void ParsedDocument::release_walked_nodes() {
  walk_.release_at = walk_.current + kReleaseStride;
  const NodeIndex first = containers_.empty() ? 0 : containers_.back() + 1;
  const char* begin = reinterpret_cast<const char*>(tree_.nodes.data() + first);
  const char* end = reinterpret_cast<const char*>(tree_.nodes.data() + walk_.current);
  if (begin < walk_.released_to) begin = walk_.released_to;
  if (begin >= end) return;
  walk_.released_to = release_whole_pages(begin, end);
}

void ParsedDocument::leave() {
  ++walk_.current;
  walk_.phase = Phase::Walk;
}

// The nodes are entered in document order, and so their attachments are
// met in the order they were made.
std::uint32_t ParsedDocument::attached(NodeIndex index) {
  const PodVector<Attachment>& list = tree_.attachments;
  while (list[walk_.attachment].node < index) ++walk_.attachment;
  return list[walk_.attachment].value;
}

bool ParsedDocument::in_tight_item() const {
  const std::size_t depth = containers_.size();
  if (depth < 2) return false;
  const BlockNode& parent = tree_.nodes[containers_[depth - 1]];
  if (parent.kind != BlockKind::ListItem) return false;
  return tree_.nodes[containers_[depth - 2]].has(kTight);
}

void ParsedDocument::enter_node() {
  const NodeIndex index = walk_.current;
  const BlockNode& n = tree_.nodes[index];
  switch (n.kind) {
    case BlockKind::Document:
      break;
    case BlockKind::BlockQuote:
      add_open(ElementKind::BlockQuote);
      break;
    case BlockKind::List: {
      RenderEvent& event = add_open(ElementKind::List);
      event.ordered = n.has(kOrdered);
      event.has_start = event.ordered;
      // Only an ordered list has a start number: a bullet list's event
      // needs no detail record, which a document of many lists would pile up.
      if (event.ordered) {
        EventDetail detail;
        detail.block.start = n.extent.value;
        event.detail = add_detail(detail);
      }
      break;
    }
    case BlockKind::ListItem:
      add_open(ElementKind::ListItem);
      if (n.task != TaskMark::None)
        add_event(EventKind::TaskMarker).checked = n.task == TaskMark::Checked;
      break;
    case BlockKind::FootnoteDefinition:
      add_open(ElementKind::FootnoteDefinition).text =
          tree_.view(tree_.texts[n.extent.value]);  // the label
      break;
    case BlockKind::Paragraph:
    case BlockKind::Heading:
      emit_inline_block(n);
      return;
    case BlockKind::ThematicBreak:
      add_event(EventKind::ThematicBreak);
      leave();
      return;
    case BlockKind::ReferenceDefinitions:
      leave();
      return;
    case BlockKind::IndentedCode:
    case BlockKind::FencedCode: {
      RenderEvent& event = add_open(ElementKind::CodeBlock);
      event.fenced = n.kind == BlockKind::FencedCode;
      if (event.fenced) {
        EventDetail detail;
        detail.block.info_string = tree_.view(tree_.texts[attached(index)]);
        event.detail = add_detail(detail);
      }
      walk_.line = 0;
      walk_.phase = Phase::Lines;
      return;
    }
    case BlockKind::HtmlBlock:
      add_open(ElementKind::HtmlBlock);
      walk_.line = 0;
      walk_.phase = Phase::Lines;
      return;
    case BlockKind::Table: {
      walk_.table = tree_.tables[attached(index)];
      EventDetail detail;
      detail.block.alignments = std::span<const ColumnAlignment>(
          tree_.alignments.data() + walk_.table.first_alignment, walk_.table.columns);
      add_open(ElementKind::Table).detail = add_detail(detail);
      add_open(ElementKind::TableHead);
      walk_.row = 0;
      walk_.column = 0;
      walk_.phase = Phase::Table;
      return;
    }
  }
  // A container: what it holds follows it.
  containers_.push_back(index);
  walk_.container_end = n.extent.end;
  ++walk_.current;
}

void ParsedDocument::exit_container() {
  const NodeIndex index = containers_.back();
  containers_.pop_back();
  walk_.container_end = containers_.empty() ? kNoNode : tree_.nodes[containers_.back()].extent.end;
  const BlockNode& n = tree_.nodes[index];
  switch (n.kind) {
    case BlockKind::Document:
      walk_.phase = Phase::Done;
      break;
    case BlockKind::BlockQuote:
      add_close(ElementKind::BlockQuote);
      break;
    case BlockKind::List:
      add_close(ElementKind::List).ordered = n.has(kOrdered);
      break;
    case BlockKind::ListItem:
      add_close(ElementKind::ListItem);
      break;
    case BlockKind::FootnoteDefinition:
      add_close(ElementKind::FootnoteDefinition);
      break;
    default:
      break;
  }
}

// The inline events of `content`, then walk_.inline_end (set by the caller);
// the walk goes on in its phase once they are out.
void ParsedDocument::emit_inline(std::string_view content, InlineContainer where) {
  if (inline_parser_->plain(content)) {
    // The commonest block of some documents ("- a" items, short lines):
    // its one text goes out with the block events around it.
    if (!content.empty()) add_leaf(EventKind::Text, content);
    add_inline_end();
    return;
  }
  // Started when its events are taken (next_parsed_batch).
  walk_.inline_content = content;
  walk_.inline_where = where;
  walk_.inline_started = false;
  walk_.resume_phase = walk_.phase;
  walk_.phase = Phase::Inline;
}

void ParsedDocument::emit_inline_block(const BlockNode& n) {
  const bool heading = n.kind == BlockKind::Heading;
  const bool bare = !heading && in_tight_item();
  // The events are built in their slots: a paragraph is short enough that
  // copies of them would show.
  if (heading) {
    RenderEvent& open = add_open(ElementKind::Heading);
    open.level = n.level;
    if (n.has(kDecorated)) {
      EventDetail detail;
      detail.block.heading = &tree_.decorations[attached(walk_.current)];
      open.detail = add_detail(detail);
    }
    walk_.inline_end = {true, ElementKind::Heading, n.level};
  } else if (!bare) {
    add_open(ElementKind::Paragraph);
    walk_.inline_end = {true, ElementKind::Paragraph, 0};
  } else {
    walk_.inline_end.some = false;
  }
  if (n.task != TaskMark::None) {
    add_event(EventKind::TaskMarker).checked = n.task == TaskMark::Checked;
  }
  // A paragraph in one stretch of the source, the commonest block, needs
  // only its trailing whitespace taken off; so does a heading in one
  // stretch with no backslash to add, unless it keeps that whitespace.
  std::string_view content;
  if (n.has(kInSource) && !(heading && n.has(kAddBackslash))) {
    const char* const source = tree_.source.data();
    std::size_t end = n.text.end;
    if (!(heading && n.has(kKeepTail))) {
      while (end > n.text.start && (source[end - 1] == ' ' || source[end - 1] == '\t')) --end;
    }
    content = std::string_view(source + n.text.start, end - n.text.start);
  } else {
    // The content of the sequence started last may still be in use: the
    // two buffers take turns.
    std::string& buffer = content_buffers_[walk_.content_buffer];
    content = block_content(tree_, n, buffer);
    if (content.data() == buffer.data()) walk_.content_buffer ^= 1;
  }
  leave();
  emit_inline(content, InlineContainer::Block);
}

void ParsedDocument::emit_lines() {
  const BlockNode& n = tree_.nodes[walk_.current];
  const bool html = n.kind == BlockKind::HtmlBlock;
  const EventKind kind = html ? EventKind::RawHtml : EventKind::Text;
  const std::string_view source = tree_.source;
  const SourceLine* lines = tree_.lines.data() + n.lines.first;
  const std::uint32_t count = n.lines.count;
  // A batch of lines; lines that lie next to each other in the source and
  // need no change go out as one text.
  // The run of lines is followed in locals: stored through `this`, the
  // position would be written back and the source reloaded on every line.
  const char* const bytes = source.data();
  const std::size_t size = source.size();
  std::uint32_t i = walk_.line;
  std::uint32_t budget = 64;
  while (i < count && budget > 0) {
    --budget;
    const SourceLine& first = lines[i];
    if (first.pad > 0) add_leaf(EventKind::Text, kSpaces.substr(0, first.pad));
    const std::size_t start = first.start;
    std::size_t end = first.end;
    bool crlf = false;
    ++i;
    for (const SourceLine* line = &first;;) {
      end = line->end;
      if (end >= size) break;  // no line ending
      if (bytes[end] == '\r' && end + 1 < size && bytes[end + 1] == '\n') {
        crlf = true;
        break;
      }
      ++end;
      if (i >= count) break;
      const SourceLine& next = lines[i];
      if (next.pad > 0 || next.start != end) break;
      line = &next;
      ++i;
    }
    if (end > start) add_leaf(kind, source.substr(start, end - start));
    if (crlf) add_leaf(kind, kLineFeed);
  }
  walk_.line = i;
  if (walk_.line >= count) {
    add_close(html ? ElementKind::HtmlBlock : ElementKind::CodeBlock);
    leave();
  }
}

void ParsedDocument::emit_table() {
  const BlockNode& n = tree_.nodes[walk_.current];
  if (walk_.row >= n.lines.count) {
    add_close(ElementKind::Table);
    leave();
    return;
  }
  const TableRowSpan& row = tree_.rows[n.lines.first + walk_.row];
  if (walk_.column == 0 && walk_.row > 0) add_open(ElementKind::TableRow);
  if (walk_.column < walk_.table.columns) {
    add_open(ElementKind::TableCell);
    if (walk_.column++ == 0) walk_.cell_position = 0;
    const std::string_view text = tree_.source.substr(row.start, row.end - row.start);
    if (const std::optional<TableCellSpan> cell = next_table_cell(text, walk_.cell_position)) {
      walk_.inline_end = {true, ElementKind::TableCell, 0};
      emit_inline(text.substr(cell->start, cell->end - cell->start), InlineContainer::TableCell);
    } else {
      add_close(ElementKind::TableCell);
    }
    return;
  }
  add_close(walk_.row == 0 ? ElementKind::TableHead : ElementKind::TableRow);
  ++walk_.row;
  walk_.column = 0;
}

}  // namespace tessaline::markdown
