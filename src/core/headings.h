// The headings of a document, as the renderer writes them: each heading's
// level, plain text and identifier, and, when asked for, a slug identifier
// for every heading that has none written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/heading_slugs.h"
#include "html/render_options.h"

namespace tessaline {

// One heading of a HeadingList, viewing into the list.
struct HeadingView {
  std::uint8_t depth = 1;
  std::string_view text;  // the plain text, as an image's alt text is made
  std::optional<std::string_view> id;
};

// A document's headings in document order, packed so that a heading costs
// no allocation of its own: the texts joined by NUL and the identifiers of
// the headings that have one joined by NUL, with one small record per
// heading. A document whose headings have no identifier has no identifiers
// to split. No text or identifier holds a NUL (a NUL of the source reads as
// U+FFFD), so the joined forms can be handed on as they are.
class HeadingList {
 public:
  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  HeadingView operator[](std::size_t index) const;

  void append(std::uint8_t depth, std::string_view text, std::optional<std::string_view> id);
  void clear();

  // Whether heading `index` has an identifier, and its depth, without
  // making a view.
  bool has_id(std::size_t index) const { return records_[index].has_id; }
  std::uint8_t depth(std::size_t index) const { return records_[index].depth; }

  // The joined forms; taking them leaves the list empty.
  struct Joined {
    std::string texts;
    std::string ids;
  };
  std::string_view joined_texts() const { return texts_; }
  std::string_view joined_ids() const { return ids_; }
  Joined take_joined();

 private:
  struct Record {
    std::size_t text_end;  // where the text ends in texts_
    std::size_t id_start;  // where the identifier starts in ids_, when it has one
    std::uint8_t depth;
    bool has_id;
  };
  std::size_t text_start(std::size_t index) const;
  std::size_t id_end(std::size_t index) const;

  std::vector<Record> records_;
  std::string texts_;
  std::string ids_;
  bool has_any_id_ = false;  // whether ids_ holds one, which may be empty
};

// The renderer's heading observer for one document. With `assign_ids` a
// heading without a written identifier gets the unique slug of its text
// (none when the slug is empty); with `headings` one entry per heading is
// appended, in document order.
class DocumentHeadings final : public HeadingObserver {
 public:
  DocumentHeadings(bool assign_ids, HeadingList* headings)
      : assign_ids_(assign_ids), headings_(headings) {}
  DocumentHeadings(const DocumentHeadings&) = delete;
  DocumentHeadings& operator=(const DocumentHeadings&) = delete;

  std::string_view heading_closed(std::uint8_t level, std::string_view text,
                                  std::optional<std::string_view> written_id) override;

 private:
  const bool assign_ids_;
  HeadingList* const headings_;
  HeadingSlugs slugs_;
  std::string slug_;  // the last identifier given
};

}  // namespace tessaline
