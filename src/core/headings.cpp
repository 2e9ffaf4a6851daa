#include "core/headings.h"

namespace tessaline {

std::string_view DocumentHeadings::heading_closed(std::uint8_t level, std::string_view text,
                                                  std::optional<std::string_view> written_id) {
  std::optional<std::string_view> id = written_id;
  if (assign_ids_) {
    if (written_id) {
      slugs_.reserve(*written_id);
    } else {
      slugs_.unique_slug(text, slug_);
      if (!slug_.empty()) id = slug_;
    }
  }
  if (headings_ != nullptr) {
    HeadingEntry& entry = headings_->emplace_back();
    entry.depth = level;
    entry.text.assign(text);
    if (id) entry.id.emplace(*id);
  }
  return written_id ? std::string_view() : id.value_or(std::string_view());
}

}  // namespace tessaline
