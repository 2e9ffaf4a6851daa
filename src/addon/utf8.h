// Strict UTF-8 checking: overlong forms, surrogates (U+D800 to U+DFFF) and
// values above U+10FFFF are invalid, as are truncated sequences.
#pragma once

#include <string>
#include <string_view>

namespace tessaline::addon {

bool is_valid_utf8(std::string_view text);

// `text` with every invalid sequence replaced by U+FFFD; each maximal
// prefix of a would-be sequence counts as one invalid sequence.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace tessaline::addon
