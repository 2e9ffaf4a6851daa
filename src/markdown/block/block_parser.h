// The block pass: reads the document line by line into a BlockTree, keeping
// the stack of open blocks, matching each line against the open containers,
// opening new blocks and adding the rest of the line to the innermost one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/block/block_tree.h"
#include "markdown/block/line_scanner.h"
#include "markdown/block/list_items.h"
#include "markdown/document_context.h"

namespace tessaline::markdown {

inline constexpr std::uint32_t kNoColumns = 0xffffffffu;

// A block on the stack of open blocks, with what the block pass needs of it
// only while it is open; the tree's node keeps what the walk reads.
struct OpenBlock {
  NodeIndex index = 0;
  BlockKind kind = BlockKind::Document;  // the node's kind, kept here for the continuation loop
  char fence = 0;                        // FencedCode: "`" or "~"
  std::uint8_t start_condition = 0;      // HtmlBlock: 1 to 7; decides what ends the block
  bool has_child = false;                // a block was ever added inside
  bool checkbox = false;                 // ListItem: a task checkbox alone
  bool first_child = true;               // no sibling came before it
  bool one_line = false;                 // Paragraph: it holds one line
  // ListItem: columns from the start of the line to the item's content, by
  // which a continuation line must be indented; FencedCode: the length a
  // closing fence must reach.
  std::uint32_t width = 0;
  std::uint32_t indent = 0;  // FencedCode: columns of the opening fence's indentation
  // The widths of the list items at or below this block on the stack,
  // added up (kNoColumns once too large): a line indented with spaces
  // continues the items between two blocks if it is indented by the
  // difference.
  std::uint32_t item_columns = 0;
  std::uint32_t start_line = 0;  // line number on which the block began
  // The last line of the child closed last: a blank line between it and
  // the next child makes a list loose.
  std::uint32_t child_end_line = 0;
};

// The working lists of the block pass, which a document keeps from one
// source to the next so that their storage is reused: a BlockParser holds
// them while it runs and hands them back when it ends.
struct BlockScratch {
  std::vector<OpenBlock> open;
  std::vector<std::size_t> quote_depths;
  std::vector<std::size_t> barrier_depths;
  std::vector<ColumnAlignment> alignments;
  std::string join_buffer;
};

class BlockParser {
 public:
  BlockParser(BlockTree& tree, DocumentContext& context, BlockScratch& scratch);
  ~BlockParser();
  BlockParser(const BlockParser&) = delete;
  BlockParser& operator=(const BlockParser&) = delete;

  // Reads all of tree.source.
  void parse();

 private:
  enum class Match : std::uint8_t { Yes, No, LineDone };
  enum class Start : std::uint8_t {
    None,          // no block starts here
    Container,     // a container opened; look for more starts
    Leaf,          // a leaf opened that takes the rest of the line as content
    Consumed,      // the line is used up
    NewParagraph,  // the paragraph above ended; the line begins a new one
  };
  // What is left of a line once the blocks it opens are open.
  enum class LineRest : std::uint8_t {
    Text,           // text for the innermost block, or for a new paragraph
    ParagraphText,  // more text of the open paragraph, its containers as they are
    Consumed,       // nothing: a block start took the whole line
  };

  BlockNode& node(NodeIndex index) { return tree_.nodes[index]; }
  NodeIndex tip() const { return open_.back().index; }
  BlockKind tip_kind() const { return open_.back().kind; }

  // Makes the line from `start` to `end` (before its ending) the current one.
  [[gnu::always_inline]] void enter_line(std::size_t start, std::size_t end) {
    line_start_ = start;
    line_end_ = end;
    line_ending_ = line_ending_length(source_, end);
    ++line_number_;
    closing_line_ = line_number_ - 1;
  }

  // The three phases of a line. Run once per line, they are kept inline in
  // process_line: as calls they would cost a few percent of a conversion.
  [[gnu::always_inline]] inline void process_line();
  [[gnu::always_inline]] inline bool continue_document_leaf();  // false: take the three phases
  bool close_document_leaf();                                   // true
  void take_code_lines(const OpenBlock& open);
  // Where a loop of those stopped: the last line it took, `taken` lines on
  // from the one being read, `listed` of them added to the list of `block`,
  // which is closed (the innermost open block) when `closes`.
  [[gnu::always_inline]] inline void leave_taken_lines(const LineEnds& line_ends,
                                                       std::size_t line_start, std::size_t line_end,
                                                       std::size_t line_ending, std::uint32_t taken,
                                                       NodeIndex block, std::uint32_t listed,
                                                       bool closes);
  // `line_added`: the line being read is in the block already.
  void take_html_lines(const OpenBlock& open, bool line_added);
  void take_paragraph_lines(BlockNode& paragraph);
  [[gnu::always_inline]] inline bool continue_open_blocks();  // false: a fence closed
  [[gnu::always_inline]] inline LineRest open_new_blocks();
  [[gnu::always_inline]] inline void add_text_to_tip(LineRest rest);
  Match continue_block(OpenBlock& open);
  Match continue_table();
  Start try_starts(NodeIndex container);
  Start try_indented_code();
  Start try_table_header(BlockKind container_kind);
  Start try_html_block(BlockKind container_kind);
  Start try_marker_starts(NodeIndex container, char ch);
  Start start_list_item(NodeIndex container);
  Start start_footnote_definition();
  bool start_table(NodeIndex paragraph);
  bool table_follows(std::size_t chain_end, std::size_t header_columns);
  void open_atx_heading(int level);
  void open_fenced_code(std::size_t fence_length);
  bool convert_to_setext(NodeIndex paragraph, int level);  // false: no heading
  void decorate_setext(NodeIndex heading);

  NodeIndex add_child(BlockKind kind);
  [[gnu::always_inline]] inline void open_paragraph();
  [[gnu::always_inline]] inline NodeIndex append_node(BlockKind kind);
  void close_top();
  // Closes the open blocks that the line did not continue (none, mostly).
  void close_unmatched() {
    if (!all_closed_) close_unmatched_blocks();
  }
  void close_unmatched_blocks();
  // Returns the block's last line; inline in close_top, its one caller.
  [[gnu::always_inline]] inline std::uint32_t finalize(const OpenBlock& closed);
  void finalize_paragraph(const OpenBlock& closed);
  void drop_definitions(NodeIndex paragraph);
  // A paragraph with no line (yet, or left after its definitions).
  static bool is_empty_paragraph(const BlockNode& n) {
    return !n.has(kInSource) && n.lines.count == 0;
  }

  void add_line(NodeIndex index);
  [[gnu::always_inline]] inline void push_line(std::size_t start, std::size_t end, std::size_t pad);
  void move_into_source(BlockNode& leaf);
  void list_lines(BlockNode& leaf);
  void add_row(NodeIndex table);
  TextRef store_text(std::string_view raw, std::size_t source_offset, bool unescape);

  BlockTree& tree_;
  DocumentContext& context_;
  BlockScratch& scratch_;
  std::string_view source_;
  bool tables_;
  bool footnotes_;
  bool task_lists_;
  bool heading_attributes_;

  LineEnds line_ends_;
  LineCursor cursor_;
  std::vector<OpenBlock> open_;
  std::size_t matched_ = 0;  // depth in open_ of the last container the line continued
  bool all_closed_ = true;
  std::size_t line_start_ = 0;
  std::size_t line_end_ = 0;
  std::size_t line_ending_ = 0;
  std::uint32_t line_number_ = 0;
  // Where the source line after the last line pushed starts: a paragraph
  // line that starts there continues the paragraph's stretch of the source.
  std::size_t after_last_line_ = 0;
  // The last line of a block closed now: the line before the current one,
  // or the current one when the line itself ends the block.
  std::uint32_t closing_line_ = 0;
  std::vector<std::size_t> quote_depths_;  // positions in open_ of block quotes, ascending
  // Positions in open_ of the containers other than lists and list items,
  // ascending: where a run of nested items ends.
  std::vector<std::size_t> barrier_depths_;
  std::size_t thematic_break_kill_ = 0;  // no thematic break starts before this offset

  std::size_t table_fillers_ = 0;
  std::size_t row_total_ = 0;  // the cells of the row being added
  TableRowSpan row_;
  // Seldom used: kept in the scratch lists rather than taken over.
  std::vector<ColumnAlignment>& alignment_scratch_;
  std::string& join_buffer_;
};

}  // namespace tessaline::markdown
