// Footnote definitions, block side: recognising "[^label]:" where a block
// may begin.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline::markdown {

struct FootnoteStart {
  std::string label;       // normalised, as the label scan stores it
  std::size_t length = 0;  // bytes of "[^label]:"
};

// Reads "[^label]:" at the start of `text` (a line's content after its
// indentation).
std::optional<FootnoteStart> footnote_definition_start(std::string_view text);

}  // namespace tessaline::markdown
