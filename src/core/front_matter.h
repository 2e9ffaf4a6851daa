// A YAML block at the very start of a document: a line "---", then lines up
// to a closing "---" or "..." line. Taken off before the Markdown is parsed,
// so the parser never sees it.
#pragma once

#include <optional>
#include <string_view>

namespace tessaline {

struct FrontMatter {
  std::string_view yaml;      // the lines between the two fences
  std::string_view markdown;  // what follows the closing fence's line
};

// The front matter of `source` and the rest of it, or nothing when the
// document does not start with a closed block. A UTF-8 byte order mark may
// come before the opening fence; fences may carry trailing spaces and tabs;
// lines end in LF, CR LF or CR.
std::optional<FrontMatter> split_front_matter(std::string_view source);

}  // namespace tessaline
