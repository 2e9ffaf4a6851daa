// The runs of one mark that code fences and setext underlines are measured
// by, read eight bytes at a time past their start, against a byte loop:
// every run length around the word size, with and without a byte after it.
#include "markdown/block/block_starts.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaline::markdown {
namespace {

TEST(LeadingRun, EveryLengthAndTail) {
  for (const char mark : {'`', '~', '=', '-'}) {
    for (std::size_t run = 0; run <= 40; ++run) {
      for (const std::string tail : {"", "x", " ", "``~~==--", "a longer tail of text"}) {
        const std::string text = std::string(run, mark) + tail;
        std::size_t expected = 0;
        while (expected < text.size() && text[expected] == mark) ++expected;
        ASSERT_EQ(leading_run(text, mark), expected) << mark << " " << run << " '" << tail << "'";
      }
    }
  }
}

// The openers and underlines built on it, at lengths past one word.
TEST(LeadingRun, LongFencesAndUnderlines) {
  const std::string fence(33, '`');
  EXPECT_EQ(code_fence_length(fence + " example"), 33u);
  EXPECT_EQ(code_fence_length(fence + " a`b"), 0u);  // a backtick in the info string
  EXPECT_EQ(code_fence_length(std::string(20, '~') + "~ x`"), 21u);
  EXPECT_EQ(code_fence_length("``"), 0u);
  EXPECT_EQ(setext_underline_level(std::string(17, '=') + " \t"), 1);
  EXPECT_EQ(setext_underline_level(std::string(17, '-') + " -"), 0);
  EXPECT_EQ(setext_underline_level(std::string(9, '-')), 2);
}

}  // namespace
}  // namespace tessaline::markdown
