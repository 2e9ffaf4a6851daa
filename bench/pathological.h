// Families of hostile documents, generated at any size. Each family aims at
// one place where a careless parser turns quadratic (or deeper): delimiter
// and bracket stacks, backtracking scans, deep container nesting, table
// filler cells, footnote and heading-attribute scanning.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessaline::bench {

struct PathologicalFamily {
  const char* name;
  bool extended;  // converted in the extended dialect
  // Builds a document of about `bytes` bytes; the measured size is that of
  // the text returned.
  std::string (*make)(std::size_t bytes);
  std::size_t bytes;  // the smaller of the two sizes measured
};

const std::vector<PathologicalFamily>& pathological_families();

}  // namespace tessaline::bench
