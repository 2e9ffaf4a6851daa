// The scans of link labels and destinations, label normalisation and the
// test for what resolution would change, with each byte at each offset of
// texts around the vector width, so that their fast paths stop exactly
// where the byte rules say.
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
        bool resolvable = false;
        const std::size_t end = scan_link_destination(text, 0, raw, &resolvable);
        const std::size_t expected = expected_destination_end(b, offset, text.size());
        ASSERT_EQ(end, expected) << "byte " << byte << " offset " << offset << " length " << length;
        if (end != kNoMatch) {
          EXPECT_EQ(raw, std::string_view(text).substr(0, end));
          EXPECT_EQ(resolvable, has_escapes_or_references(raw))
              << "byte " << byte << " offset " << offset << " length " << length;
        }
      }
    }
  }
}

TEST(LinkSyntaxTest, BracketedDestinationTellsWhetherResolutionIsNeeded) {
  const struct {
    std::string_view text;
    std::string_view raw;
    bool resolvable;
  } cases[] = {
      {"<a b>", "a b", false},    {"<a&amp;b>", "a&amp;b", true},
      {"<a\\>b>", "a\\>b", true}, {"<a\\qb>", "a\\qb", true},
      {"<>", "", false},
  };
  for (const auto& c : cases) {
    std::string_view raw;
    bool resolvable = !c.resolvable;
    EXPECT_EQ(scan_link_destination(c.text, 0, raw, &resolvable), c.text.size()) << c.text;
    EXPECT_EQ(raw, c.raw) << c.text;
    EXPECT_EQ(resolvable, c.resolvable) << c.text;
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

// Where a label "[...]" of `length` bytes ends when byte `b` stands at
// `offset` in it and "a" everywhere else; "rest" follows the label.
std::size_t expected_label_end(unsigned char b, std::size_t offset, std::size_t length) {
  if (b == ']') return offset == 0 ? kNoMatch : offset + 2;
  if (b == '[') return kNoMatch;
  // A backslash last escapes the "]", and no other one follows.
  if (b == '\\' && offset + 1 == length) return kNoMatch;
  const bool blank = b == ' ' || b == '\t' || b == '\n' || b == '\r';
  if (blank && length == 1) return kNoMatch;
  return length + 2;
}

TEST(LinkSyntaxTest, LabelEndsAtEachByteAtEachOffset) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    for (const std::size_t length : {1, 15, 16, 17, 31, 33}) {
      for (std::size_t offset = 0; offset < length; ++offset) {
        std::string text(length + 6, 'a');
        text.front() = '[';
        text.replace(length + 1, 5, "]rest");
        text[1 + offset] = static_cast<char>(b);
        ASSERT_EQ(scan_link_label(text, 0), expected_label_end(b, offset, length))
            << "byte " << byte << " offset " << offset << " length " << length;
      }
    }
  }
}

TEST(LinkSyntaxTest, LabelHoldsAtMost999Characters) {
  struct Case {
    std::string inside;
    bool matches;
  };
  const Case cases[] = {
      {std::string(999, 'a'), true},
      {std::string(1000, 'a'), false},
      {" " + std::string(998, 'a'), true},
      {" " + std::string(999, 'a'), false},
      // An escape counts as two characters, a multi-byte character as one.
      {"\\!" + std::string(997, 'a'), true},
      {"\\!" + std::string(998, 'a'), false},
      {"\xc3\xa9" + std::string(998, 'a'), true},
      {"\xc3\xa9" + std::string(999, 'a'), false},
  };
  for (const Case& c : cases) {
    const std::string text = "[" + c.inside + "]" + std::string(2000, 'a');
    EXPECT_EQ(scan_link_label(text, 0), c.matches ? c.inside.size() + 2 : kNoMatch)
        << c.inside.size() << " bytes";
  }
}

TEST(LinkSyntaxTest, NormalizedLabelIsLoweredAndCollapsedAtEachOffset) {
  for (int byte = 1; byte < 128; ++byte) {
    const char c = static_cast<char>(byte);
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    for (const std::size_t length : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33}) {
      for (std::size_t offset = 0; offset < length; ++offset) {
        std::string label(length, 'Q');
        label[offset] = c;
        std::string expected;
        for (std::size_t k = 0; k < length; ++k) {
          if (k == offset && blank) {
            if (k != 0 && k + 1 != length) expected += ' ';
          } else {
            const char l = label[k];
            expected += l >= 'A' && l <= 'Z' ? static_cast<char>(l + 32) : l;
          }
        }
        std::string out;
        append_normalized_label(out, label);
        ASSERT_EQ(out, expected) << "byte " << byte << " offset " << offset << " length " << length;
      }
    }
  }
  std::string out;
  append_normalized_label(out, " \t Foo \r\n BAR\tbaz QUUX-Quux_0123456789  ");
  EXPECT_EQ(out, "foo bar baz quux-quux_0123456789");
}

// A bracket-free label is a plain one without "[", "]" or "\\": each byte
// at each offset of labels around the vector widths, lowered as the plain
// form lowers it.
TEST(LinkSyntaxTest, BracketFreeLabelIsAPlainLabelWithoutBrackets) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool bracket = c == '[' || c == ']' || c == '\\';
    for (const std::size_t length : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33}) {
      for (std::size_t offset = 0; offset < length; ++offset) {
        std::string label(length, 'Q');
        label[offset] = c;
        char plain[64];
        char bracket_free[64];
        const bool is_plain = lower_plain_label(label, plain);
        const bool is_bracket_free = lower_bracket_free_label(label, bracket_free);
        ASSERT_EQ(is_bracket_free, is_plain && !bracket)
            << "byte " << byte << " offset " << offset << " length " << length;
        if (is_bracket_free) {
          ASSERT_EQ(std::string_view(bracket_free, length), std::string_view(plain, length))
              << "byte " << byte << " offset " << offset << " length " << length;
        }
      }
    }
  }
}

// Words of printable ASCII with single spaces between them go in sixteen
// bytes at a time (or two overlapping halves of eight): a second space, a
// space at either end or any other byte, wherever it falls among those
// words, across a chunk boundary too, must still be read as written, and
// what is appended goes after what `out` held.
TEST(LinkSyntaxTest, NormalizedLabelCollapsesBlankPairsAtEachOffset) {
  for (const std::string_view pair : {"  ", " \t", "\t ", " \n"}) {
    for (std::size_t length = 2; length <= 50; ++length) {
      for (std::size_t offset = 0; offset + 2 <= length; ++offset) {
        std::string label;
        for (std::size_t k = 0; k < length; ++k) label += static_cast<char>('A' + k % 26);
        label.replace(offset, 2, pair);
        std::string expected = "prefix:";
        for (std::size_t k = 0; k < length; ++k) {
          if (k == offset) {
            if (k != 0 && k + 2 != length) expected += ' ';
            ++k;
          } else {
            expected += static_cast<char>('a' + k % 26);
          }
        }
        std::string out = "prefix:";
        append_normalized_label(out, label);
        ASSERT_EQ(out, expected) << "length " << length << " offset " << offset;
      }
    }
  }
  const struct {
    std::string_view label;
    std::string_view normalized;
  } cases[] = {
      {"Linking To Libraries", "linking to libraries"},
      {"`Buffer.from()` @[Z]^ ~\x7f", "`buffer.from()` @[z]^ ~\x7f"},
      {"`fs.readFile()`", "`fs.readfile()`"},
      {"Ab Cd Ef", "ab cd ef"},
      {"Ab Cd Ef ", "ab cd ef"},
      {"x\xc3\x89t\xc3\xa9 ABCDEFGH", "x\xc3\xa9t\xc3\xa9 abcdefgh"},
      {std::string_view("ABCDEFG\0", 8), "abcdefg\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_normalized_label(out, c.label);
    EXPECT_EQ(out, c.normalized) << c.label;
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
