// Identifiers made from heading text: the slug of a text (lower case; only
// letters, marks, decimal digits, connector punctuation, spaces and hyphens
// kept; each space a hyphen) and the bookkeeping that makes every slug of a
// document unique by appending "-1", "-2", ... in document order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tessaline {

// Appends the slug of the UTF-8 `text` to `out`. A byte that does not start
// a valid sequence is dropped.
void append_slug(std::string_view text, std::string& out);

class HeadingSlugs {
 public:
  // An identifier written in the document: kept as it is, and taken, so
  // that no slug made later repeats it.
  void reserve(std::string_view id);

  // The slug of `text`, with a numeric suffix when an earlier heading
  // already has it; the result is taken from then on. Empty, and nothing
  // taken, when the text keeps no character: such a heading gets no id.
  std::string unique_slug(std::string_view text);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> taken_;
  // Per slug, the last suffix tried for it: suffixes only ever grow, so a
  // document of n equal headings costs n lookups, not n squared.
  std::unordered_map<std::string, std::uint64_t, Hash, std::equal_to<>> suffixes_;
};

}  // namespace tessaline
