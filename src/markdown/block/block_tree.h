// The block structure of a document: a flat vector of small nodes linked by
// index, the source lines that leaf blocks hold, and the side tables of
// tables, headings and code blocks. Filled by the block pass, then only read.
#pragma once

#include <bit>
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

// The tree keeps source offsets, line numbers and node indexes in 31 or 32
// bits: a source may be at most this long (what a source file or a
// JavaScript string can hold anyway).
inline constexpr std::size_t kMaxTreeSource = 0x7fffffff;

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
  // A paragraph that held link reference definitions alone: no output.
  ReferenceDefinitions,
};

// The kinds whose nodes hold other nodes: a container's children follow it
// in the node list, up to Extent::end.
inline bool is_container(BlockKind kind) { return kind <= BlockKind::FootnoteDefinition; }

enum class TaskMark : std::uint8_t { None, Unchecked, Checked };

// One line of a leaf block: its content is source[start, end), after `pad`
// spaces (the columns of a tab that a container prefix split). Its line
// ending is the one at `end` in the source; the last line of a heading may
// end before that, and its ending is never read. Lines of a code or HTML
// block that follow each other in the source after one-byte endings may be
// one SourceLine, its content holding their endings. A document has one per
// line of code and of split paragraphs, so it is packed into one word.
struct SourceLine {
  std::uint64_t start : 31 = 0;
  std::uint64_t end : 31 = 0;
  std::uint64_t pad : 2 = 0;

  // The line put together as one word, in the order GCC and Clang lay
  // the fields out on little-endian targets (the tests check it), and so
  // stored whole: set one by one, the fields are written into the vector's
  // fresh slot each with a read of it first, and reading a page of new
  // memory before writing it costs the kernel two faults instead of one.
  static SourceLine make(std::size_t start, std::size_t end, std::size_t pad) {
    const std::uint64_t word = (std::uint64_t{start} & 0x7fffffffu) |
                               (std::uint64_t{end} & 0x7fffffffu) << 31 | std::uint64_t{pad} << 62;
    return std::bit_cast<SourceLine>(word);
  }
};
static_assert(sizeof(SourceLine) == 8);

// A text that lives either in the source or in the tree's arena. Offsets
// rather than views, since the arena grows while the block pass runs.
struct TextRef {
  std::size_t offset = 0;
  std::size_t length = 0;
  bool in_arena = false;
};

struct TableCellSpan {
  std::uint32_t start = 0;  // the cell's text within its row, spaces and tabs around it removed
  std::uint32_t end = 0;
};

// A table row's text in the source, from its first non-space character to
// the end of its line; its cells are found again as the row is emitted.
struct TableRowSpan {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

struct TableFields {
  std::uint32_t first_alignment;  // index into BlockTree::alignments
  std::uint32_t columns;
};

// Bits of BlockNode::flags; each kind uses its own.
enum NodeFlag : std::uint8_t {
  kTight = 1u << 0,    // List: no blank line between its items or their blocks
  kOrdered = 1u << 1,  // List
  // Paragraph, Heading: some line does not start where the one before it
  // ends in the source, so the content must be joined (unset: not known).
  kSplit = 1u << 2,
  // Paragraph, Heading, once closed: the content is one stretch of the
  // source, BlockNode::text, and the node has no lines.
  kInSource = 1u << 3,
  kKeepTail = 1u << 4,      // Heading: the last line keeps its trailing whitespace
  kAddBackslash = 1u << 5,  // Heading: a literal backslash follows the content
  kDecorated = 1u << 6,     // Heading: an attribute block is attached
};

// Leaf blocks: their lines, tree.lines[first, first + count); Table: its
// rows in tree.rows, the header first.
struct LineRange {
  std::uint32_t first;
  std::uint32_t count;
};

// Paragraph, Heading with kInSource: source[start, end), the raw content
// with the last line's trailing whitespace still on.
struct SourceRange {
  std::uint32_t start;
  std::uint32_t end;
};

// Containers: the nodes inside are those after this one up to `end`; `value`
// is a List's start number (ordered lists, at most nine digits) or a
// FootnoteDefinition's label (an index into BlockTree::texts).
struct Extent {
  NodeIndex end;
  std::uint32_t value;
};

// A document has one node per few bytes on some shapes ("- a" items: two
// per line), so a node holds only what the walk reads, in twelve bytes.
// The nodes are kept in document order, each container followed by what it
// holds: no links between them. The few fields that only some nodes of a
// kind need are attached beside the node (BlockTree::attachments).
struct BlockNode {
  BlockKind kind = BlockKind::Document;
  TaskMark task = TaskMark::None;  // ListItem: checkbox alone; Paragraph, Heading: first inline
  std::uint8_t flags = 0;          // NodeFlag bits
  union {
    std::uint8_t level = 0;  // Heading: 1 to 6
    char delimiter;          // List: "-", "+" or "*"; "." or ")" when ordered
  };
  union {
    LineRange lines = {};
    SourceRange text;
    Extent extent;
  };

  bool has(NodeFlag flag) const { return (flags & flag) != 0; }
  void set(NodeFlag flag, bool on = true) {
    flags = static_cast<std::uint8_t>(on ? flags | flag : flags & ~flag);
  }
};
static_assert(sizeof(BlockNode) == 12);

// A value attached to a node: a FencedCode's info string (an index into
// BlockTree::texts), a decorated Heading's decoration (into decorations),
// a Table's fields (into tables). Attached in node order, as each such node
// is the last one made when it gets its value.
struct Attachment {
  NodeIndex node;
  std::uint32_t value;
};

struct BlockTree {
  std::string_view source;
  // Grown with realloc: the C library moves the pages of a large block
  // rather than copying them, and capacity not yet used is never touched.
  PodVector<BlockNode> nodes;
  PodVector<SourceLine> lines;
  PodVector<Attachment> attachments;
  PodVector<TableRowSpan> rows;
  std::vector<TableFields> tables;
  std::vector<ColumnAlignment> alignments;
  std::vector<HeadingDecoration> decorations;
  std::vector<TextRef> texts;
  std::string arena;

  // Empties the tree for another source; the lists keep their storage.
  void reset(std::string_view text) {
    source = text;
    nodes.clear();
    lines.clear();
    attachments.clear();
    rows.clear();
    tables.clear();
    alignments.clear();
    decorations.clear();
    texts.clear();
    arena.clear();
  }

  std::string_view view(const TextRef& ref) const {
    return ref.in_arena ? std::string_view(arena).substr(ref.offset, ref.length)
                        : source.substr(ref.offset, ref.length);
  }
  std::uint32_t add_text(const TextRef& ref) {
    texts.push_back(ref);
    return static_cast<std::uint32_t>(texts.size() - 1);
  }
  void attach(NodeIndex node, std::size_t value) {
    attachments.push_back(Attachment{node, static_cast<std::uint32_t>(value)});
  }
  // The length of the line ending after `line` (0 at the end of the source).
  std::size_t ending_of(const SourceLine& line) const {
    const std::size_t end = line.end;
    if (end >= source.size()) return 0;
    return source[end] == '\r' && end + 1 < source.size() && source[end + 1] == '\n' ? 2 : 1;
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

// Whether the lines of a paragraph or heading follow each other in the
// source, each right after the line ending of the one before.
bool lines_contiguous(const BlockTree& tree, const BlockNode& node);

}  // namespace tessaline::markdown
