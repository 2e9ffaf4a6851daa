// Turning the item list of one inline sequence into events, one at a time:
// the events are made on demand from the items, so that a long paragraph
// does not need a buffer of its events next to its items.
#include <cstring>
#include <type_traits>

#include "markdown/inline_state.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaline::markdown {

namespace {

// Resets `event` to a default event of `kind` in place. Every event passes
// through here, and for an object of this size the compiler's own clear
// ("rep stos") costs several times what a few vector stores cost. A default
// RenderEvent is all zero bytes apart from its kind (checked by the inline
// events test).
void reset(RenderEvent& event, EventKind kind) {
  static_assert(std::is_trivially_copyable_v<RenderEvent>);
#if defined(__SSE2__)
  constexpr std::size_t kVectors = sizeof(RenderEvent) / 16;
  auto* to = reinterpret_cast<unsigned char*>(&event);
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t i = 0; i < kVectors; ++i) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * i), zero);
  }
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

// The cursor's next piece of output if it is text: returns true with the
// text in `piece` (possibly empty) and the cursor moved past it, or false
// when an event of another kind or the end comes next.
inline bool InlineParserState::next_text(std::string_view& piece) {
  while (cursor.item < items.size()) {
    const Item& item = items[cursor.item];
    switch (cursor.stage) {
      case RunStage::Start:
        break;
      case RunStage::Closes:
        return false;
      case RunStage::Middle: {
        const DelimiterUse& use = uses[item.index];
        piece = item.text.substr(use.front_used,
                                 item.text.size() - use.front_used - use.back_used);
        cursor.stage = RunStage::Opens;
        cursor.match = use.opens;
        return true;
      }
      case RunStage::Opens:
        if (cursor.match != kNone) return false;
        cursor.stage = RunStage::Start;
        ++cursor.item;
        continue;
    }
    if (item.kind == ItemKind::Text) {
      piece = item.text;
      ++cursor.item;
      return true;
    }
    if (item.kind != ItemKind::Delimiter) return false;
    // A delimiter run without closing elements begins with its text.
    const DelimiterUse& use = uses[item.index];
    if (use.closes != kNone || item.text.size() == use.front_used + use.back_used) {
      return false;
    }
    cursor.stage = RunStage::Middle;
  }
  return false;
}

bool InlineParserState::next(RenderEvent& event) {
  while (true) {
    std::string_view piece;
    while (next_text(piece)) {
      if (piece.empty()) continue;
      // Text pieces that follow one another and lie side by side in memory
      // become one event; empty ones are skipped.
      EventCursor before = cursor;
      std::string_view more;
      while (next_text(more)) {
        if (!more.empty()) {
          if (piece.data() + piece.size() != more.data()) {
            cursor = before;  // `more` begins the next event
            break;
          }
          piece = std::string_view(piece.data(), piece.size() + more.size());
        }
        before = cursor;
      }
      reset(event, EventKind::Text);
      event.text = piece;
      return true;
    }
    if (cursor.item >= items.size()) return false;
    const Item& item = items[cursor.item];
    if (item.kind != ItemKind::Delimiter) break;
    // A delimiter run: closing elements, what pairing left of the run,
    // opening elements.
    const DelimiterUse& use = uses[item.index];
    if (cursor.stage == RunStage::Start) {
      cursor.stage = RunStage::Closes;
      cursor.match = use.closes;
    }
    if (cursor.stage == RunStage::Closes) {
      if (cursor.match != kNone) {
        reset(event, EventKind::Close, matches[cursor.match].element);
        cursor.match = matches[cursor.match].next;
        return true;
      }
      if (item.text.size() != use.front_used + use.back_used) {
        cursor.stage = RunStage::Middle;  // next_text() takes the text
        continue;
      }
      cursor.stage = RunStage::Opens;
      cursor.match = use.opens;
    }
    if (cursor.match != kNone) {
      reset(event, EventKind::Open, matches[cursor.match].element);
      cursor.match = matches[cursor.match].next;
      return true;
    }
    cursor.stage = RunStage::Start;
    ++cursor.item;
  }
  const Item& item = items[cursor.item];
  ++cursor.item;
  switch (item.kind) {
    case ItemKind::CodeSpan:
      reset(event, EventKind::CodeSpan);
      event.text = item.text;
      break;
    case ItemKind::RawHtml:
      reset(event, EventKind::InlineRawHtml);
      event.text = item.text;
      break;
    case ItemKind::SoftBreak:
      reset(event, EventKind::SoftBreak);
      break;
    case ItemKind::HardBreak:
      reset(event, EventKind::HardBreak);
      break;
    case ItemKind::FootnoteRef:
      reset(event, EventKind::FootnoteRef);
      event.label = item.text;
      break;
    case ItemKind::LinkOpen: {
      const LinkData& link = links[item.index];
      reset(event, EventKind::Open, item.image ? ElementKind::Image : ElementKind::Link);
      event.link_kind = link.kind;
      event.destination = link.destination;
      event.title = link.title;
      event.reference_label = link.reference_label;
      break;
    }
    case ItemKind::LinkClose:
      reset(event, EventKind::Close, item.image ? ElementKind::Image : ElementKind::Link);
      break;
    case ItemKind::Text:
    case ItemKind::Delimiter:
      break;
  }
  return true;
}

// Small enough to stay in the cache while the renderer reads it, large
// enough that the call per batch does not count.
constexpr std::size_t kBatchEvents = 256;

std::span<const RenderEvent> InlineParserState::next_batch() {
  if (batch.size() != kBatchEvents) batch.resize(kBatchEvents);
  std::size_t count = 0;
  while (count < kBatchEvents && next(batch[count])) ++count;
  return {batch.data(), count};
}

}  // namespace tessaline::markdown
