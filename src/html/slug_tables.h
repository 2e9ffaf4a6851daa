// The Unicode data behind heading slugs, generated from Node.js's own tables
// by tools/generate_slug_tables.mjs. Both arrays are sorted by code point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaline::slug_tables {

struct CodePointRange {
  std::uint32_t first;
  std::uint32_t last;
};

// The lower-case form of `from`: up to three code points, zero-padded.
struct LowerCase {
  std::uint32_t from;
  std::uint32_t to[3];
};

// Letters, marks, decimal digits and connector punctuation.
extern const CodePointRange kKept[];
extern const std::size_t kKeptCount;

extern const LowerCase kLower[];
extern const std::size_t kLowerCount;

}  // namespace tessaline::slug_tables
