// The document as a stream of events: what the Markdown parser produces and
// the HTML renderer consumes. Open and Close events nest properly; the other
// kinds are leaves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tessaline {

enum class EventKind : std::uint8_t {
  Open,
  Close,
  Text,
  CodeSpan,
  RawHtml,        // a piece of an HtmlBlock
  InlineRawHtml,  // a tag, comment, processing instruction, declaration or CDATA
  FootnoteRef,
  SoftBreak,
  HardBreak,
  ThematicBreak,
  TaskMarker,
};

enum class ElementKind : std::uint8_t {
  Paragraph,
  Heading,
  BlockQuote,
  CodeBlock,
  HtmlBlock,
  List,
  ListItem,
  FootnoteDefinition,
  Table,
  TableHead,
  TableRow,
  TableCell,
  Emphasis,
  StrongEmphasis,
  Strikethrough,
  Link,
  Image,
};

enum class ColumnAlignment : std::uint8_t { Unaligned, Left, Center, Right };

enum class LinkKind : std::uint8_t {
  Inline,
  FullReference,
  CollapsedReference,
  ShortcutReference,
  UriAutolink,
  EmailAutolink,
};

struct HeadingAttribute {
  std::string_view name;
  std::optional<std::string_view> value;  // absent when written without "="
};

// Identifier, classes and attributes of a heading, as written in its
// attribute block.
struct HeadingDecoration {
  std::optional<std::string_view> id;
  std::vector<std::string_view> classes;
  std::vector<HeadingAttribute> attributes;
};

// One event. Only the fields of its kind (and, for Open and Close, of its
// element) are meaningful. Texts are views: into the source, or into storage
// owned by the parser that stays valid at least until the parser has moved on
// to the next block (so an image's title outlives its description's events).
struct RenderEvent {
  EventKind kind = EventKind::Text;
  ElementKind element = ElementKind::Paragraph;  // Open and Close

  std::uint8_t level = 0;   // Heading, Open and Close: 1 to 6
  bool ordered = false;     // List, Close: true for an ordered list
  bool has_start = false;   // List, Open: true exactly for ordered lists
  bool fenced = false;      // CodeBlock, Open
  bool checked = false;     // TaskMarker
  LinkKind link_kind = LinkKind::Inline;  // Link and Image, Open
  std::uint64_t start = 0;  // List, Open, when has_start

  std::string_view text;         // Text, CodeSpan, RawHtml, InlineRawHtml
  std::string_view label;        // FootnoteRef; FootnoteDefinition, Open
  std::string_view info_string;  // CodeBlock, Open (fenced blocks only)
  std::string_view destination;  // Link and Image, Open
  std::string_view title;        // Link and Image, Open; empty for none
  std::string_view reference_label;                // Link and Image, Open
  const HeadingDecoration* heading = nullptr;      // Heading, Open; null for none
  std::span<const ColumnAlignment> alignments;     // Table, Open

  static RenderEvent open(ElementKind element) {
    RenderEvent event;
    event.kind = EventKind::Open;
    event.element = element;
    return event;
  }
  static RenderEvent close(ElementKind element) {
    RenderEvent event;
    event.kind = EventKind::Close;
    event.element = element;
    return event;
  }
  static RenderEvent leaf(EventKind kind, std::string_view text = {}) {
    RenderEvent event;
    event.kind = kind;
    event.text = text;
    return event;
  }
};

}  // namespace tessaline
