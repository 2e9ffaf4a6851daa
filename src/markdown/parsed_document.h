// A parsed document: the source (with U+0000 replaced), its block tree and
// the walker that turns the tree into events, running the inline pass on
// each paragraph, heading and table cell when its events are reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html/render_event.h"
#include "markdown/block_tree.h"
#include "markdown/document_context.h"
#include "markdown/inline_parser.h"
#include "markdown/markdown_options.h"

namespace tessaline::markdown {

class ParsedDocument {
 public:
  ParsedDocument(std::string_view source, MarkdownOptions options);

  bool next(RenderEvent& event);

  const BlockTree& tree() const { return tree_; }

 private:
  enum class Phase : std::uint8_t { Enter, Exit, Lines, Table, Done };

  void fill();  // puts the next events into pending_
  void enter_node();
  void exit_node();
  void leave(NodeIndex index);  // moves on past a finished node
  void emit_inline_block(const BlockNode& n);
  void emit_lines();
  void emit_table();
  bool in_tight_item(const BlockNode& n) const;

  std::string owned_source_;  // the source with U+0000 replaced, when it held any
  DocumentContext context_;
  BlockTree tree_;
  InlineParser inline_parser_;

  std::vector<RenderEvent> pending_;
  std::size_t pending_pos_ = 0;
  std::string content_buffer_;

  Phase phase_ = Phase::Enter;
  NodeIndex current_ = 0;
  std::uint32_t line_ = 0;   // Lines: the next line to emit
  std::uint32_t row_ = 0;    // Table: the row being emitted
  std::uint32_t column_ = 0;  // Table: the next cell of that row
};

}  // namespace tessaline::markdown
