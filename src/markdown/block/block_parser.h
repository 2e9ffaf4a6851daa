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

class BlockParser {
 public:
  BlockParser(BlockTree& tree, DocumentContext& context);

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
  NodeIndex tip() const { return open_.back(); }
  BlockKind tip_kind() const { return tree_.nodes[open_.back()].kind; }

  // The three phases of a line. Run once per line, they are kept inline in
  // process_line: as calls they would cost a few percent of a conversion.
  void process_line();
  [[gnu::always_inline]] inline bool continue_open_blocks();  // false: a fence closed
  [[gnu::always_inline]] inline LineRest open_new_blocks();
  [[gnu::always_inline]] inline void add_text_to_tip(LineRest rest);
  Match continue_block(NodeIndex index);
  Match continue_table(NodeIndex index);
  Start try_starts(NodeIndex container);
  Start start_list_item(NodeIndex container);
  Start start_footnote_definition();
  bool start_table(NodeIndex paragraph);
  bool table_follows(std::size_t chain_end, std::size_t header_columns);
  void open_atx_heading(int level);
  void open_fenced_code(std::size_t fence_length);
  bool convert_to_setext(NodeIndex paragraph, int level);  // false: no heading
  void decorate_setext(NodeIndex heading);

  NodeIndex add_child(BlockKind kind);
  NodeIndex append_node(BlockKind kind);
  void close_top();
  void close_unmatched();
  void finalize(NodeIndex index);
  void finalize_paragraph(NodeIndex index);
  void finalize_list(NodeIndex index);
  bool blank_line_after(NodeIndex index) const;
  bool is_definitions_only(NodeIndex index) const;
  void unlink(NodeIndex index);
  std::size_t drop_definitions(NodeIndex paragraph);

  void add_line(NodeIndex index);
  void push_line(std::size_t start, std::size_t end, std::size_t pad, std::size_t ending);
  void add_row(NodeIndex table);
  TextRef store_text(std::string_view raw, std::size_t source_offset, bool unescape);

  BlockTree& tree_;
  DocumentContext& context_;
  std::string_view source_;
  bool tables_;
  bool footnotes_;
  bool task_lists_;
  bool heading_attributes_;

  LineCursor cursor_;
  std::vector<NodeIndex> open_;
  std::size_t matched_ = 0;  // depth in open_ of the last container the line continued
  bool all_closed_ = true;
  std::size_t line_start_ = 0;
  std::size_t line_end_ = 0;
  std::size_t line_ending_ = 0;
  std::uint32_t line_number_ = 0;
  // The last line of a block closed now: the line before the current one,
  // or the current one when the line itself ends the block.
  std::uint32_t closing_line_ = 0;
  std::vector<std::size_t> quote_depths_;  // positions in open_ of block quotes, ascending
  std::size_t thematic_break_kill_ = 0;  // no thematic break starts before this offset

  std::size_t table_fillers_ = 0;
  std::size_t row_total_ = 0;
  std::vector<TableCellSpan> row_cells_;
  std::vector<ColumnAlignment> alignment_scratch_;
  std::string join_buffer_;
};

}  // namespace tessaline::markdown
