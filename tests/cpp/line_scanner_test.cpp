// The block pass's line-end finder works on 64-byte windows of bits; the
// line ends it reports must be the ones a byte-by-byte scan finds, wherever
// the LF, CR and CRLF endings fall relative to the windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown/line_scanner.h"

namespace tessaline::markdown {
namespace {

// The line ends as the block pass walks them: from each line's start to its
// end, then past its ending (CRLF counting as one).
template <typename Find>
std::vector<std::size_t> walk_lines(const std::string& text, Find find) {
  std::vector<std::size_t> ends;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = find(pos);
    ends.push_back(end);
    pos = end + line_ending_length(text, end);
  }
  return ends;
}

std::vector<std::size_t> scan_bytes(const std::string& text) {
  return walk_lines(text, [&](std::size_t from) {
    while (from < text.size() && text[from] != '\n' && text[from] != '\r') ++from;
    return from;
  });
}

std::vector<std::size_t> with_finder(const std::string& text) {
  LineEndFinder finder(text.data(), text.size());
  return walk_lines(text, [&](std::size_t from) { return finder.next(from); });
}

TEST(LineEndFinder, AgreesWithAByteScanAcrossWindows) {
  const char* const endings[] = {"\n", "\r", "\r\n", "\n\n", "\r\r\n"};
  for (const char* ending : endings) {
    for (std::size_t length = 0; length < 140; ++length) {
      // Lines of one length, so that the endings step across the windows;
      // with and without an ending after the last line.
      std::string text;
      while (text.size() < 300) text += std::string(length, 'x') + ending;
      EXPECT_EQ(with_finder(text), scan_bytes(text)) << "line length " << length;
      text += std::string(length + 1, 'y');
      EXPECT_EQ(with_finder(text), scan_bytes(text)) << "line length " << length;
    }
  }
}

TEST(LineEndFinder, HandlesTextsWithoutEndingsAndEmptyText) {
  for (std::size_t size : {0u, 1u, 63u, 64u, 65u, 200u}) {
    const std::string text(size, 'a');
    EXPECT_EQ(with_finder(text), scan_bytes(text)) << "size " << size;
  }
}

}  // namespace
}  // namespace tessaline::markdown
