// UTF-16 and UTF-8 for a host that copies strings in and out as UTF-16
// faster than it encodes or decodes UTF-8 (Node.js's Buffer copies UTF-16
// as it is, while its UTF-8 encoder and decoder go code point by code point
// once they meet one that is not ASCII).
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

// Writes the UTF-8 form of the `units` UTF-16 code units (little-endian,
// at any alignment) at `text` to `out`, as a JavaScript TextEncoder does:
// a surrogate without its partner becomes U+FFFD. Returns the number of
// bytes written. `out` may be the same memory as the units when they start
// at least `units` bytes after it: no byte is written over a unit not yet
// read, as no unit takes more than three bytes.
std::size_t utf16_to_utf8(const unsigned char* text, std::size_t units, unsigned char* out);

}  // namespace tessaline::wasm
