// Scans for the leaf block starts that are decided by one line alone. Each
// takes the line's content from its first non-space character on.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tessaline::markdown {

// The number of bytes equal to `c` at the start of `text`. Most runs are
// short ("```", "`code`"), but code fences run to dozens of marks in some
// documents (fences that hold other fences): past the first four bytes,
// eight are compared at a time, and the first that differs ends the run.
inline std::size_t leading_run(std::string_view text, char c) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t n = 0;
  while (n < 4 && n < size && data[n] == c) ++n;
  if (n < 4) return n;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t marks = 0x0101010101010101ull * static_cast<unsigned char>(c);
    while (n + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, data + n, sizeof word);
      const std::uint64_t other = word ^ marks;
      if (other != 0) return n + static_cast<std::size_t>(std::countr_zero(other) / 8);
      n += 8;
    }
  }
  while (n < size && data[n] == c) ++n;
  return n;
}

// The level (1 to 6) of the ATX heading `text` opens, or 0.
int atx_heading_marker(std::string_view text);

// The length of the opening code fence at the start of `text`, or 0.
std::size_t code_fence_length(std::string_view text);

// Whether `text` is a thematic break. When it is not, `failure` (if given)
// receives the offset at which that became certain: a later start inside
// the same run of marks fails there as well.
bool is_thematic_break(std::string_view text, std::size_t* failure = nullptr);

// The level (1 for "=", 2 for "-") of a setext underline, or 0.
int setext_underline_level(std::string_view text);

}  // namespace tessaline::markdown
