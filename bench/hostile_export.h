// The hostile families for another process: bench/hostile_options.mjs runs
// them through the string API of the add-on with its options on, so it
// takes the documents from here rather than building them a second time.
#pragma once

#include <cstddef>
#include <string>

namespace tessaline::bench {

// "--list-hostile": one line per family, "index<TAB>name<TAB>plain|extended
// <TAB>bytes", with the smaller size divided by `size_divisor`.
int list_hostile_families(std::size_t size_divisor);

// "--hostile-text INDEX BYTES": the family's document of about BYTES bytes
// on standard output.
int write_hostile_text(const std::string& index, const std::string& bytes);

}  // namespace tessaline::bench
