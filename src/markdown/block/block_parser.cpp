#include "markdown/block/block_parser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "markdown/block/block_starts.h"
#include "markdown/block/footnote_definitions.h"
#include "markdown/block/heading_attributes.h"
#include "markdown/block/html_block_start.h"
#include "markdown/block/reference_definitions.h"
#include "markdown/block/tables.h"
#include "markdown/block/task_list_items.h"
#include "markdown/common/link_syntax.h"

namespace tessaline::markdown {

namespace {

bool can_contain(BlockKind parent, BlockKind child) {
  switch (parent) {
    case BlockKind::Document:
    case BlockKind::BlockQuote:
    case BlockKind::ListItem:
    case BlockKind::FootnoteDefinition:
      return child != BlockKind::ListItem;
    case BlockKind::List:
      return child == BlockKind::ListItem;
    default:
      return false;
  }
}

bool takes_lines(BlockKind kind) {
  return kind == BlockKind::FencedCode || kind == BlockKind::IndentedCode ||
         kind == BlockKind::HtmlBlock || kind == BlockKind::Table;
}

// The raw content of an ATX heading with its closing sequence removed.
std::string_view strip_atx_closing(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0 && is_space_or_tab(s[end - 1])) --end;
  std::size_t hashes = end;
  while (hashes > 0 && s[hashes - 1] == '#') --hashes;
  if (hashes < end) {
    if (hashes == 0) return {};
    if (is_space_or_tab(s[hashes - 1])) {
      end = hashes;
      while (end > 0 && is_space_or_tab(s[end - 1])) --end;
    }
  }
  return s.substr(0, end);
}

// The bytes with which a line's content (after its indentation) can start
// a block, end a paragraph or make it a table or setext heading. A
// paragraph line that starts with any other byte simply continues it.
constexpr std::array<bool, 256> make_block_start_bytes() {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("|:>#`~<[=-*_+0123456789"))
    table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kBlockStartBytes = make_block_start_bytes();

// The first bytes of a line that a paragraph does not simply take as the
// next stretch of its text: those above, indentation, and a line ending (a
// blank line).
constexpr std::array<bool, 256> make_paragraph_run_stops() {
  std::array<bool, 256> table = make_block_start_bytes();
  for (const char c : std::string_view(" \t\r\n")) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kParagraphRunStops = make_paragraph_run_stops();

// The first bytes of the line after a paragraph's first line for which
// take_paragraph_lines has something to do: a line of the run, or an empty
// line that ends the paragraph.
constexpr std::array<bool, 256> make_paragraph_run_goes() {
  std::array<bool, 256> table{};
  for (std::size_t i = 0; i < 256; ++i) table[i] = !kParagraphRunStops[i];
  table['\n'] = true;
  table['\r'] = true;
  return table;
}
constexpr std::array<bool, 256> kParagraphRunGoes = make_paragraph_run_goes();

// The first byte after the mark at the cursor's next non-space character,
// spaces and tabs passed over. A thematic break needs its mark there again,
// and most lines that start with one ("- item", "*a*") have something else:
// where no thematic break can be, as is_thematic_break would find.
std::size_t after_first_mark(const LineCursor& c) {
  std::size_t i = c.next_nonspace + 1;
  while (i < c.text.size() && is_space_or_tab(c.text[i])) ++i;
  return i;
}

// Whether `rest`, a line from the fence's mark on, closes the fenced code
// block `open`: a run of its mark at least as long as the opening one, and
// nothing after it but spaces and tabs.
[[gnu::always_inline]] inline bool closes_fence(std::string_view rest, const OpenBlock& open) {
  const std::size_t run = leading_run(rest, open.fence);
  return run >= open.width && only_spaces_or_tabs(rest, run);
}

// Takes a block quote marker, ">" and one optional space, at the cursor's
// next non-space character.
void take_quote_marker(LineCursor& c) {
  c.advance_next_nonspace();
  c.advance(1, false);
  if (is_space_or_tab(c.at(c.offset))) c.advance(1, true);
}

// Whether the line at `c` continues the open container `n`, and if so takes
// the prefix by which it does: the one matcher for the line being read and
// for the delimiter row a table header looks ahead to.
bool continue_container(const OpenBlock& n, LineCursor& c) {
  switch (n.kind) {
    case BlockKind::List:
      return true;
    case BlockKind::BlockQuote:
      if (c.indented() || c.peek_nonspace() != '>') return false;
      take_quote_marker(c);
      return true;
    case BlockKind::ListItem:
      if (c.blank) {
        if (!n.has_child && !n.checkbox) return false;
        // The item takes its own indentation and no more: what lies beyond
        // stays for a code block or an HTML block inside it.
        c.advance(std::min<std::size_t>(c.indent, n.width), true);
        return true;
      }
      if (c.indent < n.width) return false;
      c.advance(n.width, true);
      return true;
    // A footnote definition continues exactly as indented code does: by
    // four columns of indentation or a blank line.
    case BlockKind::FootnoteDefinition:
    case BlockKind::IndentedCode:
      if (c.indent >= 4) {
        c.advance(4, true);
        return true;
      }
      if (c.blank) {
        c.advance_next_nonspace();
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

BlockParser::BlockParser(BlockTree& tree, DocumentContext& context, BlockScratch& scratch)
    : tree_(tree),
      context_(context),
      scratch_(scratch),
      source_(tree.source),
      tables_(context.options.has(MarkdownFlag::Tables)),
      footnotes_(context.options.has(MarkdownFlag::Footnotes)),
      task_lists_(context.options.has(MarkdownFlag::TaskLists)),
      heading_attributes_(context.options.has(MarkdownFlag::HeadingAttributes)),
      line_ends_(tree.source.data(), tree.source.size()),
      alignment_scratch_(scratch.alignments),
      join_buffer_(scratch.join_buffer) {
  // The lists the pass uses on every line are taken over, to be reached
  // without going through the scratch. They come as the last pass left
  // them, which may have ended half-way through a source.
  open_.swap(scratch.open);
  quote_depths_.swap(scratch.quote_depths);
  barrier_depths_.swap(scratch.barrier_depths);
  open_.clear();
  quote_depths_.clear();
  barrier_depths_.clear();
}

BlockParser::~BlockParser() {
  open_.swap(scratch_.open);
  quote_depths_.swap(scratch_.quote_depths);
  barrier_depths_.swap(scratch_.barrier_depths);
}

void BlockParser::parse() {
  // Larger sources do not fit the tree's 31-bit offsets; the source layer
  // never reads one this long, and what is out of reach is out of memory.
  if (source_.size() > kMaxTreeSource) throw std::bad_alloc();
  tree_.nodes.reserve(source_.size() / 32 + 16);
  tree_.lines.reserve(source_.size() / 24 + 16);
  tree_.nodes.emplace_back();  // the document
  open_.push_back(OpenBlock{});
  std::size_t pos = 0;
  const std::size_t size = source_.size();
  while (pos < size) {
    enter_line(pos, line_ends_.next(pos));
    process_line();
    // A line may have taken the lines after it.
    pos = line_end_ + line_ending_;
  }
  closing_line_ = line_number_;
  while (!open_.empty()) close_top();
}

bool BlockParser::continue_open_blocks() {
  const std::size_t depth = open_.size();
  cursor_.find_next_nonspace();
  const bool blank_line = cursor_.blank;
  for (std::size_t i = 1; i < depth; ++i) {
    if (blank_line && cursor_.offset == cursor_.text.size() && i + 1 < depth) {
      // On a blank line whose whitespace is used up, every open block below
      // the innermost one continues up to the first block quote: lists and
      // footnote definitions take blank lines, and a list item that is not
      // the innermost block has content. Jump there.
      const auto quote = std::lower_bound(quote_depths_.begin(), quote_depths_.end(), i);
      const std::size_t stop = quote == quote_depths_.end() ? depth - 1 : *quote;
      if (stop > i) {
        matched_ = stop - 1;
        i = stop;
      }
    }
    // A list always continues (its items decide); half the containers
    // matched in a document of nested lists are lists.
    const OpenBlock& open = open_[i];
    if (open.kind == BlockKind::List) {
      matched_ = i;
      continue;
    }
    // The commonest innermost block, inside items and quotes: a paragraph
    // continues on a line whose rest is not blank.
    if (open.kind == BlockKind::Paragraph) {
      cursor_.find_next_nonspace();
      if (cursor_.blank) break;
      matched_ = i;
      continue;
    }
    LineCursor& c = cursor_;
    // Deep nesting repeats two prefixes on every line: a ">" right at the
    // cursor, and an item's indentation in plain spaces. A run of either
    // kind of container is matched in a tight loop over locals, without the
    // general matcher's column bookkeeping; where the run ends, the loop
    // goes on as usual.
    if (open.kind == BlockKind::BlockQuote && !c.partial_tab) {
      const char* const text = c.text.data();
      const std::size_t size = c.text.size();
      std::size_t offset = c.offset;
      std::size_t k = i;
      bool tab_follows = false;  // a tab after the last ">", which may count as its space
      while (k < depth && open_[k].kind == BlockKind::BlockQuote && offset < size &&
             text[offset] == '>') {
        ++offset;
        ++k;
        if (offset < size && text[offset] == ' ') {
          ++offset;
        } else if (offset < size && text[offset] == '\t') {
          tab_follows = true;
          break;
        }
      }
      if (k > i) {
        c.column += offset - c.offset;  // no tab passed: one column a byte
        c.offset = offset;
        if (tab_follows) c.advance(1, true);
        matched_ = k - 1;
        i = k - 1;
        continue;
      }
    }
    c.find_next_nonspace();
    if (open.kind == BlockKind::ListItem && !c.blank && !c.partial_tab && c.indent >= open.width &&
        c.next_nonspace - c.offset == c.indent) {
      // Items in items, with their lists between them: each item takes its
      // width off the indentation, and a list always continues. The run
      // ends before the next block that is neither (a quote, a footnote
      // definition, the innermost leaf); the deepest item it continues is
      // found by halving, as the items' widths add up along the stack.
      std::size_t limit = is_container(open_.back().kind) ? depth : depth - 1;
      const auto barrier = std::lower_bound(barrier_depths_.begin(), barrier_depths_.end(), i);
      if (barrier != barrier_depths_.end() && *barrier < limit) limit = *barrier;
      // Sums too large to count (a source at its size limit) take the
      // general matcher below.
      if (open_[limit - 1].item_columns != kNoColumns) {
        const std::size_t below = open_[i - 1].item_columns;
        const std::size_t reach = below + c.indent;
        std::size_t low = i;  // continued: its width fits
        std::size_t high = limit;
        while (high - low > 1) {
          const std::size_t middle = low + (high - low) / 2;
          if (open_[middle].item_columns <= reach) {
            low = middle;
          } else {
            high = middle;
          }
        }
        const std::size_t taken = open_[low].item_columns - below;
        c.offset += taken;
        c.column += taken;
        matched_ = low;
        i = low;
        continue;
      }
    }
    const Match m = continue_block(open_[i]);
    if (m == Match::LineDone) return false;
    if (m == Match::No) break;
    matched_ = i;
  }
  all_closed_ = matched_ == open_.size() - 1;
  return true;
}

BlockParser::LineRest BlockParser::open_new_blocks() {
  if (tip_kind() == BlockKind::Paragraph) {
    // The commonest line: more text of an open paragraph (matched or lazy).
    // Without a byte that could start a block, trying the block starts would
    // come to the same.
    cursor_.find_next_nonspace();
    if (!cursor_.blank &&
        (cursor_.indented() ||
         !kBlockStartBytes[static_cast<unsigned char>(cursor_.peek_nonspace())])) {
      cursor_.advance_next_nonspace();
      return LineRest::ParagraphText;
    }
  }
  NodeIndex container = open_[matched_].index;
  if (!takes_lines(open_[matched_].kind)) {
    for (;;) {
      cursor_.find_next_nonspace();
      // No block starts on a blank line (a third of the lines of a
      // document), nor on one whose first byte can start none.
      const bool no_start =
          cursor_.blank || (!cursor_.indented() &&
                            !kBlockStartBytes[static_cast<unsigned char>(cursor_.peek_nonspace())]);
      const Start s = no_start ? Start::None : try_starts(container);
      if (s == Start::None || s == Start::NewParagraph) {
        cursor_.advance_next_nonspace();
        break;
      }
      container = tip();
      if (s == Start::Container) continue;
      if (s == Start::Consumed) return LineRest::Consumed;
      break;
    }
  }
  // A lazy continuation line: text that continues a paragraph whose
  // containers the line did not all continue.
  if (!all_closed_ && !cursor_.blank && tip_kind() == BlockKind::Paragraph)
    return LineRest::ParagraphText;
  return LineRest::Text;
}

void BlockParser::add_text_to_tip(LineRest rest) {
  if (rest == LineRest::ParagraphText) {
    add_line(tip());
    return;
  }
  close_unmatched();
  if (rest == LineRest::Consumed) return;
  const NodeIndex container = tip();
  switch (tip_kind()) {
    case BlockKind::IndentedCode:
    case BlockKind::FencedCode:
    case BlockKind::Paragraph:
      add_line(container);
      break;
    case BlockKind::HtmlBlock: {
      add_line(container);
      const int condition = open_.back().start_condition;
      if (condition <= 5 && html_block_ends(condition, cursor_.rest())) {
        closing_line_ = line_number_;
        close_top();
      } else if (open_.size() == 2) {
        take_html_lines(open_.back(), true);  // the lines after this first one
      }
      break;
    }
    case BlockKind::Table:
      add_row(container);
      break;
    case BlockKind::Heading:
    case BlockKind::ThematicBreak:
      break;
    default:
      if (!cursor_.blank) open_paragraph();
      break;
  }
}

// A new paragraph and its first line, which is one stretch of the source:
// add_line's first case, taken here without its tests for the one block
// that most lines of text begin.
void BlockParser::open_paragraph() {
  const NodeIndex index = add_child(BlockKind::Paragraph);
  std::size_t offset = cursor_.offset + (cursor_.partial_tab ? 1 : 0);
  if (offset > cursor_.text.size()) offset = cursor_.text.size();
  after_last_line_ = line_end_ + line_ending_;
  open_.back().one_line = true;
  BlockNode& n = node(index);
  n.set(kInSource);
  n.text = SourceRange{static_cast<std::uint32_t>(line_start_ + offset),
                       static_cast<std::uint32_t>(line_end_)};
  // Right inside the document, the lines that follow may be taken at once,
  // and the empty line after them.
  if (const std::size_t next = line_end_ + line_ending_;
      open_.size() == 2 && next < source_.size() &&
      kParagraphRunGoes[static_cast<unsigned char>(source_[next])])
    take_paragraph_lines(n);
}

// Most lines of a document continue a leaf block right inside the
// document (a line of a fenced code block, of an HTML block or of a
// paragraph that starts no block) or end it by being blank. Such a line is
// taken here as the three phases would take it, without their general
// steps; anything else (a fence that may close, a byte that may start a
// block) is left to them.
bool BlockParser::continue_document_leaf() {
  LineCursor& c = cursor_;
  OpenBlock& open = open_[1];
  switch (open.kind) {
    case BlockKind::FencedCode: {
      c.find_next_nonspace();
      if (!c.indented() && c.peek_nonspace() == open.fence) return false;
      // The fence's indentation comes off the line. With no tab in the
      // line's indentation, its bytes are its columns.
      if (c.next_nonspace_column != c.next_nonspace) return false;
      const std::size_t skip = std::min<std::size_t>(open.indent, c.next_nonspace);
      push_line(line_start_ + skip, line_end_, 0);
      ++node(open.index).lines.count;
      take_code_lines(open);
      break;
    }
    case BlockKind::HtmlBlock: {
      const int condition = open.start_condition;
      if (condition >= 6) {
        c.find_next_nonspace();
        if (c.blank) return close_document_leaf();
      }
      take_html_lines(open, false);
      break;
    }
    case BlockKind::Paragraph:
      c.find_next_nonspace();
      if (c.blank) return close_document_leaf();
      if (!c.indented() && kBlockStartBytes[static_cast<unsigned char>(c.peek_nonspace())])
        return false;
      c.advance_next_nonspace();
      if (BlockNode& n = node(open.index);
          n.has(kInSource) && line_start_ + c.offset == after_last_line_) {
        // The paragraph goes on in one stretch of the source, as add_line
        // would find.
        open.one_line = false;
        n.text.end = static_cast<std::uint32_t>(line_end_);
        take_paragraph_lines(n);
        after_last_line_ = line_end_ + line_ending_;
        break;
      }
      add_line(open.index);
      break;
    case BlockKind::Heading:
    case BlockKind::ThematicBreak:
      c.find_next_nonspace();
      if (c.blank) return close_document_leaf();
      return false;
    default:
      return false;
  }
  matched_ = 1;
  all_closed_ = true;
  return true;
}

// The lines after a line of a fenced code block right inside the document
// that the block takes as they are, up to one that closes it or, when the
// fence is indented, has a tab in its indentation: one loop over them, in
// place of a pass through the three phases for each.
void BlockParser::take_code_lines(const OpenBlock& open) {
  const char* const data = source_.data();
  const std::size_t size = source_.size();
  // The loop keeps its state in locals, stored back once: the lines it
  // writes could be the parser's own fields as far as the compiler knows.
  LineEnds line_ends = line_ends_;
  std::size_t line_start = line_start_;
  std::size_t line_end = line_end_;
  std::size_t pos = line_end + line_ending_;
  // The end of the block's last line, or none that a line could join (the
  // size) when it has none yet.
  std::size_t last_end = node(open.index).lines.count > 0 ? line_end : size;
  std::uint32_t taken = 0;
  std::uint32_t listed = 0;
  bool closes = false;
  std::size_t close_end = 0;  // the end of the closing fence's line
  if (open.indent == 0) {
    // A fence at the margin, the commonest, takes its lines as they stand:
    // only one with at most three spaces and then the fence's mark may
    // close it, and a tab is content like any other byte. The end of the
    // tree's last line, which the lines join, is stored once.
    const char fence = open.fence;
    std::size_t joined_end = last_end;
    while (pos < size) {
      const std::size_t end = line_ends.next(pos);
      std::size_t first = pos;
      while (first < end && first - pos < 3 && data[first] == ' ') ++first;
      if (first < end && data[first] == fence &&
          closes_fence(std::string_view(data + first, end - first), open)) {
        closes = true;
        close_end = end;
        break;
      }
      if (pos != joined_end + 1) {
        if (joined_end != last_end) tree_.lines.back().end = joined_end;
        push_line(pos, end, 0);
        ++listed;
        last_end = end;
      }
      joined_end = end;
      ++taken;
      line_start = pos;
      line_end = end;
      pos = end + line_ending_length(source_, end);
    }
    if (joined_end != last_end) tree_.lines.back().end = joined_end;
  } else {
    while (pos < size) {
      const std::size_t end = line_ends.next(pos);
      const std::size_t first = LineCursor::skip_spaces(data, pos, end);
      const std::size_t indent = first - pos;
      if (first < end && data[first] == '\t') break;
      if (first < end && indent < 4 && data[first] == open.fence &&
          closes_fence(std::string_view(data + first, end - first), open)) {
        closes = true;
        close_end = end;
        break;
      }
      const std::size_t start = pos + std::min<std::size_t>(open.indent, indent);
      // A line that starts right after a one-byte line ending of the block's
      // last line (the last of the tree's list) joins it: the line is made to
      // reach over it, as the walk would write the two as one text anyway,
      // and the tree holds one line fewer. A CR LF ending stays between two
      // lines, as the walk writes it as LF.
      if (start == last_end + 1) {
        tree_.lines.back().end = end;
      } else {
        push_line(start, end, 0);
        ++listed;
      }
      last_end = end;
      ++taken;
      line_start = pos;
      line_end = end;
      pos = end + line_ending_length(source_, end);
    }
  }
  if (closes) {
    // A closing fence ends the block here, as continue_block would find;
    // another line that starts with the fence's mark is content.
    ++taken;
    line_start = pos;
    line_end = close_end;
    pos = line_end + line_ending_length(source_, line_end);
  }
  leave_taken_lines(line_ends, line_start, line_end, pos - line_end, taken, open.index, listed,
                    closes);  // `open` goes when it closes
}

void BlockParser::leave_taken_lines(const LineEnds& line_ends, std::size_t line_start,
                                    std::size_t line_end, std::size_t line_ending,
                                    std::uint32_t taken, NodeIndex block, std::uint32_t listed,
                                    bool closes) {
  line_ends_ = line_ends;
  line_start_ = line_start;
  line_end_ = line_end;
  line_ending_ = line_ending;
  line_number_ += taken;
  node(block).lines.count += listed;
  after_last_line_ = line_end_ + line_ending_;
  if (closes) {
    closing_line_ = line_number_;
    close_top();
  }
}

// The same for an HTML block right inside the document, from the line
// being read, which continues it: its lines are taken up to a blank line
// that ends a block of kind 6 or 7, which is left to the three phases, or up
// to and including the line that ends a block of another kind, which closes
// it here. Its lines join as those of a code block do.
void BlockParser::take_html_lines(const OpenBlock& open, bool line_added) {
  const char* const data = source_.data();
  const std::size_t size = source_.size();
  const int condition = open.start_condition;
  const NodeIndex block = open.index;
  std::uint32_t count = 0;  // lines after the one being read
  std::uint32_t listed = 0;
  bool ends = false;
  if (!line_added) {
    // The block has its first line, and this one may join it.
    if (line_start_ == static_cast<std::size_t>(tree_.lines.back().end) + 1) {
      tree_.lines.back().end = line_end_;
    } else {
      push_line(line_start_, line_end_, 0);
      listed = 1;
    }
    ends = condition <= 5 && html_block_ends(condition, std::string_view(data + line_start_,
                                                                         line_end_ - line_start_));
  }
  // A block of kind 2 to 5 ends on the first line that holds its end: that
  // is searched for once, over the lines the block takes up to it, where
  // each line was searched on its own.
  const bool marked = condition >= 2 && condition <= 5;
  const std::size_t mark =
      marked && !ends ? find_html_block_end(condition, source_, line_end_ + line_ending_) : 0;
  // The loop keeps its state in locals, stored back once, and the end of
  // the tree's last line, which the lines join, is stored once.
  LineEnds line_ends = line_ends_;
  std::size_t line_start = line_start_;
  std::size_t line_end = line_end_;
  std::size_t line_ending = line_ending_;
  const std::size_t stored_end = tree_.lines.back().end;
  std::size_t joined_end = stored_end;
  while (!ends) {
    const std::size_t pos = line_end + line_ending;
    if (pos >= size) break;
    const std::size_t end = line_ends.next(pos);
    const std::string_view line(data + pos, end - pos);
    if (condition >= 6 && only_spaces_or_tabs(line)) break;
    if (pos == line_end + 1) {
      joined_end = end;
    } else {
      if (joined_end != stored_end) tree_.lines.back().end = joined_end;
      push_line(pos, end, 0);
      joined_end = end;
      ++listed;
    }
    ++count;
    line_start = pos;
    line_end = end;
    line_ending = line_ending_length(source_, end);
    ends = marked ? mark < end : condition == 1 && html_block_ends(condition, line);
  }
  if (joined_end != stored_end) tree_.lines.back().end = joined_end;
  leave_taken_lines(line_ends, line_start, line_end, line_ending, count, block, listed,
                    ends);  // `open` goes when it ends
}

// The same for a paragraph right inside the document that is one stretch of
// the source: its lines that start with no indentation and with a byte that
// starts no block only move the stretch's end.
void BlockParser::take_paragraph_lines(BlockNode& paragraph) {
  const char* const data = source_.data();
  const std::size_t size = source_.size();
  std::size_t pos = line_end_ + line_ending_;
  if (pos < size && !kParagraphRunStops[static_cast<unsigned char>(data[pos])]) {
    std::uint32_t taken = 0;
    do {
      const std::size_t end = line_ends_.next(pos);
      ++taken;
      line_start_ = pos;
      line_end_ = end;
      line_ending_ = line_ending_length(source_, end);
      pos = end + line_ending_;
    } while (pos < size && !kParagraphRunStops[static_cast<unsigned char>(data[pos])]);
    line_number_ += taken;
    paragraph.text.end = static_cast<std::uint32_t>(line_end_);
    open_.back().one_line = false;
    after_last_line_ = line_end_ + line_ending_;
  }
  // An empty line after them ends the paragraph, and adds nothing more, as
  // the three phases would find (close_document_leaf).
  if (pos < size && (data[pos] == '\n' || data[pos] == '\r')) {
    enter_line(pos, pos);
    close_top();
    matched_ = 0;
    all_closed_ = true;
  }
}

// A blank line ends a paragraph, a heading, a thematic break or an HTML
// block of kind 6 or 7 right inside the document, and adds nothing more:
// the line before was the block's last.
bool BlockParser::close_document_leaf() {
  close_top();
  matched_ = 0;
  all_closed_ = true;
  return true;
}

// One line in three phases: the open blocks it continues, the blocks it
// opens, and the text it adds to the innermost block.
void BlockParser::process_line() {
  // The line lies within the source: no bounds check.
  cursor_.reset(std::string_view(source_.data() + line_start_, line_end_ - line_start_));
  thematic_break_kill_ = 0;
  matched_ = 0;
  if (open_.size() == 2 && continue_document_leaf()) return;
  if (open_.size() == 1) {
    // A blank line with nothing open but the document (the second of two
    // blank lines, or one after a block that ends itself) adds nothing.
    cursor_.find_next_nonspace();
    all_closed_ = true;
    if (cursor_.blank) return;
    // Text that can start no block opens a paragraph, as the three phases
    // would find.
    if (!cursor_.indented() &&
        !kBlockStartBytes[static_cast<unsigned char>(cursor_.peek_nonspace())]) {
      cursor_.advance_next_nonspace();
      open_paragraph();
      return;
    }
  }
  if (!continue_open_blocks()) return;
  add_text_to_tip(open_new_blocks());
}

BlockParser::Match BlockParser::continue_block(OpenBlock& n) {
  LineCursor& c = cursor_;
  switch (n.kind) {
    case BlockKind::List:
    case BlockKind::BlockQuote:
    case BlockKind::ListItem:
    case BlockKind::FootnoteDefinition:
    case BlockKind::IndentedCode:
      return continue_container(n, c) ? Match::Yes : Match::No;
    case BlockKind::Paragraph:
      return c.blank ? Match::No : Match::Yes;
    case BlockKind::FencedCode: {
      if (!c.indented() && c.peek_nonspace() == n.fence &&
          closes_fence(c.rest_from_nonspace(), n)) {
        closing_line_ = line_number_;
        close_top();
        return Match::LineDone;
      }
      std::uint32_t skip = n.indent;
      while (skip > 0 && is_space_or_tab(c.at(c.offset))) {
        c.advance(1, true);
        --skip;
      }
      return Match::Yes;
    }
    case BlockKind::HtmlBlock:
      return (c.blank && n.start_condition >= 6) ? Match::No : Match::Yes;
    case BlockKind::Table:
      return continue_table();
    default:
      return Match::No;
  }
}

BlockParser::Match BlockParser::continue_table() {
  LineCursor& c = cursor_;
  if (c.blank) return Match::No;
  const std::string_view rest = c.rest_from_nonspace();
  if (ends_table(rest, footnotes_)) return Match::No;
  const std::size_t columns = tree_.tables.back().columns;  // the open table is the last one
  row_total_ = count_table_cells(rest);
  if (row_total_ == 0) return Match::No;
  const std::size_t fillers = row_total_ < columns ? columns - row_total_ : 0;
  if (table_fillers_ + fillers > kTableFillerBudget) return Match::No;
  const std::size_t start = line_start_ + c.next_nonspace;
  row_ = TableRowSpan{static_cast<std::uint32_t>(start),
                      static_cast<std::uint32_t>(start + rest.size())};
  c.advance_to_end();
  return Match::Yes;
}

void BlockParser::add_row(NodeIndex table) {
  const std::size_t columns = tree_.tables.back().columns;
  if (row_total_ < columns) table_fillers_ += columns - row_total_;
  tree_.rows.push_back(row_);
  ++node(table).lines.count;
}

BlockParser::Start BlockParser::try_starts(NodeIndex container) {
  LineCursor& c = cursor_;
  const BlockKind container_kind = node(container).kind;

  if (container_kind == BlockKind::Paragraph && tables_ && !c.indented() && !c.blank &&
      start_table(container))
    return Start::Consumed;
  if (c.indented()) return try_indented_code();

  // The first character after the indentation decides which starts can
  // apply; most lines are plain text and leave by the default.
  const char ch = c.peek_nonspace();
  switch (ch) {
    case '|':
      return try_table_header(container_kind);
    case '>':
      take_quote_marker(c);
      close_unmatched();
      add_child(BlockKind::BlockQuote);
      return Start::Container;
    case '#': {
      const int level = atx_heading_marker(c.rest_from_nonspace());
      if (level == 0) return Start::None;
      open_atx_heading(level);
      return Start::Consumed;
    }
    case '`':
    case '~': {
      const std::size_t length = code_fence_length(c.rest_from_nonspace());
      if (length == 0) return Start::None;
      open_fenced_code(length);
      return Start::Consumed;
    }
    case '<':
      return try_html_block(container_kind);
    case '[':
      if (footnotes_) return start_footnote_definition();
      return Start::None;
    default:
      return try_marker_starts(container, ch);
  }
}

BlockParser::Start BlockParser::try_indented_code() {
  LineCursor& c = cursor_;
  // Indented code cannot interrupt a paragraph: the line is its text.
  if (tip_kind() == BlockKind::Paragraph || c.blank) return Start::None;
  c.advance(4, true);
  close_unmatched();
  add_child(BlockKind::IndentedCode);
  return Start::Leaf;
}

BlockParser::Start BlockParser::try_table_header(BlockKind container_kind) {
  LineCursor& c = cursor_;
  if (!tables_ || tip_kind() != BlockKind::Paragraph || line_ending_ == 0) return Start::None;
  // A header line followed by its delimiter row ends the paragraph. The
  // delimiter row must continue the containers this line continues.
  const std::size_t header_columns = header_column_count(c.rest_from_nonspace());
  const std::size_t chain_end = container_kind == BlockKind::Paragraph ? matched_ - 1 : matched_;
  if (header_columns == 0 || !table_follows(chain_end, header_columns)) return Start::None;
  close_unmatched();
  if (tip_kind() == BlockKind::Paragraph) close_top();
  return Start::NewParagraph;
}

BlockParser::Start BlockParser::try_html_block(BlockKind container_kind) {
  LineCursor& c = cursor_;
  // Kind 7 cannot interrupt a paragraph, not even a lazy one.
  const bool lazy_paragraph = !all_closed_ && !c.blank && tip_kind() == BlockKind::Paragraph;
  const bool allow_kind7 = container_kind != BlockKind::Paragraph && !lazy_paragraph;
  const int kind = html_block_start(c.rest_from_nonspace(), allow_kind7);
  if (kind == 0) return Start::None;
  close_unmatched();
  add_child(BlockKind::HtmlBlock);
  open_.back().start_condition = static_cast<std::uint8_t>(kind);
  return Start::Leaf;
}

// Setext underlines, thematic breaks and list markers, which share their
// first characters ("-" is all three).
BlockParser::Start BlockParser::try_marker_starts(NodeIndex container, char ch) {
  LineCursor& c = cursor_;
  if ((ch == '=' || ch == '-') && node(container).kind == BlockKind::Paragraph) {
    const int level = setext_underline_level(c.rest_from_nonspace());
    if (level != 0 && convert_to_setext(container, level)) return Start::Consumed;
  }
  if ((ch == '*' || ch == '-' || ch == '_') && c.next_nonspace >= thematic_break_kill_) {
    const std::size_t second = after_first_mark(c);
    std::size_t failure = 0;
    if (second < c.text.size() && c.text[second] == ch) {
      if (is_thematic_break(c.rest_from_nonspace(), &failure)) {
        close_unmatched();
        add_child(BlockKind::ThematicBreak);
        c.advance_to_end();
        return Start::Consumed;
      }
      failure += c.next_nonspace;
    } else {
      failure = second;
    }
    thematic_break_kill_ = failure;
  }
  if (ch == '*' || ch == '-' || ch == '+' || (ch >= '0' && ch <= '9'))
    return start_list_item(container);
  return Start::None;
}

bool BlockParser::start_table(NodeIndex paragraph) {
  const BlockNode& p = node(paragraph);
  // A one-line paragraph is one stretch of the source: the header line.
  if (!p.has(kInSource) || !open_.back().one_line) return false;
  alignment_scratch_.clear();
  const std::size_t columns = scan_delimiter_row(cursor_.rest_from_nonspace(), alignment_scratch_);
  if (columns == 0) return false;
  const std::size_t header_start = p.text.start;
  const std::string_view header = source_.substr(header_start, p.text.end - header_start);
  if (header_column_count(header) != columns || ends_with_odd_backslashes(header)) return false;
  if (p.task == TaskMark::None && !header.empty() && header[0] == '[') {
    // A line that is a whole link reference definition is no paragraph line.
    DocumentContext scratch(std::string_view{}, context_.options);
    if (parse_reference_definitions(header, scratch) == header.size()) return false;
  }
  close_unmatched();
  BlockNode& table = node(paragraph);
  table.kind = BlockKind::Table;
  open_.back().kind = BlockKind::Table;  // the paragraph is the innermost block
  table.task = TaskMark::None;
  table.flags = 0;
  tree_.attach(paragraph, tree_.tables.size());
  tree_.tables.push_back(TableFields{static_cast<std::uint32_t>(tree_.alignments.size()),
                                     static_cast<std::uint32_t>(columns)});
  tree_.alignments.insert(tree_.alignments.end(), alignment_scratch_.begin(),
                          alignment_scratch_.end());
  table.lines = LineRange{static_cast<std::uint32_t>(tree_.rows.size()), 0};
  row_total_ = count_table_cells(header);
  row_ = TableRowSpan{static_cast<std::uint32_t>(header_start),
                      static_cast<std::uint32_t>(header_start + header.size())};
  table_fillers_ = 0;
  add_row(paragraph);
  cursor_.advance_to_end();
  return true;
}

bool BlockParser::table_follows(std::size_t chain_end, std::size_t header_columns) {
  const std::size_t next_start = line_end_ + line_ending_;
  if (next_start >= source_.size()) return false;
  const std::size_t next_end = find_line_end(source_.data(), next_start, source_.size());
  LineCursor t;
  t.reset(source_.substr(next_start, next_end - next_start));
  // A blank line continues some containers but is no delimiter row.
  for (std::size_t i = 1; i <= chain_end; ++i) {
    t.find_next_nonspace();
    if (!continue_container(open_[i], t)) return false;
  }
  t.find_next_nonspace();
  if (t.indented() || t.blank) return false;
  alignment_scratch_.clear();
  return scan_delimiter_row(t.rest_from_nonspace(), alignment_scratch_) == header_columns;
}

void BlockParser::open_atx_heading(int level) {
  LineCursor& c = cursor_;
  // The content starts past the marks and the spaces and tabs after them;
  // the cursor's columns are not needed, as the heading takes the line.
  std::size_t content = c.next_nonspace + static_cast<std::size_t>(level);
  while (content < c.text.size() && is_space_or_tab(c.text[content])) ++content;
  close_unmatched();
  const NodeIndex heading = add_child(BlockKind::Heading);
  const std::size_t start = line_start_ + content;
  std::string_view span = source_.substr(start, line_end_ - start);
  bool decorated = false;
  if (heading_attributes_ && !span.empty()) {
    const std::size_t brace = find_attribute_block(span);
    if (brace != std::string_view::npos) {
      HeadingDecoration found;
      if (parse_attribute_block(attribute_block_inside(span, brace), found)) {
        decorated = true;
        tree_.attach(heading, tree_.decorations.size());
        tree_.decorations.push_back(std::move(found));
      }
      span = span.substr(0, brace);
    }
  }
  span = strip_atx_closing(span);
  // The content is known whole: it goes into the node, with no line.
  BlockNode& h = node(heading);
  h.level = static_cast<std::uint8_t>(level);
  h.set(kKeepTail);
  h.set(kDecorated, decorated);
  h.set(kInSource);
  h.text = SourceRange{static_cast<std::uint32_t>(start),
                       static_cast<std::uint32_t>(start + span.size())};
  c.advance_to_end();
}

void BlockParser::open_fenced_code(std::size_t fence_length) {
  LineCursor& c = cursor_;
  const char fence = c.peek_nonspace();
  const std::size_t indent = c.indent;
  std::size_t info_start = c.next_nonspace + fence_length;
  std::size_t info_end = c.text.size();
  while (info_start < info_end && is_line_whitespace(c.text[info_start])) ++info_start;
  while (info_end > info_start && is_line_whitespace(c.text[info_end - 1])) --info_end;
  const std::string_view info = c.text.substr(info_start, info_end - info_start);
  close_unmatched();
  const NodeIndex code = add_child(BlockKind::FencedCode);
  // A byte loop: find_first_of searches the set once for every byte.
  bool escaped = false;
  for (const char ch : info) {
    if (ch == '\\' || ch == '&') {
      escaped = true;
      break;
    }
  }
  const TextRef text = store_text(info, line_start_ + info_start, escaped);
  OpenBlock& open = open_.back();
  open.fence = fence;
  open.width = static_cast<std::uint32_t>(fence_length);
  open.indent = static_cast<std::uint32_t>(indent);
  tree_.attach(code, tree_.add_text(text));
  c.advance_to_end();
  // Right inside the document, the lines that follow are taken at once.
  if (open_.size() == 2) take_code_lines(open);
}

TextRef BlockParser::store_text(std::string_view raw, std::size_t source_offset, bool unescape) {
  if (!unescape) return TextRef{source_offset, raw.size(), false};
  const std::size_t before = tree_.arena.size();
  append_resolved(tree_.arena, raw);
  return TextRef{before, tree_.arena.size() - before, true};
}

bool BlockParser::convert_to_setext(NodeIndex paragraph, int level) {
  close_unmatched();
  if (node(paragraph).task == TaskMark::None) drop_definitions(paragraph);
  // Only definitions: no heading. The paragraph stays open, now empty, so the
  // underline is tried as any other line that follows paragraph text (an
  // empty list item cannot interrupt it) and may end up as its first line.
  if (is_empty_paragraph(node(paragraph))) return false;
  BlockNode& h = node(paragraph);
  h.kind = BlockKind::Heading;
  open_.back().kind = BlockKind::Heading;  // the paragraph is the innermost block
  h.level = static_cast<std::uint8_t>(level);
  if (heading_attributes_) decorate_setext(paragraph);
  cursor_.advance_to_end();
  return true;
}

void BlockParser::decorate_setext(NodeIndex heading) {
  BlockNode& h = node(heading);
  // The last line changes; closing the heading puts it back into one
  // stretch if it still is one.
  if (h.has(kInSource)) list_lines(h);
  SourceLine& last = tree_.lines[h.lines.first + h.lines.count - 1];
  std::size_t end = last.end;
  while (end > last.start && is_line_whitespace(source_[end - 1])) --end;
  std::size_t backslashes = 0;
  while (end - backslashes > last.start && source_[end - 1 - backslashes] == '\\') ++backslashes;
  const bool literal_backslash = backslashes % 2 == 1;
  if (literal_backslash) --end;
  const std::string_view line = source_.substr(last.start, end - last.start);
  const std::size_t brace = find_attribute_block(line);
  if (brace == std::string_view::npos) return;
  HeadingDecoration found;
  if (parse_attribute_block(attribute_block_inside(line, brace), found)) {
    h.set(kDecorated);
    tree_.attach(heading, tree_.decorations.size());
    tree_.decorations.push_back(std::move(found));
  }
  std::size_t content_end = last.start + brace;
  if (literal_backslash) {
    h.set(kKeepTail);
    h.set(kAddBackslash);
  } else {
    while (content_end > last.start && is_line_whitespace(source_[content_end - 1])) --content_end;
  }
  last.end = content_end;
  if (content_end == last.start && h.lines.count > 1 && !literal_backslash) {
    // Nothing but the block on the last line: the content ends with the
    // previous line's ending.
    h.set(kKeepTail);
  }
}

BlockParser::Start BlockParser::start_footnote_definition() {
  LineCursor& c = cursor_;
  std::optional<FootnoteStart> start = footnote_definition_start(c.rest_from_nonspace());
  if (!start) return Start::None;
  close_unmatched();
  while (!can_contain(tip_kind(), BlockKind::FootnoteDefinition)) close_top();
  if (tip_kind() == BlockKind::FootnoteDefinition) close_top();
  const std::size_t label_offset = line_start_ + c.next_nonspace + 2;
  const std::size_t raw_length = start->length - 4;  // without "[^", "]" and ":"
  TextRef label;
  if (source_.substr(label_offset, raw_length) == start->label) {
    label = TextRef{label_offset, raw_length, false};
  } else {
    label = TextRef{tree_.arena.size(), start->label.size(), true};
    tree_.arena.append(start->label);
  }
  context_.footnote_labels.insert(start->label);
  const NodeIndex definition = append_node(BlockKind::FootnoteDefinition);
  node(definition).extent.value = tree_.add_text(label);
  c.advance_next_nonspace();
  c.advance(start->length, false);
  while (is_line_whitespace(c.at(c.offset))) c.advance(1, false);
  return Start::Container;
}

BlockParser::Start BlockParser::start_list_item(NodeIndex container) {
  LineCursor& c = cursor_;
  const std::optional<ListMarker> marker =
      parse_list_marker(c, node(container).kind == BlockKind::Paragraph);
  if (!marker) return Start::None;
  close_unmatched();
  if (tip_kind() != BlockKind::List || node(tip()).has(kOrdered) != marker->ordered ||
      node(tip()).delimiter != marker->delimiter) {
    BlockNode& list = node(add_child(BlockKind::List));
    list.set(kTight);
    list.set(kOrdered, marker->ordered);
    list.delimiter = marker->delimiter;
    list.extent.value = static_cast<std::uint32_t>(marker->start);
  }
  const NodeIndex item = add_child(BlockKind::ListItem);
  OpenBlock& open = open_.back();
  open.width = static_cast<std::uint32_t>(marker->marker_offset + marker->padding);
  const std::uint64_t item_columns = std::uint64_t{open.item_columns} + open.width;
  open.item_columns = static_cast<std::uint32_t>(std::min<std::uint64_t>(item_columns, kNoColumns));
  if (!task_lists_) return Start::Container;

  // A checkbox right after the marker.
  c.find_next_nonspace();
  if (c.blank || c.peek_nonspace() != '[') return Start::Container;
  const std::size_t gap_columns = c.next_nonspace_column - marker->marker_end_column;
  const std::size_t gap_bytes = c.next_nonspace - marker->marker_end;
  const bool single_tab = gap_bytes == 1 && c.text[marker->marker_end] == '\t';
  if (!(gap_columns >= 1 && gap_columns <= 3) && !single_tab) return Start::Container;
  const TaskMark mark = scan_task_checkbox(c.rest_from_nonspace(), line_ending_ > 0);
  if (mark == TaskMark::None) return Start::Container;
  std::size_t after = c.next_nonspace + 3;
  std::size_t text_start = after;
  while (text_start < c.text.size() && is_line_whitespace(c.text[text_start])) ++text_start;
  if (text_start == c.text.size()) {
    node(item).task = mark;
    open_.back().checkbox = true;
    c.advance_to_end();
    return Start::Consumed;
  }
  while (after < c.text.size() && is_space_or_tab(c.text[after])) ++after;
  c.offset = after;
  c.partial_tab = false;
  const NodeIndex paragraph = add_child(BlockKind::Paragraph);
  node(paragraph).task = mark;
  add_line(paragraph);
  c.advance_to_end();
  return Start::Consumed;
}

NodeIndex BlockParser::add_child(BlockKind kind) {
  while (!can_contain(tip_kind(), kind)) close_top();
  return append_node(kind);
}

NodeIndex BlockParser::append_node(BlockKind kind) {
  OpenBlock& parent = open_.back();
  const NodeIndex index = static_cast<NodeIndex>(tree_.nodes.size());
  if (parent.has_child && parent.child_end_line + 1 < line_number_) {
    // A blank line between two items of a list, or between two blocks
    // directly inside an item, makes the list loose.
    if (parent.kind == BlockKind::List) {
      node(parent.index).set(kTight, false);
    } else if (parent.kind == BlockKind::ListItem) {
      node(open_[open_.size() - 2].index).set(kTight, false);
    }
  }
  const bool first_child = !parent.has_child;
  const std::uint32_t item_columns = parent.item_columns;
  parent.has_child = true;
  // Built whole and stored once, as push_line does with a line.
  BlockNode n;
  n.kind = kind;
  if (!is_container(kind)) n.lines.first = static_cast<std::uint32_t>(tree_.lines.size());
  tree_.nodes.push_back(n);
  // Made in its slot (which may move the parent).
  OpenBlock& open = open_.emplace_back();
  open.index = index;
  open.kind = kind;
  open.first_child = first_child;
  open.start_line = line_number_;
  open.item_columns = item_columns;
  if (kind == BlockKind::BlockQuote) quote_depths_.push_back(open_.size() - 1);
  if (kind == BlockKind::BlockQuote || kind == BlockKind::FootnoteDefinition)
    barrier_depths_.push_back(open_.size() - 1);
  return index;
}

void BlockParser::close_top() {
  // Read in place: finalizing a block leaves the stack as it is.
  const OpenBlock& closed = open_.back();
  // A quote or a footnote definition is the last one on its lists (a block
  // keeps the kind it opened with unless it was a paragraph).
  if (closed.kind == BlockKind::BlockQuote) {
    quote_depths_.pop_back();
    barrier_depths_.pop_back();
  } else if (closed.kind == BlockKind::FootnoteDefinition) {
    barrier_depths_.pop_back();
  }
  const std::uint32_t end_line = finalize(closed);
  const NodeIndex index = closed.index;
  const bool first_child = closed.first_child;
  open_.pop_back();
  if (open_.empty()) return;
  OpenBlock& parent = open_.back();
  if (node(index).kind == BlockKind::ReferenceDefinitions && parent.kind != BlockKind::ListItem) {
    // Definitions that made no paragraph, outside a list item: the
    // container ends with the block before them.
    if (first_child) parent.has_child = false;
    return;
  }
  parent.child_end_line = end_line;
}

void BlockParser::close_unmatched_blocks() {
  while (open_.size() - 1 > matched_) close_top();
  all_closed_ = true;
}

std::uint32_t BlockParser::finalize(const OpenBlock& closed) {
  std::uint32_t end_line = closing_line_ < closed.start_line ? closed.start_line : closing_line_;
  switch (closed.kind) {
    case BlockKind::Document:
    case BlockKind::BlockQuote:
      node(closed.index).extent.end = static_cast<NodeIndex>(tree_.nodes.size());
      break;
    case BlockKind::ListItem:
    case BlockKind::FootnoteDefinition:
    case BlockKind::List:
      node(closed.index).extent.end = static_cast<NodeIndex>(tree_.nodes.size());
      // A container ends with its content: blank lines after its last
      // block belong to no block.
      return closed.has_child ? closed.child_end_line : closed.start_line;
    case BlockKind::Paragraph: {
      // Most paragraphs are one stretch of the source that starts with no
      // "[": no definitions to take off, no lines to fold.
      const BlockNode& n = node(closed.index);
      if (!n.has(kInSource) || source_[n.text.start] == '[') finalize_paragraph(closed);
      break;
    }
    case BlockKind::Heading:
      move_into_source(node(closed.index));
      break;
    case BlockKind::IndentedCode: {
      // Blank lines at the end are not part of the block.
      BlockNode& n = node(closed.index);
      while (n.lines.count > 0) {
        const SourceLine& line = tree_.lines[n.lines.first + n.lines.count - 1];
        if (!only_spaces_or_tabs(source_.substr(line.start, line.end - line.start))) break;
        --n.lines.count;
        --end_line;
      }
      break;
    }
    default:
      break;
  }
  return end_line;
}

void BlockParser::drop_definitions(NodeIndex paragraph) {
  BlockNode& p = node(paragraph);
  if (is_empty_paragraph(p)) return;
  const std::size_t first_start =
      p.has(kInSource) ? p.text.start : tree_.lines[p.lines.first].start;
  if (first_start >= source_.size() || source_[first_start] != '[') return;
  const std::string_view content = block_content(tree_, p, join_buffer_);
  // Content in one stretch of the source is kept by view.
  const bool in_source = content.data() != join_buffer_.data();
  const std::size_t used = parse_reference_definitions(content, context_, in_source);
  if (used == 0) return;
  BlockNode& q = node(paragraph);
  if (used >= content.size()) {
    // A line added later is the paragraph's first.
    if (!q.has(kInSource)) tree_.lines.resize(q.lines.first);
    q.set(kInSource, false);
    q.lines = LineRange{static_cast<std::uint32_t>(tree_.lines.size()), 0};
    return;
  }
  // `used` ends just past a line ending.
  if (q.has(kInSource)) {
    q.text.start += static_cast<std::uint32_t>(used);
    return;
  }
  // The definitions' lines go; the paragraph's lines are the last ones of
  // the list, so the rest move down in their place.
  std::uint32_t lines = 0;
  for (std::size_t i = 0; i < used; ++i) {
    if (content[i] == '\n') {
      ++lines;
    } else if (content[i] == '\r') {
      if (i + 1 < used && content[i + 1] == '\n') ++i;
      ++lines;
    }
  }
  SourceLine* first_line = tree_.lines.data() + q.lines.first;
  std::memmove(first_line, first_line + lines, (q.lines.count - lines) * sizeof(SourceLine));
  q.lines.count -= lines;
  tree_.lines.resize(q.lines.first + q.lines.count);
}

void BlockParser::finalize_paragraph(const OpenBlock& closed) {
  BlockNode& n = node(closed.index);
  // Definitions begin with "[": most paragraphs are passed over here.
  const bool may_define = !n.has(kInSource) || source_[n.text.start] == '[';
  if (n.task == TaskMark::None && may_define) drop_definitions(closed.index);
  if (!is_empty_paragraph(n)) {
    move_into_source(n);
    return;
  }
  // Definitions alone make no paragraph. The paragraph is the last block of
  // its container, which still counts it: in a list item it gives the item
  // content and its line counts for the blank lines that make a list loose.
  n.kind = BlockKind::ReferenceDefinitions;
}

// A closed paragraph or heading whose lines lie one after another in the
// source keeps only where its content starts and ends; its lines, the last
// ones of the list, go.
void BlockParser::move_into_source(BlockNode& leaf) {
  if (leaf.has(kInSource) || !lines_contiguous(tree_, leaf)) return;
  const LineRange lines = leaf.lines;
  const SourceRange text{
      static_cast<std::uint32_t>(tree_.lines[lines.first].start),
      static_cast<std::uint32_t>(tree_.lines[lines.first + lines.count - 1].end)};
  tree_.lines.resize(lines.first);
  leaf.text = text;
  leaf.set(kInSource);
  leaf.set(kSplit, false);
}

void BlockParser::add_line(NodeIndex index) {
  std::size_t offset = cursor_.offset;
  std::uint8_t pad = 0;
  if (cursor_.partial_tab) {
    ++offset;
    pad = static_cast<std::uint8_t>(4 - cursor_.column % 4);
  }
  if (offset > cursor_.text.size()) offset = cursor_.text.size();
  const std::size_t start = line_start_ + offset;
  BlockNode& n = node(index);
  const std::size_t follows = after_last_line_;
  after_last_line_ = line_end_ + line_ending_;
  if (n.kind == BlockKind::Paragraph) {
    // A paragraph is one stretch of the source as long as each line starts
    // where the one before it ended (the paragraph is the innermost block,
    // so the line before was its own); its lines are listed only once one
    // does not. Its lines' pads are never read: it drops their indentation.
    OpenBlock& open = open_.back();
    if (n.has(kInSource)) {
      open.one_line = false;
      if (start == follows) {
        n.text.end = static_cast<std::uint32_t>(line_end_);
        return;
      }
      list_lines(n);
      n.set(kSplit);
    } else if (n.lines.count == 0) {
      open.one_line = true;
      n.set(kInSource);
      n.text =
          SourceRange{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(line_end_)};
      return;
    }
  }
  push_line(start, line_end_, pad);
  ++n.lines.count;
}

// Lists the lines of an open paragraph (or a heading it became) that is
// one stretch of the source, at the end of the list.
void BlockParser::list_lines(BlockNode& leaf) {
  const SourceRange text = leaf.text;
  const std::uint32_t first = static_cast<std::uint32_t>(tree_.lines.size());
  std::size_t start = text.start;
  for (;;) {
    const std::size_t end =
        std::min<std::size_t>(find_line_end(source_.data(), start, source_.size()), text.end);
    push_line(start, end, 0);
    if (end >= text.end) break;
    start = end + line_ending_length(source_, end);
  }
  leaf.set(kInSource, false);
  leaf.lines = LineRange{first, static_cast<std::uint32_t>(tree_.lines.size()) - first};
}

void BlockParser::push_line(std::size_t start, std::size_t end, std::size_t pad) {
  tree_.lines.push_back(SourceLine::make(start, end, pad));
}

}  // namespace tessaline::markdown
