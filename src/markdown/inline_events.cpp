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
// ("rep stos") costs several times what a few vector copies of a default
// event cost.
void reset(RenderEvent& event, EventKind kind) {
  static_assert(std::is_trivially_copyable_v<RenderEvent>);
  static const RenderEvent kDefault{};
#if defined(__SSE2__)
  constexpr std::size_t kVectors = sizeof(RenderEvent) / 16;
  const auto* from = reinterpret_cast<const unsigned char*>(&kDefault);
  auto* to = reinterpret_cast<unsigned char*>(&event);
  for (std::size_t i = 0; i < kVectors; ++i) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i)));
  }
  std::memcpy(to + 16 * kVectors, from + 16 * kVectors, sizeof(RenderEvent) % 16);
#else
  event = kDefault;
#endif
  event.kind = kind;
}

void reset(RenderEvent& event, EventKind kind, ElementKind element) {
  reset(event, kind);
  event.element = element;
}

}  // namespace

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
          if (event) reset(*event, EventKind::Close, matches[cursor.match].element);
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
        if (event) reset(*event, EventKind::Open, matches[cursor.match].element);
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
        reset(*event, EventKind::CodeSpan);
        event->text = item.text;
        break;
      case ItemKind::RawHtml:
        reset(*event, EventKind::InlineRawHtml);
        event->text = item.text;
        break;
      case ItemKind::SoftBreak:
        reset(*event, EventKind::SoftBreak);
        break;
      case ItemKind::HardBreak:
        reset(*event, EventKind::HardBreak);
        break;
      case ItemKind::FootnoteRef:
        reset(*event, EventKind::FootnoteRef);
        event->label = item.text;
        break;
      case ItemKind::LinkOpen: {
        const LinkData& link = links[item.index];
        reset(*event, EventKind::Open, item.image ? ElementKind::Image : ElementKind::Link);
        event->link_kind = link.kind;
        event->destination = link.destination;
        event->title = link.title;
        event->reference_label = link.reference_label;
        break;
      }
      case ItemKind::LinkClose:
        reset(*event, EventKind::Close, item.image ? ElementKind::Image : ElementKind::Link);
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
  while (true) {
    const Step result = step(cursor, &event, piece);
    if (result != Step::Text) return result == Step::Event;
    if (!piece.empty()) break;
  }
  // Text pieces that follow one another and lie side by side in memory
  // become one event; empty ones are skipped. The cursor stands at the
  // start of an item, or after the text of a delimiter run.
  while (cursor.item < items.size()) {
    if (cursor.stage == RunStage::Opens) {
      if (cursor.match != kNone) break;
      cursor.stage = RunStage::Start;
      ++cursor.item;
      continue;
    }
    const Item& item = items[cursor.item];
    std::string_view more;
    if (item.kind == ItemKind::Text) {
      more = item.text;
    } else if (item.kind == ItemKind::Delimiter) {
      const DelimiterUse& use = uses[item.index];
      const std::size_t remaining = item.text.size() - use.front_used - use.back_used;
      if (use.closes != kNone || remaining == 0) break;
      more = item.text.substr(use.front_used, remaining);
    } else {
      break;
    }
    if (!more.empty() && piece.data() + piece.size() != more.data()) break;
    piece = std::string_view(piece.data(), piece.size() + more.size());
    if (item.kind == ItemKind::Delimiter) {
      cursor.stage = RunStage::Opens;
      cursor.match = uses[item.index].opens;
    } else {
      ++cursor.item;
    }
  }
  reset(event, EventKind::Text);
  event.text = piece;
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
