// The headings of a document, as the renderer writes them: each heading's
// level, plain text and identifier, and, when asked for, a slug identifier
// for every heading that has none written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/heading_slugs.h"
#include "html/render_options.h"

namespace tessaline {

struct HeadingEntry {
  std::uint8_t depth = 1;
  std::string text;  // the plain text, as an image's alt text is made
  std::optional<std::string> id;
};

// The renderer's heading observer for one document. With `assign_ids` a
// heading without a written identifier gets the unique slug of its text
// (none when the slug is empty); with `headings` one entry per heading is
// appended, in document order.
class DocumentHeadings final : public HeadingObserver {
 public:
  DocumentHeadings(bool assign_ids, std::vector<HeadingEntry>* headings)
      : assign_ids_(assign_ids), headings_(headings) {}
  DocumentHeadings(const DocumentHeadings&) = delete;
  DocumentHeadings& operator=(const DocumentHeadings&) = delete;

  std::string_view heading_closed(std::uint8_t level, std::string_view text,
                                  std::optional<std::string_view> written_id) override;

 private:
  const bool assign_ids_;
  std::vector<HeadingEntry>* const headings_;
  HeadingSlugs slugs_;
  std::string slug_;  // the last identifier given
};

}  // namespace tessaline
