// Link reference definitions of one document, keyed by matching label
// (whitespace collapsed, trimmed, Unicode full case folding).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace tessaline::markdown {

struct LinkReference {
  std::string destination;  // escapes and character references resolved
  std::string title;        // likewise; empty when absent
};

class LinkReferences {
 public:
  // Adds a definition under `label` (as written between the brackets) unless
  // an equal label is already defined: the first definition wins.
  void add(std::string_view label, std::string destination, std::string title);

  // The definition whose label matches `label` (as written), or null.
  const LinkReference* find(std::string_view label) const;

  bool empty() const { return map_.empty(); }

 private:
  std::unordered_map<std::string, LinkReference> map_;
};

}  // namespace tessaline::markdown
