// State that the block pass fills for the whole document and the inline pass
// reads: link reference definitions, footnote labels and the budget that
// bounds how much text reference expansion may copy.
#pragma once

#include <cstdint>
#include <string_view>

#include "markdown/common/footnote_labels.h"
#include "markdown/common/link_references.h"
#include "markdown/markdown_options.h"

namespace tessaline::markdown {

struct DocumentContext {
  explicit DocumentContext(std::string_view source, MarkdownOptions opts)
      : options(opts), reference_budget(source.size() < 100000 ? 100000 : source.size()) {}

  MarkdownOptions options;
  LinkReferences references;
  FootnoteLabels footnote_labels;
  std::uint64_t reference_budget;
};

}  // namespace tessaline::markdown
