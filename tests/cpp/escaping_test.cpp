#include "html/escaping.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "html/byte_buffer.h"
#include "html/output_buffer.h"

namespace tessaline {
namespace {

// A mode's two forms: appending to a std::string, and writing through the
// renderer's buffer, which has a path of its own.
struct EscapeMode {
  void (*to_string)(std::string&, std::string_view);
  void (*to_buffer)(OutputBuffer&, std::string_view);
};
constexpr EscapeMode kText{escape_text, escape_text};
constexpr EscapeMode kAttribute{escape_attribute, escape_attribute};
constexpr EscapeMode kUrl{escape_url, escape_url};

// What the buffer form appends to a ByteBuffer that holds a few bytes
// already. The escape takes another way when the room is known to be enough
// for the whole text: both are run, into a buffer with no room to spare
// (which grows while the escape writes) and into one with plenty.
std::string through_buffer(const EscapeMode& mode, std::string_view input) {
  std::string written[2];
  for (const bool roomy : {false, true}) {
    ByteBuffer bytes;
    bytes.append("kept");
    if (roomy) bytes.reserve(4 + 6 * input.size() + 64);
    {
      OutputBuffer out(bytes);
      mode.to_buffer(out, input);
    }
    EXPECT_EQ(bytes.view().substr(0, 4), "kept");
    written[roomy] = bytes.view().substr(4);
  }
  EXPECT_EQ(written[true], written[false]) << "the two ways differ";
  return written[false];
}

struct EscapeCase {
  const char* name;
  EscapeMode mode;
  std::string_view input;
  std::string_view expected;
};

class EscapeCases : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeCases, AppendsTheEscapedText) {
  const EscapeCase& c = GetParam();
  std::string out = "kept";
  c.mode.to_string(out, c.input);
  EXPECT_EQ(out, "kept" + std::string(c.expected));
  EXPECT_EQ(through_buffer(c.mode, c.input), c.expected);
}

// Inputs longer than sixteen bytes put the replaced bytes at every position
// of a vector chunk and in the tail behind it.
INSTANTIATE_TEST_SUITE_P(
    Modes, EscapeCases,
    testing::Values(
        EscapeCase{"TextEmpty", kText, "", ""}, EscapeCase{"AttributeEmpty", kAttribute, "", ""},
        EscapeCase{"UrlEmpty", kUrl, "", ""},
        EscapeCase{"TextEntities", kText, "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d\"e'f"},
        EscapeCase{"TextDoesNotRecogniseEntities", kText, "&amp;", "&amp;amp;"},
        EscapeCase{"TextOnlyReplacements", kText, "<<>>&&", "&lt;&lt;&gt;&gt;&amp;&amp;"},
        EscapeCase{"TextLongRuns", kText, "0123456789abcdef<0123456789abcde&0123456789abcdef>xy",
                   "0123456789abcdef&lt;0123456789abcde&amp;"
                   "0123456789abcdef&gt;xy"},
        EscapeCase{"TextKeepsControlsAndUtf8", kText,
                   "\t\x01\x7f caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80",
                   "\t\x01\x7f caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80"},
        EscapeCase{"AttributeEntities", kAttribute, "a&b<c>d\"e'f",
                   "a&amp;b&lt;c&gt;d&quot;e&#39;f"},
        EscapeCase{"AttributeLongRuns", kAttribute,
                   "'abcdefghijklmnopqrstuvwxyz\"0123456789012345'",
                   "&#39;abcdefghijklmnopqrstuvwxyz&quot;"
                   "0123456789012345&#39;"},
        EscapeCase{"AttributeKeepsUtf8", kAttribute, "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac",
                   "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
        EscapeCase{"UrlKeepsSafeBytes", kUrl, "https://example.com/a%20b?x=1#top;(c)*+,-.!$@^_~",
                   "https://example.com/a%20b?x=1#top;(c)*+,-.!$@^_~"},
        EscapeCase{"UrlAmpersandAndApostrophe", kUrl, "a&b'c", "a&amp;b&#x27;c"},
        EscapeCase{"UrlPercentSignWithoutDigits", kUrl, "100%", "100%"},
        EscapeCase{"UrlUtf8UpperCaseTriplets", kUrl, "caf\xc3\xa9", "caf%C3%A9"},
        EscapeCase{"UrlFourByteCharacter", kUrl, "\xf0\x9f\x98\x80", "%F0%9F%98%80"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// The URL mode must keep exactly the letters, the digits and twenty
// punctuation characters; every other byte below 128 is replaced.
TEST(EscapeUrl, EveryAsciiByteIsKeptOrReplaced) {
  const std::string_view punctuation = "!#$%()*+,-./:;=?@^_~";
  int safe = 0;
  for (int byte = 0; byte < 128; ++byte) {
    const char c = static_cast<char>(byte);
    std::string out;
    escape_url(out, std::string_view(&c, 1));
    const bool expect_safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') ||
                             punctuation.find(c) != std::string_view::npos;
    std::string expected;
    if (expect_safe) {
      expected = std::string(1, c);
      ++safe;
    } else if (c == '&') {
      expected = "&amp;";
    } else if (c == '\'') {
      expected = "&#x27;";
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      expected = {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
    EXPECT_EQ(out, expected) << "byte " << byte;
  }
  EXPECT_EQ(safe, 82);
}

TEST(EscapeUrl, NamedUnsafeBytes) {
  std::string out;
  escape_url(out, " \t\"\\<>[]`{|}\x7f");
  EXPECT_EQ(out, "%20%09%22%5C%3C%3E%5B%5D%60%7B%7C%7D%7F");
}

TEST(EscapeUrl, EveryHighByteBecomesATriplet) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int byte = 128; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    std::string out;
    escape_url(out, std::string_view(&c, 1));
    EXPECT_EQ(out, std::string({'%', kHex[byte >> 4], kHex[byte & 15]})) << "byte " << byte;
  }
}

// Each byte at each offset of texts around the vector width, between safe
// bytes: the URL mode's fast scan must stop at every unsafe byte and at no
// safe one.
TEST(EscapeUrl, EachByteAtEachOffset) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    std::string one;
    escape_url(one, std::string_view(&c, 1));
    for (const std::size_t length : {15, 16, 17, 31, 40}) {
      for (std::size_t offset = 0; offset < length; ++offset) {
        std::string input(length, 'a');
        input[offset] = c;
        // A second byte to replace, so that the scan goes on after the first.
        input[length - 1 - offset / 2] = ' ';
        std::string expected;
        for (const char k : input) {
          if (k == c) {
            expected += one;
          } else if (k == ' ') {
            expected += "%20";
          } else {
            expected += k;
          }
        }
        std::string out;
        escape_url(out, input);
        EXPECT_EQ(out, expected) << "byte " << byte << " offset " << offset << " length " << length;
        EXPECT_EQ(through_buffer(kUrl, input), expected)
            << "byte " << byte << " offset " << offset << " length " << length;
      }
    }
    if (one.size() == 3) {
      EXPECT_EQ(one, std::string({'%', kHex[byte >> 4], kHex[byte & 15]}));
    }
  }
}

// Every byte except the five HTML-special ones passes both HTML modes, at
// every offset of texts shorter than a vector (tested in one vector made of
// two overlapping pieces), of one vector, of the two and four overlapping
// vectors that cover texts up to 64 bytes, and of more, so the fast scans
// cannot skip or invent a replacement.
TEST(EscapeHtml, EachByteAtEachOffset) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    std::string_view text_entity, attribute_entity;
    switch (c) {
      case '&':
        text_entity = attribute_entity = "&amp;";
        break;
      case '<':
        text_entity = attribute_entity = "&lt;";
        break;
      case '>':
        text_entity = attribute_entity = "&gt;";
        break;
      case '"':
        attribute_entity = "&quot;";
        break;
      case '\'':
        attribute_entity = "&#39;";
        break;
      default:
        break;
    }
    const std::string single(1, c);
    for (const std::size_t length :
         {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 48, 63, 64, 65}) {
      for (std::size_t offset = 0; offset < length; ++offset) {
        std::string input(length, 'x');
        input[offset] = c;
        const std::string prefix(offset, 'x');
        const std::string suffix(length - 1 - offset, 'x');
        std::string text_out, attribute_out;
        escape_text(text_out, input);
        escape_attribute(attribute_out, input);
        EXPECT_EQ(text_out,
                  prefix + (text_entity.empty() ? single : std::string(text_entity)) + suffix)
            << "byte " << byte << " offset " << offset;
        EXPECT_EQ(
            attribute_out,
            prefix + (attribute_entity.empty() ? single : std::string(attribute_entity)) + suffix)
            << "byte " << byte << " offset " << offset;
        EXPECT_EQ(through_buffer(kText, input), text_out)
            << "byte " << byte << " offset " << offset;
        EXPECT_EQ(through_buffer(kAttribute, input), attribute_out)
            << "byte " << byte << " offset " << offset;
      }
    }
  }
}

// Two special bytes at every pair of positions in texts of every length up
// to 66: the scan's vector loads overlap bytes already passed, and must
// neither repeat the first replacement nor miss the second.
TEST(EscapeHtml, TwoReplacementsAtEveryPairOfPositions) {
  for (std::size_t length = 2; length <= 66; ++length) {
    for (std::size_t first = 0; first < length; ++first) {
      for (std::size_t second = first + 1; second < length; ++second) {
        std::string input(length, 'x');
        input[first] = '<';
        input[second] = '"';
        std::string text_expected, attribute_expected;
        for (const char c : input) {
          text_expected += c == '<' ? "&lt;" : std::string(1, c);
          attribute_expected += c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string(1, c);
        }
        std::string text_out, attribute_out;
        escape_text(text_out, input);
        escape_attribute(attribute_out, input);
        EXPECT_EQ(text_out, text_expected)
            << "length " << length << " at " << first << ", " << second;
        EXPECT_EQ(attribute_out, attribute_expected)
            << "length " << length << " at " << first << ", " << second;
        EXPECT_EQ(through_buffer(kText, input), text_expected)
            << "length " << length << " at " << first << ", " << second;
        EXPECT_EQ(through_buffer(kAttribute, input), attribute_expected)
            << "length " << length << " at " << first << ", " << second;
      }
    }
  }
}

// A text whose escape is far longer than the room the buffer starts with:
// the room runs out, and is made again, in the middle of the text, with
// replacements on either side of every chunk boundary.
TEST(EscapeHtml, LongTextsOutgrowTheBuffer) {
  std::string input;
  while (input.size() < 100000) input += "a<b&\"c'>d";
  std::string text_expected, attribute_expected;
  for (const char c : input) {
    switch (c) {
      case '<':
        text_expected += "&lt;";
        attribute_expected += "&lt;";
        break;
      case '>':
        text_expected += "&gt;";
        attribute_expected += "&gt;";
        break;
      case '&':
        text_expected += "&amp;";
        attribute_expected += "&amp;";
        break;
      case '"':
        text_expected += c;
        attribute_expected += "&quot;";
        break;
      case '\'':
        text_expected += c;
        attribute_expected += "&#39;";
        break;
      default:
        text_expected += c;
        attribute_expected += c;
    }
  }
  EXPECT_EQ(through_buffer(kText, input), text_expected);
  EXPECT_EQ(through_buffer(kAttribute, input), attribute_expected);
  std::string text_out, attribute_out;
  escape_text(text_out, input);
  escape_attribute(attribute_out, input);
  EXPECT_EQ(text_out, text_expected);
  EXPECT_EQ(attribute_out, attribute_expected);
}

}  // namespace
}  // namespace tessaline
