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

// What the Open event of a link or an image carries.
struct LinkDetail {
  std::string_view destination;
  std::string_view title;  // empty for none
  std::string_view reference_label;
};

// What the Open event of a block carries: the field of its element.
struct BlockDetail {
  std::string_view info_string;                 // CodeBlock (fenced blocks only)
  const HeadingDecoration* heading = nullptr;   // Heading; null for none
  std::span<const ColumnAlignment> alignments;  // Table
  std::uint64_t start = 0;                      // List, when has_start
};

// The fields only a few kinds of event need, kept out of RenderEvent so
// that the common events (texts, emphasis, paragraphs) stay small. A record
// is owned by the parser that made the event and lives as long as the texts
// it points into. The event's element says which half is in use: a
// paragraph holds a record for each of its links until its last event, so
// the two share their storage.
struct EventDetail {
  union {
    BlockDetail block;
    LinkDetail link;
  };

  EventDetail() : block() {}

  static EventDetail for_link(std::string_view destination, std::string_view title,
                              std::string_view reference_label) {
    EventDetail detail;
    detail.link = LinkDetail{destination, title, reference_label};
    return detail;
  }
};
static_assert(sizeof(EventDetail) <= 48);

inline bool is_link_element(ElementKind element) {
  return element == ElementKind::Link || element == ElementKind::Image;
}

// One event. Only the fields of its kind (and, for Open and Close, of its
// element) are meaningful. Texts are views: into the source, or into storage
// owned by the parser that stays valid at least until the parser has moved on
// to the next block (so an image's title outlives its description's events).
// The same holds for `detail`, which is null when the event has none.
struct RenderEvent {
  EventKind kind = EventKind::Text;
  ElementKind element = ElementKind::Paragraph;  // Open and Close

  std::uint8_t level = 0;                 // Heading, Open and Close: 1 to 6
  bool ordered = false;                   // List, Close: true for an ordered list
  bool has_start = false;                 // List, Open: true exactly for ordered lists
  bool fenced = false;                    // CodeBlock, Open
  bool checked = false;                   // TaskMarker
  LinkKind link_kind = LinkKind::Inline;  // Link and Image, Open

  // Text, CodeSpan, RawHtml, InlineRawHtml; the label of a FootnoteRef and
  // of a FootnoteDefinition's Open (read it through label()).
  std::string_view text;
  const EventDetail* detail = nullptr;

  std::string_view label() const { return text; }
  std::string_view destination() const { return link_detail().destination; }
  std::string_view title() const { return link_detail().title; }
  std::string_view reference_label() const { return link_detail().reference_label; }
  std::string_view info_string() const { return block_detail().info_string; }
  const HeadingDecoration* heading() const { return block_detail().heading; }
  std::span<const ColumnAlignment> alignments() const { return block_detail().alignments; }
  // The half of `detail` in use, or an empty one.
  const LinkDetail& link_detail() const {
    static constexpr LinkDetail kNone{};
    return detail != nullptr && is_link_element(element) ? detail->link : kNone;
  }
  const BlockDetail& block_detail() const {
    static constexpr BlockDetail kNone{};
    return detail != nullptr && !is_link_element(element) ? detail->block : kNone;
  }
  std::uint64_t start() const { return block_detail().start; }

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
