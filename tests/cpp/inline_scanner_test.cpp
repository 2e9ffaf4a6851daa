// The byte searches of the inline pass against a plain loop: every text
// length around the vector widths, every start, one stop byte at every
// offset (or none), so that the vector body and the tail read exactly the
// bytes they should.
#include "markdown/inline/inline_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tessaline::markdown {
namespace {

#if TESSALINE_BYTES16
// The scan's own search, inlined as the scan inlines it.
TESSALINE_LOOKUP16_TARGET std::size_t vector_search(std::string_view text, std::size_t pos,
                                                    bool tilde) {
  return find_special_in_vectors(text, pos, tilde);
}
#endif
#if TESSALINE_BYTES32
TESSALINE_BYTES32_TARGET std::size_t wide_vector_search(std::string_view text, std::size_t pos,
                                                        bool tilde) {
  return find_special_in_wide_vectors(text, pos, tilde);
}
#endif

std::size_t first_of(std::string_view text, std::size_t pos, std::string_view bytes) {
  while (pos < text.size() && bytes.find(text[pos]) == std::string_view::npos) ++pos;
  return pos;
}

TEST(InlineScannerTest, SearchesAgreeWithAPlainLoop) {
  const std::string_view kSpecial("\n\r\\`*_[]!<&", 11);
  const std::string_view kSpecialWithTilde("\n\r\\`*_[]!<&~", 12);
  const std::string_view kCodeStops("`\n\r", 3);
  // Stop bytes, and bytes next to them that must not stop a search
  // (same high or low nibble, high bit set).
  const std::string stops = "\n\r\\`*_[]!<&~";
  const std::string others =
      "a~Z^\x0b\x1a{\xe2\x80\x8c"
      "0";
  // Every length up to 50, and some around two rounds of the 32-byte
  // search and its tail.
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 50; ++length) lengths.push_back(length);
  for (const std::size_t length : {63, 64, 65, 79}) lengths.push_back(length);
  for (const std::size_t length : lengths) {
    for (const char filler : others) {
      for (std::size_t at = 0; at <= length; ++at) {
        for (const char stop : stops) {
          std::string text(length, filler);
          if (at < length) text[at] = stop;
          for (std::size_t pos = 0; pos <= length; ++pos) {
            ASSERT_EQ(find_special(text, pos, false), first_of(text, pos, kSpecial))
                << "length " << length << " stop at " << at << " from " << pos;
            ASSERT_EQ(find_special(text, pos, true), first_of(text, pos, kSpecialWithTilde))
                << "length " << length << " stop at " << at << " from " << pos;
            ASSERT_EQ(find_backtick_or_line_ending(text, pos), first_of(text, pos, kCodeStops))
                << "length " << length << " stop at " << at << " from " << pos;
            if (pos == 0) {
              ASSERT_EQ(first_special(text, false), first_of(text, 0, kSpecial))
                  << "length " << length << " stop at " << at;
              ASSERT_EQ(first_special(text, true), first_of(text, 0, kSpecialWithTilde))
                  << "length " << length << " stop at " << at;
            }
#if TESSALINE_BYTES16
            if (simd::kHaveLookup16 && length >= 16) {
              ASSERT_EQ(vector_search(text, pos, false), first_of(text, pos, kSpecial))
                  << "length " << length << " stop at " << at << " from " << pos;
              ASSERT_EQ(vector_search(text, pos, true), first_of(text, pos, kSpecialWithTilde))
                  << "length " << length << " stop at " << at << " from " << pos;
            }
#endif
#if TESSALINE_BYTES32
            if (simd::kHaveBytes32 && length >= 16) {
              ASSERT_EQ(wide_vector_search(text, pos, false), first_of(text, pos, kSpecial))
                  << "length " << length << " stop at " << at << " from " << pos;
              ASSERT_EQ(wide_vector_search(text, pos, true), first_of(text, pos, kSpecialWithTilde))
                  << "length " << length << " stop at " << at << " from " << pos;
            }
#endif
          }
          if (at == length) break;  // no stop byte placed: one round is enough
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessaline::markdown
