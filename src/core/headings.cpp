/*
 * Packs headings into two NUL-joined strings with one record each, and cuts views back out by
 * offset. The observer settles each closed heading's identifier, then appends the heading to the
 * list when there is one.
 */
#include "core/headings.h"

#include <utility>

namespace tessaline {

std::size_t HeadingList::text_start(std::size_t index) const {
  // Skips the NUL: with texts "ab" and "cd" the ends are 2 and 5, so the second starts at 3.
  return index == 0 ? 0 : records_[index - 1].text_end + 1;
}

// An identifier ends at the NUL before the next one, or at the end.
std::size_t HeadingList::id_end(std::size_t index) const {
  for (std::size_t next = index + 1; next < records_.size(); ++next) {
    if (records_[next].has_id) return records_[next].id_start - 1;
  }
  return ids_.size();
}

HeadingView HeadingList::operator[](std::size_t index) const {
  const Record& record = records_[index];
  HeadingView view;
  view.depth = record.depth;
  const std::size_t text_from = text_start(index);
  view.text = std::string_view(texts_).substr(text_from, record.text_end - text_from);
  if (record.has_id) {
    view.id = std::string_view(ids_).substr(record.id_start, id_end(index) - record.id_start);
  }
  return view;
}

void HeadingList::append(std::uint8_t depth, std::string_view text,
                         std::optional<std::string_view> id) {
  // Tests the records, not texts_, because an empty first text still needs its separator.
  if (!records_.empty()) texts_.push_back('\0');
  texts_.append(text);
  if (id) {
    if (has_any_id_) ids_.push_back('\0');
    has_any_id_ = true;
  }
  const std::size_t id_start = ids_.size();
  if (id) ids_.append(*id);
  records_.push_back(Record{texts_.size(), id_start, depth, id.has_value()});
}

void HeadingList::clear() {
  records_.clear();
  texts_.clear();
  ids_.clear();
  has_any_id_ = false;
}

HeadingList::Joined HeadingList::take_joined() {
  Joined joined{std::move(texts_), std::move(ids_)};
  // Moved-from strings have unspecified contents, so they are cleared along with the records and
  // the flag.
  clear();
  return joined;
}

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
  if (headings_ != nullptr) headings_->append(level, text, id);
  // A written identifier goes into the list but is not returned; a generated one is a view of
  // slug_, which later headings reuse.
  return written_id ? std::string_view() : id.value_or(std::string_view());
}

}  // namespace tessaline
