// The labels of all footnote definitions of a document, compared as link
// labels are (Unicode full case folding), hashed on the folded form with
// the process's seed (see seeded_hash.h).
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "hashing/seeded_hash.h"

namespace tessaline::markdown {

class FootnoteLabels {
 public:
  // `label` in normalised form (as scan_footnote_label stores it).
  void insert(std::string_view label);
  bool contains(std::string_view label) const;

 private:
  std::unordered_set<std::string, SeededTextHash> folded_;
};

}  // namespace tessaline::markdown
