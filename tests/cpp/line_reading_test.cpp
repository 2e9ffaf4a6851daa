// The block pass's line reading: the line ends found 64 bytes at a time
// against a byte loop, and a line packed into one word against its fields.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "markdown/block/block_tree.h"
#include "markdown/block/line_scanner.h"

namespace tessaline::markdown {
namespace {

// The line ends as the block pass walks them: each line starts after the
// ending of the one before.
std::vector<std::size_t> ends_by_bytes(const std::string& text) {
  std::vector<std::size_t> ends;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    ends.push_back(end);
    pos = end + line_ending_length(text, end);
  }
  return ends;
}

std::vector<std::size_t> ends_by_blocks(const std::string& text) {
  std::vector<std::size_t> ends;
  LineEnds line_ends(text.data(), text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = line_ends.next(pos);
    ends.push_back(end);
    pos = end + line_ending_length(text, end);
  }
  return ends;
}

TEST(LineEnds, EndingsAtEveryPlaceOfABlock) {
  // A CR LF across two blocks, endings on a block's first and last byte,
  // blocks with no ending, and texts that end inside a block or on its edge.
  for (std::size_t size = 0; size <= 200; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (const char* ending : {"\n", "\r", "\r\n"}) {
        std::string text(size, 'a');
        text.replace(at, std::string(ending).size(), ending);
        text.resize(size);
        ASSERT_EQ(ends_by_blocks(text), ends_by_bytes(text)) << size << " " << at;
      }
    }
  }
}

TEST(LineEnds, RandomTexts) {
  std::mt19937 random(7);
  const char bytes[] = {'a', ' ', '\n', '\r', '\t', '-'};
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 400, 'a');
    // Sparse and dense endings both.
    const unsigned spread = 1 + random() % 80;
    for (char& c : text) c = random() % spread == 0 ? bytes[2 + random() % 2] : bytes[random() % 6];
    ASSERT_EQ(ends_by_blocks(text), ends_by_bytes(text)) << round;
  }
}

// A loop that stops before a line has asked for its end already; the line
// is then asked for again as the next one.
TEST(LineEnds, SameLineAskedTwice) {
  std::mt19937 random(11);
  const char bytes[] = {'a', ' ', '\n', '\r'};
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 400, 'a');
    const unsigned spread = 1 + random() % 150;
    for (char& c : text) c = random() % spread == 0 ? bytes[2 + random() % 2] : bytes[random() % 2];
    LineEnds line_ends(text.data(), text.size());
    std::vector<std::size_t> ends;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t end = line_ends.next(pos);
      ASSERT_EQ(line_ends.next(pos), end) << round << " " << pos;
      ends.push_back(end);
      pos = end + line_ending_length(text, end);
    }
    ASSERT_EQ(ends, ends_by_bytes(text)) << round;
  }
}

// The indentation of a line in spaces and tabs, against a count byte by
// byte: runs of spaces of every length around the eight read at once, tabs
// among them, and lines that are all indentation.
TEST(LineCursor, NextNonspaceAndItsColumn) {
  std::mt19937 random(5);
  for (int round = 0; round < 5000; ++round) {
    std::string line;
    const int pieces = static_cast<int>(random() % 4);
    for (int p = 0; p < pieces; ++p) {
      line.append(random() % 20, ' ');
      if (random() % 2 == 0) line += '\t';
    }
    if (random() % 4 != 0) line += "x  y";
    const std::size_t start = random() % (line.size() + 1);
    LineCursor c;
    c.reset(line);
    c.advance(start, false);
    std::size_t i = c.offset;
    std::size_t column = c.column;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
      column = line[i] == '\t' ? column + 4 - column % 4 : column + 1;
      ++i;
    }
    c.find_next_nonspace();
    ASSERT_EQ(c.next_nonspace, i) << round;
    ASSERT_EQ(c.next_nonspace_column, column) << round;
    ASSERT_EQ(c.indent, column - c.column) << round;
    ASSERT_EQ(c.blank, i == line.size()) << round;
  }
}

TEST(SourceLine, MadeWholeKeepsEachField) {
  const SourceLine a = SourceLine::make(0x7fffffff, 0, 3);
  EXPECT_EQ(a.start, 0x7fffffffu);
  EXPECT_EQ(a.end, 0u);
  EXPECT_EQ(a.pad, 3u);
  const SourceLine b = SourceLine::make(0, 0x7fffffff, 0);
  EXPECT_EQ(b.start, 0u);
  EXPECT_EQ(b.end, 0x7fffffffu);
  EXPECT_EQ(b.pad, 0u);
  const SourceLine c = SourceLine::make(12345, 67890, 2);
  EXPECT_EQ(c.start, 12345u);
  EXPECT_EQ(c.end, 67890u);
  EXPECT_EQ(c.pad, 2u);
}

}  // namespace
}  // namespace tessaline::markdown
