#include "markdown/common/link_references.h"

#include "markdown/common/link_syntax.h"

namespace tessaline::markdown {

void LinkReferences::add(std::string_view label, std::string destination,
                         std::string title) {
  std::string key;
  append_normalized_label(key, label);
  map_.try_emplace(std::move(key),
                   LinkReference{std::move(destination), std::move(title)});
}

const LinkReference* LinkReferences::find(std::string_view label) const {
  if (map_.empty()) return nullptr;
  // One key buffer per thread keeps lookups free of allocation.
  thread_local std::string key;
  key.clear();
  append_normalized_label(key, label);
  auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

}  // namespace tessaline::markdown
