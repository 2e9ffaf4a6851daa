/*
 * Passes parser events through to the caller while a stack of open elements records what each new
 * event may follow. next pulls an event and sends it through check, which reads its text views and
 * then hands it to the open, close or leaf rules. Opening pushes an entry and counts it in its
 * parent, leaves only add to that count, and closing compares the entry with the event before
 * popping it. A broken rule ends in fail, which aborts, so the code after a failed test can rely
 * on what the test demanded.
 */
#include "fuzz/event_checks.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace tessaline::fuzz {
namespace {

const char* element_name(ElementKind kind) {
  switch (kind) {
    case ElementKind::Paragraph:
      return "Paragraph";
    case ElementKind::Heading:
      return "Heading";
    case ElementKind::BlockQuote:
      return "BlockQuote";
    case ElementKind::CodeBlock:
      return "CodeBlock";
    case ElementKind::HtmlBlock:
      return "HtmlBlock";
    case ElementKind::List:
      return "List";
    case ElementKind::ListItem:
      return "ListItem";
    case ElementKind::FootnoteDefinition:
      return "FootnoteDefinition";
    case ElementKind::Table:
      return "Table";
    case ElementKind::TableHead:
      return "TableHead";
    case ElementKind::TableRow:
      return "TableRow";
    case ElementKind::TableCell:
      return "TableCell";
    case ElementKind::Emphasis:
      return "Emphasis";
    case ElementKind::StrongEmphasis:
      return "StrongEmphasis";
    case ElementKind::Strikethrough:
      return "Strikethrough";
    case ElementKind::Link:
      return "Link";
    case ElementKind::Image:
      return "Image";
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return "(unknown element)";
}

bool is_inline_element(ElementKind kind) {
  switch (kind) {
    case ElementKind::Emphasis:
    case ElementKind::StrongEmphasis:
    case ElementKind::Strikethrough:
    case ElementKind::Link:
    case ElementKind::Image:
      return true;
    default:
      return false;
  }
}

bool is_extension_element(ElementKind kind) {
  switch (kind) {
    case ElementKind::FootnoteDefinition:
    case ElementKind::Table:
    case ElementKind::TableHead:
    case ElementKind::TableRow:
    case ElementKind::TableCell:
    case ElementKind::Strikethrough:
      return true;
    default:
      return false;
  }
}

// Elements that hold blocks: the document itself (no parent), block quotes,
// list items and footnote definitions.
bool holds_blocks(ElementKind parent) {
  return parent == ElementKind::BlockQuote || parent == ElementKind::ListItem ||
         parent == ElementKind::FootnoteDefinition;
}

// Elements whose content is inline: paragraphs, headings, table cells, the
// inline elements themselves, and the items of tight lists.
bool holds_inlines(ElementKind parent) {
  // ListItem is accepted here and in holds_blocks alike, since an OpenElement does not record
  // whether its list is tight or loose.
  return parent == ElementKind::Paragraph || parent == ElementKind::Heading ||
         parent == ElementKind::TableCell || parent == ElementKind::ListItem ||
         is_inline_element(parent);
}

}  // namespace

void fail(const char* what, ...) {
  std::fputs("tessaline fuzz check failed: ", stderr);
  va_list arguments;
  va_start(arguments, what);
  std::vfprintf(stderr, what, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
  // std::abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

EventChecker::EventChecker(std::string_view source, MarkdownOptions options)
    : parser_(source, options), extended_(!options.empty()) {}

bool EventChecker::next(RenderEvent& event) {
  // Once next has returned false it must not be called again; a consumer that does so fails here.
  if (finished_) fail("the event source was asked again after its end");
  if (!parser_.next(event)) {
    if (!stack_.empty()) {
      fail("the stream ended with %zu elements open, innermost %s", stack_.size(),
           element_name(stack_.back().kind));
    }
    // Asks the parser once more to prove that its end is lasting. A separate event is used so that
    // the caller's stays as the first call left it.
    RenderEvent after;
    if (parser_.next(after)) fail("the parser yielded an event after its end");
    finished_ = true;
    return false;
  }
  // The check comes before the count, so messages number events from zero: a fault in the very
  // first one is reported as event 0.
  check(event);
  ++event_count_;
  return true;
}

void EventChecker::fail_here(const char* what) const {
  // The event at fault is not on the stack yet when it is an Open, so the element named is its
  // parent; for a Close it is the element still open.
  fail("event %zu: %s (inside %s, depth %zu)", event_count_, what,
       stack_.empty() ? "the document" : element_name(stack_.back().kind), stack_.size());
}

void EventChecker::check_text_view(std::string_view text) const {
  // Reading every byte lets the address sanitizer see a view into freed or
  // foreign memory even where the renderer would not look.
  unsigned sum = 0;
  for (char c : text) sum += static_cast<unsigned char>(c);
  // The empty assembly statement takes the sum as an input, which keeps the optimizer from
  // dropping the loop and its reads.
  asm volatile("" : : "r"(sum));
}

void EventChecker::check(const RenderEvent& event) {
  // These accessors are called for every kind of event, so each must return a readable view even
  // for events it has no meaning for.
  check_text_view(event.text);
  check_text_view(event.label());
  check_text_view(event.info_string());
  check_text_view(event.destination());
  check_text_view(event.title());
  check_text_view(event.reference_label());

  switch (event.kind) {
    case EventKind::Open:
      check_open(event);
      break;
    case EventKind::Close:
      check_close(event);
      break;
    default:
      check_leaf(event);
      break;
  }
}

void EventChecker::check_open(const RenderEvent& event) {
  const ElementKind kind = event.element;
  // Points into stack_ and is null at document level. The push_back at the end may move the
  // entries, so parent must not be used after it.
  const OpenElement* parent = top();
  if (!extended_ && is_extension_element(kind)) {
    fail_here("the plain dialect opened an element of the extended one");
  }

  switch (kind) {
    case ElementKind::ListItem:
      if (parent == nullptr || parent->kind != ElementKind::List) {
        fail_here("a ListItem outside a List");
      }
      break;
    case ElementKind::TableHead:
      if (parent == nullptr || parent->kind != ElementKind::Table) {
        fail_here("a TableHead outside a Table");
      }
      // Together with the row rule below, this makes a table start with exactly one head: a second
      // TableHead finds had_head set.
      if (parent->had_head || parent->children != 0) {
        fail_here("a TableHead that is not the table's first child");
      }
      break;
    case ElementKind::TableRow:
      if (parent == nullptr || parent->kind != ElementKind::Table) {
        fail_here("a TableRow outside a Table");
      }
      if (!parent->had_head) fail_here("a TableRow before the TableHead");
      break;
    case ElementKind::TableCell:
      if (parent == nullptr ||
          (parent->kind != ElementKind::TableHead && parent->kind != ElementKind::TableRow)) {
        fail_here("a TableCell outside a TableHead or TableRow");
      }
      // The parent is the head or row, and the entry below it is the table, which exists because
      // heads and rows are admitted only inside one. With 3 columns, the fourth cell finds
      // children at 3 and fails.
      if (parent->children >= stack_[stack_.size() - 2].columns) {
        fail_here("a row with more cells than the table has columns");
      }
      break;
    case ElementKind::Emphasis:
    case ElementKind::StrongEmphasis:
    case ElementKind::Strikethrough:
    case ElementKind::Link:
    case ElementKind::Image:
      // The document itself holds no inline content, so a null parent fails as well.
      if (parent == nullptr || !holds_inlines(parent->kind)) {
        fail_here("an inline element where no inline content can stand");
      }
      break;
    default:
      // Paragraph, Heading, BlockQuote, CodeBlock, HtmlBlock, List,
      // FootnoteDefinition, Table: blocks.
      if (parent != nullptr && !holds_blocks(parent->kind)) {
        fail_here("a block element inside an element that holds no blocks");
      }
      break;
  }

  if (kind == ElementKind::Heading) {
    if (event.level < 1 || event.level > 6) fail_here("a heading level outside 1 to 6");
    // A plain heading may still carry a heading record, as long as its id, classes and attributes
    // are all empty.
    if (!extended_ && event.heading() != nullptr &&
        (event.heading()->id || !event.heading()->classes.empty() ||
         !event.heading()->attributes.empty())) {
      fail_here("a plain-dialect heading with attributes");
    }
    if (event.heading() != nullptr) {
      // The heading's own views are outside the set that check reads for every event, so they are
      // read here. The id and an attribute's value are optional and are skipped when absent.
      if (event.heading()->id) check_text_view(*event.heading()->id);
      for (std::string_view name : event.heading()->classes) check_text_view(name);
      for (const HeadingAttribute& attribute : event.heading()->attributes) {
        check_text_view(attribute.name);
        if (attribute.value) check_text_view(*attribute.value);
      }
    }
  }
  if (kind == ElementKind::CodeBlock) check_text_view(event.info_string());
  // The number of alignments becomes the column count that the cell checks compare with, so it
  // must not be zero.
  if (kind == ElementKind::Table && event.alignments().empty()) {
    fail_here("a table without columns");
  }
  if (kind == ElementKind::Image &&
      (event.link_kind == LinkKind::UriAutolink || event.link_kind == LinkKind::EmailAutolink)) {
    fail_here("an image that is an autolink");
  }
  if (kind == ElementKind::Link && event.link_kind == LinkKind::EmailAutolink &&
      event.destination().find('@') == std::string_view::npos) {
    fail_here("an e-mail autolink without an @");
  }
  if (kind == ElementKind::Link && event.link_kind == LinkKind::UriAutolink &&
      event.destination().find(':') == std::string_view::npos) {
    fail_here("a URI autolink without a scheme");
  }

  // The child is counted when it opens, not when it closes. The TaskMarker rule relies on this:
  // inside an item's first paragraph, the item already has one child.
  if (parent != nullptr) {
    OpenElement& mutable_parent = stack_.back();
    if (kind == ElementKind::TableHead) mutable_parent.had_head = true;
    ++mutable_parent.children;
  }
  // Keeps what check_close needs: the level for headings, has_start in the ordered field for
  // lists, and the column count for tables. The count of children starts at 0 and had_head at
  // false.
  stack_.push_back(
      OpenElement{kind, event.level, event.has_start, 0, event.alignments().size(), false});
  if (is_inline_element(kind)) ++inline_depth_;
}

void EventChecker::check_close(const RenderEvent& event) {
  const OpenElement* open = top();
  if (open == nullptr) fail_here("a Close with no element open");
  // A Close must name the innermost open element, so overlapping elements fail: with a Link open
  // inside an Emphasis, closing the Emphasis first is an error.
  if (open->kind != event.element) {
    fail("event %zu: Close of %s while %s is open", event_count_, element_name(event.element),
         element_name(open->kind));
  }
  if (event.element == ElementKind::Heading && event.level != open->level) {
    fail("event %zu: heading opened at level %u and closed at level %u", event_count_,
         unsigned{open->level}, unsigned{event.level});
  }
  if (event.element == ElementKind::List && event.ordered != open->ordered) {
    fail_here("a list closed with the other ordered flag than it opened with");
  }
  // check_open already stops a surplus cell, so this finds rows that are too short: 2 cells in a
  // table of 3 columns fail when the row closes. An empty head or row fails the same way.
  if ((event.element == ElementKind::TableHead || event.element == ElementKind::TableRow) &&
      open->children != stack_[stack_.size() - 2].columns) {
    fail("event %zu: a table row of %zu cells in a table of %zu columns", event_count_,
         open->children, stack_[stack_.size() - 2].columns);
  }
  if (event.element == ElementKind::Table && !open->had_head) {
    fail_here("a table without a TableHead");
  }
  if (is_inline_element(event.element)) --inline_depth_;
  // Popped last, as open points at this entry and the tests above read it.
  stack_.pop_back();
}

void EventChecker::check_leaf(const RenderEvent& event) {
  const OpenElement* parent = top();
  // BlockQuote only fills the variable when there is no parent; the tests below look at at_top as
  // well, so it never decides a case.
  const ElementKind parent_kind = parent != nullptr ? parent->kind : ElementKind::BlockQuote;
  const bool at_top = parent == nullptr;

  switch (event.kind) {
    case EventKind::Text:
      if (!at_top && parent_kind == ElementKind::HtmlBlock) {
        // Two spaces pass, and so does an empty text; four spaces or any other character fail.
        // Other content of the block has to come as RawHtml.
        if (event.text.size() > 3 || event.text.find_first_not_of(' ') != std::string_view::npos) {
          fail_here("a Text in an HtmlBlock that is not up to three spaces");
        }
        break;
      }
      // Text in a code block may hold anything, though CodeBlock is not among the elements with
      // inline content.
      if (!at_top && parent_kind == ElementKind::CodeBlock) break;
      if (at_top || !holds_inlines(parent_kind)) {
        fail_here("a Text where no inline content can stand");
      }
      break;
    case EventKind::RawHtml:
      if (at_top || parent_kind != ElementKind::HtmlBlock) {
        fail_here("a RawHtml outside an HtmlBlock");
      }
      break;
    case EventKind::CodeSpan:
    case EventKind::InlineRawHtml:
    case EventKind::SoftBreak:
    case EventKind::HardBreak:
      if (at_top || !holds_inlines(parent_kind)) {
        fail_here("an inline event where no inline content can stand");
      }
      break;
    case EventKind::FootnoteRef:
      if (!extended_) fail_here("a FootnoteRef in the plain dialect");
      if (at_top || !holds_inlines(parent_kind)) {
        fail_here("a FootnoteRef where no inline content can stand");
      }
      break;
    case EventKind::ThematicBreak:
      // A thematic break counts as a block: it may stand at document level or wherever blocks may.
      if (!at_top && !holds_blocks(parent_kind)) {
        fail_here("a ThematicBreak inside an element that holds no blocks");
      }
      break;
    case EventKind::TaskMarker: {
      if (!extended_) fail_here("a TaskMarker in the plain dialect");
      // The first thing of a list item: directly, or as the first inline of
      // the item's first paragraph or heading.
      bool placed = false;
      // The marker itself is not counted yet, so 0 children means that nothing precedes it in the
      // parent. Directly in an item that suffices. In a paragraph or heading the item below must
      // also have exactly 1 child, this very block; in the item's second paragraph it has 2, and
      // the marker fails.
      if (!at_top && parent->children == 0) {
        if (parent_kind == ElementKind::ListItem) {
          placed = true;
        } else if ((parent_kind == ElementKind::Paragraph || parent_kind == ElementKind::Heading) &&
                   stack_.size() >= 2) {
          const OpenElement& item = stack_[stack_.size() - 2];
          placed = item.kind == ElementKind::ListItem && item.children == 1;
        }
      }
      if (!placed) fail_here("a TaskMarker that is not the first thing of a list item");
      break;
    }
    // check sends these two to their own methods, so they do not arrive here; naming them
    // completes the switch without a default.
    case EventKind::Open:
    case EventKind::Close:
      break;
  }

  // The cases above already refuse their events in these places. This test and the next also hold
  // for a leaf kind that has no case of its own.
  if (!at_top && (parent_kind == ElementKind::CodeBlock) && event.kind != EventKind::Text) {
    fail_here("a code block holding something other than Text");
  }
  if (!at_top && (parent_kind == ElementKind::List || parent_kind == ElementKind::Table ||
                  parent_kind == ElementKind::TableHead || parent_kind == ElementKind::TableRow)) {
    fail_here("a leaf event directly inside a list or table structure");
  }
  // Counted after the checks, so that the TaskMarker rule sees only earlier siblings. At document
  // level there is no entry to count in.
  if (!at_top) ++stack_.back().children;
}

}  // namespace tessaline::fuzz
