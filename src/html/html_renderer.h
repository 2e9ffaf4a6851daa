// Writes a stream of RenderEvents as HTML.
//
// An event source is any object with `bool next(RenderEvent&)`, which stores
// the next event and returns true, or returns false once exhausted. The
// renderer pulls events one at a time; an image's description is pulled by
// the image step itself from the same source.
#pragma once

#include <string>

#include "html/render_event.h"

namespace tessaline {

template <typename Source>
concept EventSource = requires(Source& source, RenderEvent& event) {
  { source.next(event) } -> std::same_as<bool>;
};

// Appends the HTML of every event of `source` to `out`. Never reads what
// `out` held before and has no failure path.
template <EventSource Source>
void render_html(Source& source, std::string& out);

}  // namespace tessaline
