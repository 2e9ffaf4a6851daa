// The labels of all footnote definitions of a document, compared as link
// labels are (Unicode full case folding), hashed on the folded form.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace tessaline::markdown {

class FootnoteLabels {
 public:
  // `label` in normalised form (as scan_footnote_label stores it).
  void insert(std::string_view label);
  bool contains(std::string_view label) const;

 private:
  std::unordered_set<std::string> folded_;
};

}  // namespace tessaline::markdown
