// Reading one line of block structure: where lines end, and a cursor that
// walks a line in bytes and columns at once, so that a tab can be consumed
// partly (a container prefix may take only some of the columns it spans).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "markdown/common/char_classes.h"
#include "simd/bytes16.h"

namespace tessaline::markdown {

// Offset of the first LF or CR at or after `from`, or `size`.
inline std::size_t find_line_end(const char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
#if TESSALINE_BYTES16
  const simd::Bytes16 lf = simd::splat16('\n');
  const simd::Bytes16 cr = simd::splat16('\r');
  while (i + 16 <= size) {
    const simd::Bytes16 chunk = simd::load16(data + i);
    const unsigned mask = simd::lane_bits((chunk == lf) | (chunk == cr));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    i += 16;
  }
#endif
  while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
  return i;
}

// The line ends of one text in order, 64 bytes at a time: a mask of the LF
// and CR bytes of one 64-byte block, from which each end is read with one
// bit scan. Lines are some thirty bytes in the documents met, so a line
// costs a few instructions and half a block's compares, where a search
// from each line start would compare 16 bytes more than the line holds.
class LineEnds {
 public:
  LineEnds(const char* data, std::size_t size) : data_(data), size_(size), bits_(mask_at(0)) {}

  // Offset of the first LF or CR at or after `from`, or the size; `from`
  // must not be before the `from` of an earlier call. (A line may be looked
  // at twice: once by a loop that stops before it, and again as the next
  // line; the second answer comes from the mask, or from a new one when
  // the line ran into a later block.)
  std::size_t next(std::size_t from) {
    const std::size_t shift = from - block_;
    if (shift < 64) {
      const std::uint64_t bits = bits_ >> shift;
      if (bits != 0) return from + static_cast<std::size_t>(__builtin_ctzll(bits));
    }
    return next_in_later_blocks(from);
  }

 private:
  // The first end past the current block and at or after `from`.
  std::size_t next_in_later_blocks(std::size_t from) {
    // Past the current block's last end, or past the block itself (after
    // a CR LF at its end).
    std::size_t skip = 0;  // bytes of the new block before `from`
    if (from - block_ < 64) {
      block_ += 64;
    } else {
      block_ = from & ~std::size_t{63};
      skip = from - block_;
    }
    if (block_ >= size_) return size_;
    std::uint64_t bits = mask_at(block_) & (~std::uint64_t{0} << skip);
    while (bits == 0) {
      block_ += 64;
      if (block_ >= size_) return size_;
      bits = mask_at(block_);
    }
    bits_ = bits;
    return block_ + static_cast<std::size_t>(__builtin_ctzll(bits));
  }

  // Bit i: whether data_[at + i] is LF or CR (none past the end).
  std::uint64_t mask_at(std::size_t at) const {
    std::uint64_t bits = 0;
#if TESSALINE_BYTES16
    if (at + 64 <= size_) {
      const simd::Bytes16 lf = simd::splat16('\n');
      const simd::Bytes16 cr = simd::splat16('\r');
      const char* const p = data_ + at;
      const simd::Bytes16 a = simd::load16(p);
      const simd::Bytes16 b = simd::load16(p + 16);
      const simd::Bytes16 c = simd::load16(p + 32);
      const simd::Bytes16 d = simd::load16(p + 48);
      return std::uint64_t{simd::lane_bits((a == lf) | (a == cr))} |
             std::uint64_t{simd::lane_bits((b == lf) | (b == cr))} << 16 |
             std::uint64_t{simd::lane_bits((c == lf) | (c == cr))} << 32 |
             std::uint64_t{simd::lane_bits((d == lf) | (d == cr))} << 48;
    }
#endif
    const std::size_t end = at + 64 < size_ ? at + 64 : size_;
    for (std::size_t i = at; i < end; ++i)
      if (data_[i] == '\n' || data_[i] == '\r') bits |= std::uint64_t{1} << (i - at);
    return bits;
  }

  const char* data_;
  std::size_t size_;
  std::size_t block_ = 0;  // the offset of the block whose mask bits_ holds
  std::uint64_t bits_;
};

// Length of the line ending that starts at `end` (0 at the end of the text).
inline std::size_t line_ending_length(std::string_view text, std::size_t end) {
  if (end >= text.size()) return 0;
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return 2;
  return 1;
}

// A position in one line (without its ending), counted both in bytes and in
// columns; a tab advances to the next multiple of four columns.
struct LineCursor {
  std::string_view text;
  std::size_t offset = 0;
  std::size_t column = 0;
  bool partial_tab = false;  // `offset` stands on a tab whose columns were partly taken

  std::size_t next_nonspace = 0;
  std::size_t next_nonspace_column = 0;
  std::size_t indent = 0;
  bool blank = false;
  // Whether next_nonspace still holds for the current offset: the scan is
  // repeated only once the offset has passed it, so that matching many
  // containers against one long indentation stays linear.
  bool nonspace_known = false;

  void reset(std::string_view line) {
    text = line;
    offset = 0;
    column = 0;
    partial_tab = false;
    blank = false;
    nonspace_known = false;
  }

  // Moves back to an earlier position (forgetting the scan ahead).
  void rewind(std::size_t to_offset, std::size_t to_column) {
    offset = to_offset;
    column = to_column;
    partial_tab = false;
    nonspace_known = false;
  }

  char at(std::size_t i) const { return i < text.size() ? text[i] : '\0'; }
  char peek_nonspace() const { return at(next_nonspace); }
  bool indented() const { return indent >= 4; }

  void find_next_nonspace() {
    if (nonspace_known && offset <= next_nonspace) {
      indent = next_nonspace_column - column;
      return;
    }
    nonspace_known = true;
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = offset;
    std::size_t cols = column;
    while (i < size) {
      const char c = data[i];
      if (c == ' ') {
        const std::size_t spaces_end = skip_spaces(data, i + 1, size);
        cols += spaces_end - i;
        i = spaces_end;
      } else if (c == '\t') {
        ++i;
        cols += 4 - cols % 4;
      } else {
        break;
      }
    }
    blank = i == size;
    next_nonspace = i;
    next_nonspace_column = cols;
    indent = cols - column;
  }

  // The end of the run of spaces at `i` in data[0, size). Nested blocks are
  // indented deeply and code is indented a little: eight bytes are looked
  // at a time, and the first one that is no space ends the run.
  static std::size_t skip_spaces(const char* data, std::size_t i, std::size_t size) {
    if constexpr (std::endian::native == std::endian::little) {
      while (i + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        const std::uint64_t other = word ^ 0x2020202020202020ull;
        if (other != 0) return i + static_cast<std::size_t>(std::countr_zero(other) / 8);
        i += 8;
      }
    }
    while (i < size && data[i] == ' ') ++i;
    return i;
  }

  // Advances by `count` bytes, or by `count` columns when `columns` is set
  // (then a tab may be consumed partly).
  void advance(std::size_t count, bool columns) {
    while (count > 0 && offset < text.size()) {
      if (text[offset] == '\t') {
        const std::size_t to_tab = 4 - column % 4;
        if (columns) {
          partial_tab = to_tab > count;
          const std::size_t step = to_tab > count ? count : to_tab;
          column += step;
          if (!partial_tab) ++offset;
          count -= step;
        } else {
          partial_tab = false;
          column += to_tab;
          ++offset;
          --count;
        }
      } else {
        partial_tab = false;
        ++offset;
        ++column;
        --count;
      }
    }
  }

  void advance_next_nonspace() {
    offset = next_nonspace;
    column = next_nonspace_column;
    partial_tab = false;
  }

  void advance_to_end() {
    offset = text.size();
    partial_tab = false;
  }

  std::string_view rest() const { return text.substr(offset); }
  std::string_view rest_from_nonspace() const { return text.substr(next_nonspace); }
};

}  // namespace tessaline::markdown
