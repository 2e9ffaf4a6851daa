// UTF-8 to UTF-16 for handing long results to a host that makes strings
// from UTF-16 faster than from UTF-8 (Node.js's Buffer does it with a
// copy, its UTF-8 decoder goes code point by code point once it meets one
// byte that is not ASCII).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tessaline::wasm {

// The number of leading bytes of `text` that are ASCII.
std::size_t ascii_prefix(const unsigned char* text, std::size_t size);

// Writes the UTF-16 code units of `text` to `out`, which has room for
// `size` units (never fewer units than bytes are needed). Returns the
// number written, or nothing when `text` is not well-formed UTF-8, so that
// the host's own decoder, with its replacement characters, decides.
std::optional<std::size_t> utf8_to_utf16(const unsigned char* text, std::size_t size,
                                         char16_t* out);

}  // namespace tessaline::wasm
