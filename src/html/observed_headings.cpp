// The renderer's side of heading observation (RenderOptions::headings):
// the events of an open heading take the slower way through here, which
// gathers its text, and its identifier is put in when it closes. Kept apart
// from html_renderer.cpp so that the common path is compiled as it is
// without an observer.
#include "html/escaping.h"
#include "html/html_renderer.h"

namespace tessaline {

void HtmlRenderer::write_diverted(const RenderEvent& event) {
  if (in_observed_heading_) observe_heading(event);
  if (image_depth_ == 0) {
    write_event(event);
  } else {
    write_alt_text(event);
  }
}

void HtmlRenderer::open_observed_heading(const RenderEvent& event) {
  in_observed_heading_ = true;
  diverted_ = true;
  heading_level_ = event.level;
  // A view is enough: the parser keeps a block's texts until it has moved
  // past the block.
  heading_written_id_.reset();
  if (event.heading() != nullptr) heading_written_id_ = event.heading()->id;
  heading_text_.clear();
  heading_id_position_ = out_.size();
}

// The identifier is known only now, from the whole text: it goes in front of
// the classes and attributes already written, which moves the heading's
// content (a short text) once.
void HtmlRenderer::close_observed_heading() {
  in_observed_heading_ = false;
  diverted_ = image_depth_ != 0;
  const std::string_view id =
      options_.headings->heading_closed(heading_level_, heading_text_, heading_written_id_);
  if (heading_written_id_ || id.empty()) return;
  heading_id_attribute_.assign(" id=\"");
  escape_attribute(heading_id_attribute_, id);
  heading_id_attribute_.push_back('"');
  out_.insert(heading_id_position_, heading_id_attribute_);
}

// The events of an observed heading come here before they are written: the
// texts are gathered, and the heading's own Close (not one inside an image's
// description) ends it.
void HtmlRenderer::observe_heading(const RenderEvent& event) {
  switch (event.kind) {
    case EventKind::Close:
      if (event.element == ElementKind::Heading && image_depth_ == 0) close_observed_heading();
      return;
    case EventKind::Text:
    case EventKind::CodeSpan:
    case EventKind::InlineRawHtml:
      heading_text_.append(event.text);
      return;
    case EventKind::SoftBreak:
    case EventKind::HardBreak:
      heading_text_.push_back(' ');
      return;
    default:
      return;
  }
}

}  // namespace tessaline
