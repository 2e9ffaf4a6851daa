// Turning the item list of one inline sequence into events, one at a time:
// the events are made on demand from the items, so that a long paragraph
// does not need a buffer of its events next to its items.
#include <cstring>
#include <type_traits>

#include "markdown/inline/inline_state.h"
#include "simd/bytes16.h"

namespace tessaline::markdown {

namespace {

// Resets `event` to a default event of `kind` in place. Every event passes
// through here, and for an object of this size the compiler's own clear
// ("rep stos") costs several times what a few vector stores cost. A default
// RenderEvent is all zero bytes apart from its kind (checked by the inline
// events test).
void reset(RenderEvent& event, EventKind kind) {
  static_assert(std::is_trivially_copyable_v<RenderEvent>);
#if TESSALINE_BYTES16
  constexpr std::size_t kVectors = sizeof(RenderEvent) / 16;
  auto* to = reinterpret_cast<unsigned char*>(&event);
  const simd::Bytes16 zero = simd::zero16();
  for (std::size_t i = 0; i < kVectors; ++i) simd::store16(to + 16 * i, zero);
  std::memset(to + 16 * kVectors, 0, sizeof(RenderEvent) % 16);
#else
  event = RenderEvent{};
#endif
  event.kind = kind;
}

void reset(RenderEvent& event, EventKind kind, ElementKind element) {
  reset(event, kind);
  event.element = element;
}

}  // namespace

// Small enough to stay in the cache while the renderer reads it, large
// enough that the call per batch does not count.
constexpr std::size_t kBatchEvents = 256;

// Characters of a delimiter run of `length` taken by the elements of the
// list in `matches` that begins at `first`.
std::size_t InlineParserState::used_by(std::uint32_t first, std::size_t length) const {
  std::size_t used = 0;
  for (std::uint32_t m = first; m != kNone; m = match_next(m)) {
    switch (match_element(m)) {
      case ElementKind::StrongEmphasis:
        used += 2;
        break;
      case ElementKind::Strikethrough:
        return length;
      default:
        used += 1;
        break;
    }
  }
  return used;
}

void InlineParserState::fill_batch() {
  if (batch.size() != kBatchEvents) batch.resize(kBatchEvents);
  batch_begin = 0;
  batch_end = fill_events(batch.data(), kBatchEvents);
}

// Makes the next events of the sequence in `out`, from the cursor on, one
// per step. A text piece that lies right after the text of the last event
// made extends that event; so that no event is handed out while it may
// still grow, a full batch keeps its last text event back and begins the
// next batch with it.
std::size_t InlineParserState::fill_events(RenderEvent* const out, const std::size_t room) {
  // Followed as pointers: with a count and a bound that is not a constant,
  // the loop costs some instructions more per event.
  RenderEvent* to = out;
  RenderEvent* const end = out + room;
  if (held_back) {
    *to++ = held;
    held_back = false;
  }
  auto add_text = [&](std::string_view piece) {
    if (piece.empty()) return;
    if (to != out) {
      RenderEvent& last = to[-1];
      if (last.kind == EventKind::Text && last.text.data() + last.text.size() == piece.data()) {
        last.text = std::string_view(last.text.data(), last.text.size() + piece.size());
        return;
      }
    }
    RenderEvent& event = *to++;
    reset(event, EventKind::Text);
    event.text = piece;
  };

  EventCursor c = cursor;
  const std::size_t n = items.size();
  while (to != end && c.item < n) {
    const Item& item = items[c.item];
    if (item.kind == ItemKind::Text) {
      add_text(item_text(item));
      ++c.item;
      continue;
    }
    if (item.kind == ItemKind::Delimiter) {
      // Closing elements, then what pairing left of the run, then opening
      // elements.
      const DelimiterUse& use = uses[c.use];
      if (c.stage == RunStage::Start) {
        c.stage = RunStage::Closes;
        c.match = use.closes;
      }
      if (c.stage == RunStage::Closes) {
        if (c.match != kNone) {
          reset(*to++, EventKind::Close, match_element(c.match));
          c.match = match_next(c.match);
          continue;
        }
        c.stage = RunStage::Opens;
        c.match = use.opens;
        // What is left of the run: each pair took one character from each
        // end, a strong pair two, a strikethrough the whole run.
        const std::size_t length = item.size;
        const std::size_t front = used_by(use.closes, length);
        const std::size_t back = used_by(use.opens, length);
        add_text(item_text(item).substr(front, length - front - back));
        continue;
      }
      if (c.match != kNone) {
        reset(*to++, EventKind::Open, match_element(c.match));
        c.match = match_next(c.match);
        continue;
      }
      if (use.trailing != 0) {
        add_text(std::string_view(text.data() + item.offset + item.size, use.trailing));
      }
      c.stage = RunStage::Start;
      ++c.item;
      ++c.use;
      continue;
    }
    ++c.item;
    RenderEvent& event = *to++;
    switch (item.kind) {
      case ItemKind::CodeSpan:
        reset(event, EventKind::CodeSpan);
        event.text = item_text(item);
        break;
      case ItemKind::RawHtml:
        reset(event, EventKind::InlineRawHtml);
        event.text = item_text(item);
        break;
      case ItemKind::SoftBreak:
        reset(event, EventKind::SoftBreak);
        break;
      case ItemKind::HardBreak:
        reset(event, EventKind::HardBreak);
        break;
      case ItemKind::FootnoteRef:
        reset(event, EventKind::FootnoteRef);
        event.text = item_text(item);  // the label
        break;
      case ItemKind::LinkOpen: {
        const LinkData& link = links[item.offset];
        reset(event, EventKind::Open, item.image ? ElementKind::Image : ElementKind::Link);
        event.link_kind = link.kind;
        event.detail = &link.detail;
        break;
      }
      case ItemKind::LinkClose:
        reset(event, EventKind::Close, item.image ? ElementKind::Image : ElementKind::Link);
        break;
      case ItemKind::Text:
      case ItemKind::Delimiter:
        break;
    }
  }
  cursor = c;
  if (to == end && c.item < n && to[-1].kind == EventKind::Text) {
    held = *--to;
    held_back = true;
  }
  return static_cast<std::size_t>(to - out);
}

}  // namespace tessaline::markdown
