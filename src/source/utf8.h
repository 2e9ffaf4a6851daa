// Strict UTF-8 checking: overlong forms, surrogates (U+D800 to U+DFFF) and
// values above U+10FFFF are invalid, as are truncated sequences.
#pragma once

#include <string>
#include <string_view>

namespace tessaline::source {

bool is_valid_utf8(std::string_view text);

// How much of a text that is still arriving can be judged: `complete` is the
// length of the longest prefix made of whole valid sequences; `invalid` is
// set when the bytes after it are not valid UTF-8 whatever may follow, and
// clear when they are only the start of a sequence cut at the end.
struct Utf8Prefix {
  std::size_t complete;
  bool invalid;
};
Utf8Prefix check_utf8_prefix(std::string_view text);

// `text` with every invalid sequence replaced by U+FFFD; each maximal
// prefix of a would-be sequence counts as one invalid sequence.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace tessaline::source
