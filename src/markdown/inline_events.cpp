// Turning the item list of one inline sequence into events, one at a time:
// the events are made on demand from the items, so that a long paragraph
// does not need a buffer of its events next to its items.
#include "markdown/inline_state.h"

namespace tessaline::markdown {

// Advances `cursor` by one piece of output: a text piece (possibly empty),
// or an event of another kind, stored in `*event` unless `event` is null.
InlineParserState::Step InlineParserState::step(EventCursor& cursor,
                                                RenderEvent* event,
                                                std::string_view& piece) const {
  while (cursor.item < items.size()) {
    const Item& item = items[cursor.item];
    if (item.kind == ItemKind::Delimiter) {
      // Closing elements, then what pairing left of the run, then opening
      // elements.
      const DelimiterUse& use = uses[item.index];
      if (cursor.stage == RunStage::Start) {
        cursor.stage = RunStage::Closes;
        cursor.match = use.closes;
      }
      if (cursor.stage == RunStage::Closes) {
        if (cursor.match != kNone) {
          if (event) *event = RenderEvent::close(matches[cursor.match].element);
          cursor.match = matches[cursor.match].next;
          return Step::Event;
        }
        cursor.stage = RunStage::Opens;
        cursor.match = use.opens;
        const std::size_t remaining = item.text.size() - use.front_used - use.back_used;
        if (remaining != 0) {
          piece = item.text.substr(use.front_used, remaining);
          return Step::Text;
        }
      }
      if (cursor.match != kNone) {
        if (event) *event = RenderEvent::open(matches[cursor.match].element);
        cursor.match = matches[cursor.match].next;
        return Step::Event;
      }
      cursor.stage = RunStage::Start;
      ++cursor.item;
      continue;
    }
    ++cursor.item;
    if (item.kind == ItemKind::Text) {
      piece = item.text;
      return Step::Text;
    }
    if (event == nullptr) return Step::Event;
    switch (item.kind) {
      case ItemKind::CodeSpan:
        *event = RenderEvent::leaf(EventKind::CodeSpan, item.text);
        break;
      case ItemKind::RawHtml:
        *event = RenderEvent::leaf(EventKind::InlineRawHtml, item.text);
        break;
      case ItemKind::SoftBreak:
        *event = RenderEvent::leaf(EventKind::SoftBreak);
        break;
      case ItemKind::HardBreak:
        *event = RenderEvent::leaf(EventKind::HardBreak);
        break;
      case ItemKind::FootnoteRef:
        *event = RenderEvent::leaf(EventKind::FootnoteRef);
        event->label = item.text;
        break;
      case ItemKind::LinkOpen: {
        const LinkData& link = links[item.index];
        *event = RenderEvent::open(item.image ? ElementKind::Image : ElementKind::Link);
        event->link_kind = link.kind;
        event->destination = link.destination;
        event->title = link.title;
        event->reference_label = link.reference_label;
        break;
      }
      case ItemKind::LinkClose:
        *event = RenderEvent::close(item.image ? ElementKind::Image : ElementKind::Link);
        break;
      case ItemKind::Text:
      case ItemKind::Delimiter:
        break;
    }
    return Step::Event;
  }
  return Step::End;
}

bool InlineParserState::next(RenderEvent& event) {
  std::string_view piece;
  Step result;
  do {
    result = step(cursor, &event, piece);
  } while (result == Step::Text && piece.empty());
  if (result != Step::Text) return result == Step::Event;
  // Text pieces that follow one another and lie side by side in memory
  // become one event; empty ones are skipped.
  while (true) {
    EventCursor ahead = cursor;
    std::string_view more;
    if (step(ahead, nullptr, more) != Step::Text) break;
    if (!more.empty()) {
      if (piece.data() + piece.size() != more.data()) break;
      piece = std::string_view(piece.data(), piece.size() + more.size());
    }
    cursor = ahead;
  }
  event = RenderEvent::leaf(EventKind::Text, piece);
  return true;
}

}  // namespace tessaline::markdown
