#include "source/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tessaline::source::is_valid_utf8;
using tessaline::source::replace_invalid_utf8;

TEST(Utf8, JudgesSequencesAtTheEdgesOfEachForm) {
  struct Case {
    const char* bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xC2\x80", true},           // U+0080, smallest two-byte form
      {"\xDF\xBF", true},           // U+07FF
      {"\xE0\xA0\x80", true},       // U+0800
      {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
      {"\xEE\x80\x80", true},       // U+E000, just above them
      {"\xEF\xBB\xBF", true},       // the byte-order mark
      {"\xF0\x90\x80\x80", true},   // U+10000
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC0\x80", false},          // overlong NUL
      {"\xC1\xBF", false},          // overlong U+007F
      {"\xE0\x9F\xBF", false},      // overlong U+07FF
      {"\xF0\x8F\xBF\xBF", false},  // overlong U+FFFF
      {"\xED\xA0\x80", false},      // U+D800
      {"\xED\xBF\xBF", false},      // U+DFFF
      {"\xF4\x90\x80\x80", false},  // U+110000
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"\x80", false},       // a continuation byte alone
      {"\xE2\x82", false},   // cut short by the end
      {"\xE2\x82x", false},  // cut short by ASCII
      {"\xC3\xA9\xC3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
  }
}

// The ASCII fast path works in blocks; a bad byte must be found wherever it
// sits relative to them, and a good sequence must not be misjudged there.
TEST(Utf8, FindsSequencesAtEveryOffset) {
  for (std::size_t at = 0; at < 48; ++at) {
    std::string text(48, 'a');
    text[at] = '\x80';
    EXPECT_FALSE(is_valid_utf8(text)) << "stray byte at " << at;
    text[at] = '\xF4';
    EXPECT_FALSE(is_valid_utf8(text)) << "cut-short sequence at " << at;
    text.replace(at, 1, "\xE2\x82\xAC");
    EXPECT_TRUE(is_valid_utf8(text)) << "euro sign at " << at;
  }
}

TEST(Utf8, ReplacesEachMaximalInvalidPrefix) {
  struct Case {
    const char* bytes;
    const char* expected;
  };
  const Case cases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},  // one prefix, one replacement
      {"\xE2\x82x", "\xEF\xBF\xBDx"},
      {"\xF0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // F0 80 is no prefix
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replace_invalid_utf8(c.bytes), c.expected) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
