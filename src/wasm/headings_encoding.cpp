/*
 * Flattens the headings into one string in a single pass, each length written ahead of its bytes
 * so that a reader needs no separators.
 */
#include "wasm/headings_encoding.h"

#include <cstdint>

namespace tessaline::wasm {
namespace {

void append_length(std::string& out, std::uint32_t length) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(length >> shift));
}

}  // namespace

std::string encode_headings(const HeadingList& headings) {
  std::string out;
  // Nine is the depth byte plus two four-byte lengths.
  out.reserve(9 * headings.size() + headings.joined_texts().size() + headings.joined_ids().size());
  for (std::size_t i = 0; i < headings.size(); ++i) {
    const HeadingView heading = headings[i];
    out.push_back(static_cast<char>(heading.depth));
    append_length(out, static_cast<std::uint32_t>(heading.text.size()));
    out.append(heading.text);
    // An empty id writes length 0, which keeps it apart from no id.
    append_length(out, heading.id ? static_cast<std::uint32_t>(heading.id->size()) : 0xFFFFFFFF);
    if (heading.id) out.append(*heading.id);
  }
  return out;
}

}  // namespace tessaline::wasm
