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
  // an entry each, and an open-addressed table at most half full. An entry
  // keeps its hash, so growing the table hashes nothing again, and, for an
  // identifier other headings' slugs were made from, the last suffix tried:
  // suffixes only ever grow, so a document of n equal headings costs n
  // lookups, not n squared.
  struct Entry {
    std::size_t offset;
    std::size_t size;
    std::size_t hash;
    std::uint64_t last_suffix;
  };
  // A slot holds the entry's number + 1 (kFree when empty) and the high
  // bits of its hash, so that a probe passes other identifiers without
  // reading their entries: most slugs are new, and their lookups then touch
  // the table only.
  struct Slot {
    std::uint32_t entry;
    std::uint32_t tag;
  };
  static constexpr std::uint32_t kFree = 0;
  // Bits the slot's position (the hash's low bits) does not already give,
  // for a 32-bit hash as well.
  static std::uint32_t tag_of(std::size_t hash) {
    return static_cast<std::uint32_t>((hash * std::uint64_t{0x9E3779B97F4A7C15}) >> 32);
  }

  // The table position of `id`, or of the free slot where it would go.
  std::size_t find(std::string_view id, std::size_t hash) const;
  // Takes `id` at `position`, the free slot find() gave for it.
  void take(std::size_t position, std::string_view id, std::size_t hash);
  void grow();

  std::string texts_;
  std::vector<Entry> entries_;
  std::vector<Slot> table_ = std::vector<Slot>(64, Slot{kFree, 0});
};

}  // namespace tessaline
