// The headings of a document, read from its event stream as it goes to the
// renderer: each heading's level, plain text and identifier, and, when asked
// for, a slug identifier for every heading that has none written.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/heading_slugs.h"
#include "events/render_event.h"
#include "markdown/markdown_parser.h"

namespace tessaline {

struct HeadingEntry {
  std::uint8_t depth = 1;
  std::string text;  // the plain text, as an image's alt text is made
  std::optional<std::string> id;
};

// An event source over a parser. It hands on the parser's events unchanged,
// except that with `assign_ids` a heading without a written identifier gets
// its slug: such a heading's events are held back (with copies of their
// texts, which the parser may reuse once it moves on) until the heading
// closes and its text is known, then handed on with the identifier on the
// opening event. With `headings` it appends one entry per heading.
class HeadingEvents {
 public:
  HeadingEvents(MarkdownParser& parser, bool assign_ids, std::vector<HeadingEntry>* headings)
      : parser_(parser), assign_ids_(assign_ids), headings_(headings) {}
  HeadingEvents(const HeadingEvents&) = delete;
  HeadingEvents& operator=(const HeadingEvents&) = delete;

  std::span<const RenderEvent> next_batch();

  // The same stream one event at a time.
  bool next(RenderEvent& event) {
    while (pulled_position_ == pulled_.size()) {
      pulled_ = next_batch();
      pulled_position_ = 0;
      if (pulled_.empty()) return false;
    }
    event = pulled_[pulled_position_++];
    return true;
  }

 private:
  void begin_heading(const RenderEvent& open);
  void observe(const RenderEvent& event);
  void hold(const RenderEvent& event);
  void end_heading();
  void finish_entry();  // appends the heading's entry and clears its state

  MarkdownParser& parser_;
  const bool assign_ids_;
  std::vector<HeadingEntry>* const headings_;
  HeadingSlugs slugs_;

  std::span<const RenderEvent> pulled_;  // for next()
  std::size_t pulled_position_ = 0;
  std::span<const RenderEvent> batch_;
  std::size_t position_ = 0;

  bool in_heading_ = false;
  bool holding_ = false;
  bool held_ready_ = false;
  std::uint8_t depth_ = 1;
  std::string text_;
  std::optional<std::string> id_;
  // The held heading: its events, and the storage their texts and details
  // point into. Kept until the next heading is held, so the span handed out
  // stays valid while the renderer reads it.
  std::vector<RenderEvent> held_;
  std::deque<std::string> held_texts_;
  std::deque<EventDetail> held_details_;
  HeadingDecoration held_decoration_;
};

}  // namespace tessaline
