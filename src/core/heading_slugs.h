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

#include "hashing/seeded_hash.h"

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
  // an entry each, and an open-addressed table at most three quarters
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
  // The table is probed by its tags alone: two bytes a slot, 0 for a free
  // one, so that the table of a document's few thousand headings stays in
  // the cache while the conversion streams through the document between
  // two headings. A slot's entry number is read only when its tag matches.
  static constexpr std::uint16_t kFree = 0;
  static std::uint16_t tag_of(std::size_t hash) {
    const auto tag = static_cast<std::uint16_t>((hash * std::uint64_t{0x9E3779B97F4A7C15}) >> 48);
    return tag == kFree ? 1 : tag;
  }

  // The table position of `id`, or of the free slot where it would go.
  std::size_t find(std::string_view id, std::size_t hash) const;
  // Takes `id` at `position`, the free slot find() gave for it.
  void take(std::size_t position, std::string_view id, std::size_t hash);
  void grow();

  std::string texts_;
  std::vector<Entry> entries_;
  std::vector<std::uint16_t> tags_ = std::vector<std::uint16_t>(64, kFree);
  std::vector<std::uint32_t> entry_of_ = std::vector<std::uint32_t>(64, 0);  // by slot
  std::uint64_t seed_ = hash_seed();  // of the hashes (see seeded_hash.h)
};

}  // namespace tessaline
