#include "recorded_events.h"

#include "markdown/markdown_parser.h"

namespace tessaline::bench {

std::string_view RecordedEvents::keep(std::string_view text) {
  if (text.empty()) return {};
  return texts_.emplace_back(text);
}

const EventDetail* RecordedEvents::keep(const EventDetail& detail) {
  EventDetail copy;
  copy.destination = keep(detail.destination);
  copy.title = keep(detail.title);
  copy.reference_label = keep(detail.reference_label);
  copy.info_string = keep(detail.info_string);
  copy.start = detail.start;
  if (detail.heading != nullptr) {
    HeadingDecoration heading;
    if (detail.heading->id) heading.id = keep(*detail.heading->id);
    for (std::string_view name : detail.heading->classes) heading.classes.push_back(keep(name));
    for (const HeadingAttribute& attribute : detail.heading->attributes) {
      HeadingAttribute kept{keep(attribute.name), std::nullopt};
      if (attribute.value) kept.value = keep(*attribute.value);
      heading.attributes.push_back(kept);
    }
    copy.heading = &headings_.emplace_back(std::move(heading));
  }
  if (!detail.alignments.empty()) {
    copy.alignments = alignments_.emplace_back(detail.alignments.begin(), detail.alignments.end());
  }
  return &details_.emplace_back(copy);
}

RecordedEvents::RecordedEvents(std::string_view markdown, MarkdownOptions options) {
  MarkdownParser parser(markdown, options);
  RenderEvent event;
  while (parser.next(event)) {
    event.text = keep(event.text);
    if (event.detail != nullptr) event.detail = keep(*event.detail);
    events_.push_back(event);
  }
}

}  // namespace tessaline::bench
