// Identifiers made from heading text: the slug of a text (lower case; only
// letters, marks, decimal digits, connector punctuation, spaces and hyphens
// kept; each space a hyphen) and the bookkeeping that makes every slug of a
// document unique by appending "-1", "-2", ... in document order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

// Appends the slug of the UTF-8 `text` to `out`. A byte that does not start
// a valid sequence is dropped.
void append_slug(std::string_view text, std::string& out);

class HeadingSlugs {
 public:
  // An identifier written in the document: kept as it is, and taken, so
  // that no slug made later repeats it.
  void reserve(std::string_view id);

  // Stores in `slug` the slug of `text`, with a numeric suffix when an
  // earlier heading already has it; the result is taken from then on. Empty,
  // and nothing taken, when the text keeps no character: such a heading gets
  // no id.
  void unique_slug(std::string_view text, std::string& slug);

 private:
  // The taken identifiers: their texts one after the other in `texts_`,
  // an entry each, and an open-addressed table of entry numbers at most half
  // full. An entry keeps its hash, so growing the table hashes nothing
  // again, and, for an identifier other headings' slugs were made from, the
  // last suffix tried: suffixes only ever grow, so a document of n equal
  // headings costs n lookups, not n squared.
  struct Entry {
    std::size_t offset;
    std::size_t size;
    std::size_t hash;
    std::uint64_t last_suffix;
  };
  static constexpr std::size_t kFree = 0;  // in table_; entry i is stored as i + 1

  // The table position of `id`, or of the free slot where it would go.
  std::size_t find(std::string_view id, std::size_t hash) const;
  // Takes `id` at `position`, the free slot find() gave for it.
  void take(std::size_t position, std::string_view id, std::size_t hash);
  void grow();

  std::string texts_;
  std::vector<Entry> entries_;
  std::vector<std::size_t> table_ = std::vector<std::size_t>(64, kFree);
};

}  // namespace tessaline
