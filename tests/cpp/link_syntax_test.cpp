// The scans of link destinations and of what resolution would change, with
// each byte at each offset of texts around the vector width, so that their
// fast paths stop exactly where the byte rules say.
#include "markdown/common/link_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessaline::markdown {
namespace {

// Where a bare destination in `text`, which ends in ")", ends when byte
// `b` stands at `offset` of it and "a" everywhere else.
std::size_t expected_destination_end(unsigned char b, std::size_t offset, std::size_t size) {
  const bool ends_it = b == ' ' || (b >= 1 && b < 0x20) || b == 0x7F || b == ')';
  if (ends_it) return offset == 0 ? kNoMatch : offset;
  // A "<" first opens the bracketed form, which no ">" closes here.
  if (b == '<' && offset == 0) return kNoMatch;
  // "(" is closed by the final ")", which then belongs to the destination;
  // so is a final ")" escaped by a backslash right before it.
  if (b == '(' || (b == '\\' && offset + 2 == size)) return size;
  return size - 1;
}

TEST(LinkSyntaxTest, BareDestinationEndsAtEachByteAtEachOffset) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    for (const std::size_t length : {1, 15, 16, 17, 31, 33}) {
      for (std::size_t offset = 0; offset < length; ++offset) {
        std::string text(length, 'a');
        text[offset] = static_cast<char>(b);
        text += ')';
        std::string_view raw;
        const std::size_t end = scan_link_destination(text, 0, raw);
        const std::size_t expected = expected_destination_end(b, offset, text.size());
        ASSERT_EQ(end, expected) << "byte " << byte << " offset " << offset << " length " << length;
        if (end != kNoMatch) {
          EXPECT_EQ(raw, std::string_view(text).substr(0, end));
        }
      }
    }
  }
}

TEST(LinkSyntaxTest, EscapedParenthesisDoesNotEndADestination) {
  for (std::size_t offset = 0; offset < 40; ++offset) {
    std::string text(40, 'a');
    text.replace(offset, 2, "\\)");
    text += ") rest";
    std::string_view raw;
    EXPECT_EQ(scan_link_destination(text, 0, raw), text.find(") rest")) << "offset " << offset;
  }
}

TEST(LinkSyntaxTest, ResolutionIsNeededForEachBackslashOrAmpersand) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    for (const std::size_t length : {1, 15, 16, 17, 31, 40}) {
      for (std::size_t offset = 0; offset < length; ++offset) {
        std::string text(length, 'a');
        text[offset] = c;
        EXPECT_EQ(has_escapes_or_references(text), c == '\\' || c == '&')
            << "byte " << byte << " offset " << offset << " length " << length;
      }
    }
  }
}

}  // namespace
}  // namespace tessaline::markdown
