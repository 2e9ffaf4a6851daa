/*
 * Holds labels in case-folded form only; adding and looking up fold alike, so "Note" matches
 * "note".
 */
#include "markdown/common/footnote_labels.h"

#include "markdown/common/unicode.h"

namespace tessaline::markdown {

void FootnoteLabels::insert(std::string_view label) {
  std::string folded;
  append_case_folded(folded, label);
  folded_.insert(std::move(folded));
}

bool FootnoteLabels::contains(std::string_view label) const {
  if (folded_.empty()) return false;
  // Kept per thread, so its capacity is reused from lookup to lookup.
  thread_local std::string folded;
  folded.clear();
  append_case_folded(folded, label);
  return folded_.count(folded) != 0;
}

}  // namespace tessaline::markdown
