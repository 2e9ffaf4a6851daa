// The headings list of renderMarkdown as one byte string for the wrapper:
// per heading its depth (one byte), the length of its text (four bytes,
// little endian), the text, the length of its id or 0xFFFFFFFF when it has
// none, and the id.
#pragma once

#include <string>

#include "core/headings.h"

namespace tessaline::wasm {

std::string encode_headings(const HeadingList& headings);

}  // namespace tessaline::wasm
