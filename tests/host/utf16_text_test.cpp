#include "source/utf16_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "source/utf8.h"

namespace {

using tessaline::source::append_utf16_as_utf8;
using tessaline::source::is_ascii;
using tessaline::source::is_valid_utf8;
using tessaline::source::utf8_to_utf16;

std::optional<std::u16string> transcode(const std::string& utf8) {
  // One spare unit past the room the transcoder is promised, to catch a
  // write beyond it.
  auto out = std::make_unique<char16_t[]>(utf8.size() + 1);
  out[utf8.size()] = u'#';
  std::optional<std::size_t> length = utf8_to_utf16(utf8, out.get());
  EXPECT_EQ(out[utf8.size()], u'#') << "wrote past its room";
  if (!length) return std::nullopt;
  return std::u16string(out.get(), *length);
}

// Valid and invalid forms at each edge, also cut short by the end, and an
// answer of "nothing" exactly for the invalid ones.
TEST(Utf16Text, TranscodesValidFormsAndRefusesInvalidOnes) {
  struct Case {
    const char* bytes;
    std::optional<std::u16string> units;
  };
  const Case cases[] = {
      {"", u""},
      {"plain", u"plain"},
      {"\xC2\x80", u"\u0080"},
      {"\xDF\xBF", u"\u07FF"},
      {"\xE0\xA0\x80", u"\u0800"},
      {"\xED\x9F\xBF", u"\uD7FF"},
      {"\xEE\x80\x80", u"\uE000"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x90\x80\x80", u"\U00010000"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xC0\x80", std::nullopt},
      {"\xC1\xBF", std::nullopt},
      {"\xE0\x9F\xBF", std::nullopt},
      {"\xF0\x8F\xBF\xBF", std::nullopt},
      {"\xED\xA0\x80", std::nullopt},
      {"\xED\xBF\xBF", std::nullopt},
      {"\xF4\x90\x80\x80", std::nullopt},
      {"\xF5\x80\x80\x80", std::nullopt},
      {"\xFF", std::nullopt},
      {"\x80", std::nullopt},
      {"\xE2\x82", std::nullopt},
      {"\xE2\x82x", std::nullopt},
      {"\xF0\x9F\x98", std::nullopt},
      {"\xC3\xA9\xC3", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transcode(c.bytes), c.units) << testing::PrintToString(c.bytes);
    EXPECT_EQ(transcode(c.bytes).has_value(), is_valid_utf8(c.bytes))
        << testing::PrintToString(c.bytes);
  }
}

// The vector loop takes 16 bytes at a time: every character must come out
// right wherever it sits relative to those blocks and to the end.
TEST(Utf16Text, TranscodesCharactersAtEveryOffset) {
  struct Character {
    const char* utf8;
    std::u16string units;
  };
  const Character characters[] = {
      {"\xC3\xA9", u"é"}, {"\xE2\x82\xAC", u"€"}, {"\xF0\x9F\x98\x80", u"\U0001F600"}};
  for (const Character& c : characters) {
    for (std::size_t before = 0; before < 40; ++before) {
      for (std::size_t after : {0, 1, 15, 16, 17, 40}) {
        const std::string utf8 =
            std::string(before, 'a') + c.utf8 + std::string(after, 'b') + c.utf8;
        const std::u16string want =
            std::u16string(before, u'a') + c.units + std::u16string(after, u'b') + c.units;
        EXPECT_EQ(transcode(utf8), want) << before << " before, " << after << " after";
        // A stray continuation byte in the same places is refused.
        EXPECT_EQ(transcode(std::string(before, 'a') + "\x80" + std::string(after, 'b')),
                  std::nullopt);
      }
    }
  }
}

std::string utf8_of(std::u16string_view units) {
  tessaline::ByteBuffer out;
  out.append("kept:");
  append_utf16_as_utf8(units, out);
  return std::string(out.view().substr(5));
}

// The way back, as the host writes a string as UTF-8: pairs make one
// character, a surrogate on its own becomes U+FFFD.
TEST(Utf16Text, WritesUnitsAsUtf8AsTheHostDoes) {
  struct Case {
    std::u16string units;
    std::string utf8;
  };
  const Case cases[] = {
      {u"", ""},
      {u"plain", "plain"},
      {std::u16string(1, u'\0'), std::string(1, '\0')},
      {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"\U0001F600\U0010FFFF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {std::u16string{0xD83D}, "\xEF\xBF\xBD"},  // high alone at the end
      {std::u16string{0xDE00, u'a'},
       "\xEF\xBF\xBD"
       "a"},  // low alone
      {std::u16string{0xD83D, u'a'},
       "\xEF\xBF\xBD"
       "a"},                                                         // high, then no low
      {std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // the pair reversed
      {std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_of(c.units), c.utf8) << testing::PrintToString(c.utf8);
  }
  // Every character, and a lone surrogate, at every offset of the 8- and
  // 32-unit blocks, a pair also across their ends; a valid text goes there
  // and back unchanged.
  for (const std::u16string& unit : {std::u16string(u"é"), std::u16string(u"€"),
                                     std::u16string(u"\U0001F600"), std::u16string{0xDC00}}) {
    for (std::size_t before = 0; before < 70; ++before) {
      for (std::size_t after : {0, 1, 7, 8, 9, 20, 31, 32, 33, 64}) {
        const std::u16string units =
            std::u16string(before, u'a') + unit + std::u16string(after, u'b') + unit;
        const std::string utf8 = utf8_of(units);
        if (unit[0] == 0xDC00) {
          EXPECT_EQ(utf8, std::string(before, 'a') + "\xEF\xBF\xBD" + std::string(after, 'b') +
                              "\xEF\xBF\xBD");
        } else {
          EXPECT_EQ(transcode(utf8), units) << before << " before, " << after << " after";
        }
      }
    }
  }
}

TEST(Utf16Text, FindsTheOneByteThatIsNotAscii) {
  EXPECT_TRUE(is_ascii(""));
  for (std::size_t size : {1, 7, 8, 63, 64, 65, 200}) {
    std::string text(size, 'x');
    EXPECT_TRUE(is_ascii(text)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      text[at] = '\x80';
      EXPECT_FALSE(is_ascii(text)) << size << " " << at;
      text[at] = '\x7F';
    }
  }
}

}  // namespace
