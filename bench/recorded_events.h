// The events of one document, collected once and replayed as often as
// needed, so that the renderer can be measured without the parser.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "events/render_event.h"
#include "markdown/markdown_options.h"

namespace tessaline::bench {

class RecordedEvents {
 public:
  // Parses `markdown` once. Event texts and detail records may point into
  // storage that the parser reuses, so all of them are copied into storage
  // of our own.
  RecordedEvents(std::string_view markdown, MarkdownOptions options);
  RecordedEvents(const RecordedEvents&) = delete;
  RecordedEvents& operator=(const RecordedEvents&) = delete;

  std::size_t size() const { return events_.size(); }

  // An event source over the recorded events, from the first.
  class Replay {
   public:
    explicit Replay(const RecordedEvents& events) : events_(events.events_) {}
    bool next(RenderEvent& event) {
      if (position_ == events_.size()) return false;
      event = events_[position_++];
      return true;
    }

   private:
    const std::vector<RenderEvent>& events_;
    std::size_t position_ = 0;
  };

 private:
  std::string_view keep(std::string_view text);
  // A copy of `detail` whose texts, heading and alignments are our own.
  const EventDetail* keep(const RenderEvent& event);  // its detail

  std::vector<RenderEvent> events_;
  std::deque<std::string> texts_;
  std::deque<EventDetail> details_;
  std::deque<HeadingDecoration> headings_;
  std::deque<std::vector<ColumnAlignment>> alignments_;
};

}  // namespace tessaline::bench
