// The events of a document whose source holds NUL bytes, rewritten so that
// no text in them holds one: each NUL stands for U+FFFD. Texts and the
// lines of HTML blocks are split at their NULs, with U+FFFD in views of one
// static text in their place; other texts and the fields of detail records
// are copied with the replacement, and only when they hold a NUL.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "events/render_event.h"
#include "markdown/common/text_arena.h"

namespace tessaline::markdown {

class NulFreeEvents {
 public:
  // Where the events fed come from, which says how long their copies live:
  // those of block events as long as the document (a heading's decoration is
  // read again at its end), those of inline events until forget_inline().
  enum class Origin : std::uint8_t { Block, Inline };

  // Starts on `batch`, which must stay valid until drained() is true.
  void feed(std::span<const RenderEvent> batch, Origin origin);
  bool drained() const { return pos_ == input_.size(); }
  // The next events of the batch fed, at least one until it is drained; a
  // span valid until the next call.
  std::span<const RenderEvent> next_batch();
  // The inline parser moved on to another sequence: the copies made of the
  // events of the last one go.
  void forget_inline();

 private:
  // Made on the first copy: a deque allocates as it is made, and most
  // documents have no NUL.
  struct Copies {
    TextArena texts;
    std::optional<std::deque<EventDetail>> details;
    std::optional<std::deque<HeadingDecoration>> decorations;
  };
  // Adds the pieces of a Text or RawHtml event from offset_ on, as long as
  // the batch has room; true once the event is done.
  bool split(const RenderEvent& event);
  std::string_view owned(std::string_view text, Copies& copies);
  // The event's detail, copied with its NULs replaced if it holds any.
  const EventDetail* owned_detail(const RenderEvent& event, Copies& copies);
  Copies& copies() { return origin_ == Origin::Block ? block_copies_ : inline_copies_; }

  std::span<const RenderEvent> input_;
  std::size_t pos_ = 0;
  std::size_t offset_ = 0;  // in the text of input_[pos_], while it is split
  Origin origin_ = Origin::Block;
  std::vector<RenderEvent> out_;
  Copies block_copies_;
  Copies inline_copies_;
};

}  // namespace tessaline::markdown
