/*
 * Drains a Markdown parser once and stores its events so that they no longer depend on it. The
 * constructor redirects each event's text and detail to copies made by the two keep overloads.
 * Those copies sit in deques, whose existing elements stay in place when more are appended, so
 * views and pointers handed out earlier hold as long as the object lives.
 */
#include "recorded_events.h"

#include "markdown/markdown_parser.h"

namespace tessaline::bench {

std::string_view RecordedEvents::keep(std::string_view text) {
  if (text.empty()) return {};
  // A short string may hold its characters inside the object itself, so moving it, as a growing
  // vector would, could leave this view dangling.
  return texts_.emplace_back(text);
}

const EventDetail* RecordedEvents::keep(const RenderEvent& event) {
  const EventDetail& detail = *event.detail;
  EventDetail copy;
  // The element tells which part of the detail to read, link or block.
  if (is_link_element(event.element)) {
    copy = EventDetail::for_link(keep(detail.link.destination), keep(detail.link.title),
                                 keep(detail.link.reference_label));
    return &details_.emplace_back(copy);
  }
  const BlockDetail& block = detail.block;
  copy.block.info_string = keep(block.info_string);
  copy.block.start = block.start;
  if (block.heading != nullptr) {
    HeadingDecoration heading;
    if (block.heading->id) heading.id = keep(*block.heading->id);
    for (std::string_view name : block.heading->classes) heading.classes.push_back(keep(name));
    for (const HeadingAttribute& attribute : block.heading->attributes) {
      HeadingAttribute kept{keep(attribute.name), std::nullopt};
      if (attribute.value) kept.value = keep(*attribute.value);
      heading.attributes.push_back(kept);
    }
    copy.block.heading = &headings_.emplace_back(std::move(heading));
  }
  if (!block.alignments.empty()) {
    copy.block.alignments =
        alignments_.emplace_back(block.alignments.begin(), block.alignments.end());
  }
  return &details_.emplace_back(copy);
}

RecordedEvents::RecordedEvents(std::string_view markdown, MarkdownOptions options) {
  MarkdownParser parser(markdown, options);
  RenderEvent event;
  while (parser.next(event)) {
    event.text = keep(event.text);
    if (event.detail != nullptr) event.detail = keep(event);
    events_.push_back(event);
  }
}

}  // namespace tessaline::bench
