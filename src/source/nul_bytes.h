// NUL bytes become U+FFFD in the text a parser reads. Done here, in the
// source's own buffer, the parser needs no copy of the whole source.
#pragma once

#include "source/source_file.h"

namespace tessaline::source {

// Replaces every NUL byte of `text` with the three bytes of U+FFFD; false,
// with `text` as it was, when the larger buffer cannot be had.
bool replace_nul_bytes(SourceText& text);

}  // namespace tessaline::source
