#include "core/headings.h"

namespace tessaline {
namespace {

bool is_heading(const RenderEvent& event, EventKind kind) {
  return event.kind == kind && event.element == ElementKind::Heading;
}

bool has_written_id(const RenderEvent& open) {
  const HeadingDecoration* decoration = open.heading();
  return decoration != nullptr && decoration->id.has_value();
}

}  // namespace

std::span<const RenderEvent> HeadingEvents::next_batch() {
  for (;;) {
    if (held_ready_) {
      held_ready_ = false;
      return held_;
    }
    if (position_ == batch_.size()) {
      batch_ = parser_.next_batch();
      position_ = 0;
      if (batch_.empty()) {
        // A stream that ends inside a heading: what was held goes out as it is.
        if (holding_) {
          holding_ = false;
          in_heading_ = false;
          if (!held_.empty()) return held_;
        }
        return {};
      }
    }
    const std::size_t start = position_;
    while (position_ < batch_.size()) {
      const RenderEvent& event = batch_[position_];
      if (holding_) {
        hold(event);
        ++position_;
        if (is_heading(event, EventKind::Close)) {
          end_heading();
          held_ready_ = true;
          break;
        }
        continue;
      }
      if (in_heading_) {
        observe(event);
        if (is_heading(event, EventKind::Close)) end_heading();
        ++position_;
        continue;
      }
      if (is_heading(event, EventKind::Open)) {
        if (assign_ids_ && !has_written_id(event)) {
          // Hand on what came before; the heading starts the next batch.
          if (position_ > start) return batch_.subspan(start, position_ - start);
          held_.clear();
          held_texts_.clear();
          held_details_.clear();
          holding_ = true;
          begin_heading(event);
          hold(event);
          ++position_;
          continue;
        }
        begin_heading(event);
      }
      ++position_;
    }
    if (held_ready_) continue;
    if (!holding_ && position_ > start) return batch_.subspan(start, position_ - start);
  }
}

void HeadingEvents::begin_heading(const RenderEvent& open) {
  in_heading_ = true;
  depth_ = open.level;
  text_.clear();
  id_.reset();
  if (has_written_id(open)) {
    id_.emplace(*open.heading()->id);
    if (assign_ids_) slugs_.reserve(*id_);
  }
}

void HeadingEvents::observe(const RenderEvent& event) {
  switch (event.kind) {
    case EventKind::Text:
    case EventKind::CodeSpan:
    case EventKind::InlineRawHtml:
      text_.append(event.text);
      return;
    case EventKind::SoftBreak:
    case EventKind::HardBreak:
      text_.push_back(' ');
      return;
    default:
      return;
  }
}

void HeadingEvents::hold(const RenderEvent& event) {
  if (!is_heading(event, EventKind::Open)) observe(event);
  RenderEvent& copy = held_.emplace_back(event);
  if (!event.text.empty()) copy.text = held_texts_.emplace_back(event.text);
  if (event.detail != nullptr && !is_heading(event, EventKind::Open)) {
    EventDetail& detail = held_details_.emplace_back(*event.detail);
    detail.destination = held_texts_.emplace_back(detail.destination);
    detail.title = held_texts_.emplace_back(detail.title);
    detail.reference_label = held_texts_.emplace_back(detail.reference_label);
    detail.info_string = {};
    copy.detail = &detail;
  }
}

void HeadingEvents::end_heading() {
  in_heading_ = false;
  if (holding_) {
    holding_ = false;
    std::string slug = slugs_.unique_slug(text_);
    if (slug.empty()) return finish_entry();
    id_.emplace(std::move(slug));
    RenderEvent& open = held_.front();
    held_decoration_ = open.heading() != nullptr ? *open.heading() : HeadingDecoration{};
    held_decoration_.id = held_texts_.emplace_back(*id_);
    EventDetail& detail =
        held_details_.emplace_back(open.detail != nullptr ? *open.detail : EventDetail{});
    detail.heading = &held_decoration_;
    open.detail = &detail;
  }
  finish_entry();
}

void HeadingEvents::finish_entry() {
  if (headings_ != nullptr) headings_->push_back({depth_, std::move(text_), std::move(id_)});
  text_.clear();
  id_.reset();
}

}  // namespace tessaline
