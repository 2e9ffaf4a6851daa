// The block structure of a document: a flat vector of small nodes linked by
// index, the source lines that leaf blocks hold, and the side tables of
// tables, headings and code blocks. Filled by the block pass, then only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "events/render_event.h"
#include "markdown/common/pod_vector.h"

namespace tessaline::markdown {

using NodeIndex = std::uint32_t;
inline constexpr NodeIndex kNoNode = 0xffffffffu;

enum class BlockKind : std::uint8_t {
  Document,
  BlockQuote,
  List,
  ListItem,
  FootnoteDefinition,
  Paragraph,
  Heading,
  ThematicBreak,
  IndentedCode,
  FencedCode,
  HtmlBlock,
  Table,
};

enum class TaskMark : std::uint8_t { None, Unchecked, Checked };

// One line of a leaf block. `start` and `end` bound its content in the
// source; `pad` spaces come first (the columns of a tab that a container
// prefix split); `ending` is the length of its line ending (0, 1 or 2).
// Packed into 16 bytes, as a document has one per line: 48 bits cover any
// offset a process can address.
struct SourceLine {
  std::uint64_t start : 48 = 0;
  std::uint64_t end : 48 = 0;
  std::uint64_t pad : 8 = 0;
  std::uint64_t ending : 8 = 0;
};
static_assert(sizeof(SourceLine) == 16);

// A text that lives either in the source or in the tree's arena. Offsets
// rather than views, since the arena grows while the block pass runs.
struct TextRef {
  std::size_t offset = 0;
  std::size_t length = 0;
  bool in_arena = false;
};

struct TableCellSpan {
  std::size_t start = 0;  // the cell's text in the source, trailing whitespace removed
  std::size_t end = 0;
};

struct TableRowSpan {
  std::uint32_t first_cell = 0;
  std::uint32_t cell_count = 0;  // at most the column count; the rest are filler cells
};

// The fields that only one kind of block has and that the walk over the
// finished tree reads. Plain aggregates, as members of BlockNode's union;
// the block pass sets each one whole. What only the block pass needs (a
// fence's length, an item's indentation) lives with the open block instead.
struct ListFields {
  bool tight;  // no blank line between its items or their blocks
  bool ordered;
  char delimiter;       // "-", "+" or "*"; "." or ")" when ordered
  std::uint32_t start;  // ordered: the first item's number (at most nine digits)
};

struct HeadingFields {
  std::uint8_t level;        // 1 to 6
  bool keep_tail;            // the last line keeps its trailing whitespace
  bool add_backslash;        // a literal backslash follows the content
  std::uint32_t decoration;  // index into BlockTree::decorations, kNoNode for none
};

struct TableFields {
  std::uint32_t first_alignment;  // index into BlockTree::alignments
  std::uint32_t columns;
};

// A document has one node per few bytes on some shapes ("- a" items: two
// per line), so the node holds only what the walk reads and fills half a
// cache line.
struct BlockNode {
  BlockKind kind = BlockKind::Document;
  // Paragraph, Heading: some line does not start where the one before it
  // ends in the source, so the content must be joined (false: not known).
  bool split = false;
  TaskMark task = TaskMark::None;  // ListItem: checkbox alone; Paragraph, Heading: first inline

  NodeIndex parent = kNoNode;
  NodeIndex first_child = kNoNode;
  NodeIndex next = kNoNode;

  std::uint32_t first = 0;  // leaf blocks: first line; Table: first row (the header)
  std::uint32_t count = 0;  // number of lines or rows

  // The member of `kind`; a paragraph that becomes a heading or a table is
  // given the new member whole.
  union {
    ListFields list = {};
    HeadingFields heading;
    TableFields table;
    // FencedCode: info string; FootnoteDefinition: label. An index into
    // BlockTree::texts.
    std::uint32_t text;
  };
};
static_assert(sizeof(BlockNode) == 32, "two block nodes to a cache line");

struct BlockTree {
  std::string_view source;
  // Grown with realloc: the C library moves the pages of a large block
  // rather than copying them, and capacity not yet used is never touched.
  PodVector<BlockNode> nodes;
  PodVector<SourceLine> lines;
  std::vector<TableRowSpan> rows;
  std::vector<TableCellSpan> cells;
  std::vector<ColumnAlignment> alignments;
  std::vector<HeadingDecoration> decorations;
  std::vector<TextRef> texts;
  std::string arena;

  std::string_view view(const TextRef& ref) const {
    return ref.in_arena ? std::string_view(arena).substr(ref.offset, ref.length)
                        : source.substr(ref.offset, ref.length);
  }
  // FencedCode, FootnoteDefinition: the node's text.
  std::string_view text_of(const BlockNode& node) const { return view(texts[node.text]); }
  std::uint32_t add_text(const TextRef& ref) {
    texts.push_back(ref);
    return static_cast<std::uint32_t>(texts.size() - 1);
  }
};

}  // namespace tessaline::markdown

namespace tessaline::markdown {

// The raw inline content of a paragraph or heading: its lines joined by
// their own line endings, the trailing whitespace of the last line removed
// (unless the node keeps it), and a literal backslash added when the node
// asks for one. A view into the source when the lines lie contiguous there,
// otherwise the content is joined into `buffer`.
std::string_view block_content(const BlockTree& tree, const BlockNode& node, std::string& buffer);

}  // namespace tessaline::markdown
