#include "recorded_events.h"

#include "markdown/markdown_parser.h"

namespace tessaline::bench {

std::string_view RecordedEvents::keep(std::string_view text) {
  if (text.empty()) return {};
  return texts_.emplace_back(text);
}

RecordedEvents::RecordedEvents(std::string_view markdown, MarkdownOptions options) {
  MarkdownParser parser(markdown, options);
  RenderEvent event;
  while (parser.next(event)) {
    event.text = keep(event.text);
    event.label = keep(event.label);
    event.info_string = keep(event.info_string);
    event.destination = keep(event.destination);
    event.title = keep(event.title);
    event.reference_label = keep(event.reference_label);
    if (event.heading != nullptr) {
      HeadingDecoration copy;
      if (event.heading->id) copy.id = keep(*event.heading->id);
      for (std::string_view name : event.heading->classes) copy.classes.push_back(keep(name));
      for (const HeadingAttribute& attribute : event.heading->attributes) {
        HeadingAttribute kept{keep(attribute.name), std::nullopt};
        if (attribute.value) kept.value = keep(*attribute.value);
        copy.attributes.push_back(kept);
      }
      event.heading = &headings_.emplace_back(std::move(copy));
    }
    if (!event.alignments.empty()) {
      event.alignments = alignments_.emplace_back(event.alignments.begin(), event.alignments.end());
    }
    events_.push_back(event);
  }
}

}  // namespace tessaline::bench
