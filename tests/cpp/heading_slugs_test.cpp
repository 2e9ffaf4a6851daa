#include "core/heading_slugs.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using tessaline::append_slug;
using tessaline::HeadingSlugs;

std::string slug_of(std::string_view text) {
  std::string out = "kept:";
  append_slug(text, out);
  return out.substr(5);
}

TEST(HeadingSlugs, MakesTheSlugOfAText) {
  struct Case {
    std::string_view text;
    std::string_view slug;
  };
  const Case cases[] = {
      {"", ""},
      {"Hello World", "hello-world"},
      {"fs.readFile(path[, options], callback)", "fsreadfilepath-options-callback"},
      {"  two  spaces ", "--two--spaces-"},
      {"snake_case and-hyphen", "snake_case-and-hyphen"},
      {"Ünïcödé ÀÉ", "ünïcödé-àé"},
      {"\xC4\xB0", "i\xCC\x87"},     // U+0130 lowers to i and a combining dot
      {"\xE1\xBA\x9E", "\xC3\x9F"},  // U+1E9E lowers to U+00DF
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // letters kept
      {"a\xF0\x9F\x98\x80z", "az"},                              // an emoji is no letter
      {"a\xFF"
       "b\xC3",
       "ab"},                      // bytes that start no character
      {"e\xCC\x81", "e\xCC\x81"},  // a combining mark is kept
  };
  for (const Case& c : cases) EXPECT_EQ(slug_of(c.text), c.slug) << c.text;
}

// Each character becomes its slug on its own, so the slug of a text is the
// slugs of its pieces one after the other, wherever a character that is not
// ASCII falls among the eight-byte steps taken over ASCII.
TEST(HeadingSlugs, SlugIsThatOfItsPiecesWhereverTheyFall) {
  const std::string_view others[] = {"É", "\xC4\xB0", "\xF0\x9F\x98\x80", "\xFF", "日"};
  for (std::string_view other : others) {
    for (std::size_t before = 0; before < 20; ++before) {
      for (std::size_t after : {0, 1, 7, 8, 9, 17}) {
        const std::string head = std::string(before, 'A').replace(0, before / 2, before / 2, ' ');
        const std::string tail(after, '.');
        const std::string text = head + std::string(other) + tail + std::string(other) + "Z";
        EXPECT_EQ(slug_of(text),
                  slug_of(head) + slug_of(other) + slug_of(tail) + slug_of(other) + "z")
            << before << " " << after;
      }
    }
  }
}

TEST(HeadingSlugs, MakesEachSlugUnique) {
  HeadingSlugs slugs;
  std::vector<std::string> given;
  std::string slug;
  slugs.reserve("a-1");  // a written identifier: no slug may repeat it
  for (std::string_view text : {"A", "a", "A", "a 1", "", "!!", "A"}) {
    slugs.unique_slug(text, slug);
    given.push_back(slug);
  }
  EXPECT_EQ(given, (std::vector<std::string>{"a", "a-2", "a-3", "a-1-1", "", "", "a-4"}));
}

TEST(HeadingSlugs, ManyHeadingsKeepTheirSlugsApart) {
  // Enough to grow the table several times and to make tags collide.
  HeadingSlugs slugs;
  std::string slug;
  for (int i = 0; i < 100000; ++i) {
    slugs.unique_slug("h" + std::to_string(i), slug);
    ASSERT_EQ(slug, "h" + std::to_string(i));
  }
  for (int i = 0; i < 3; ++i) {
    slugs.unique_slug("h7", slug);
    EXPECT_EQ(slug, "h7-" + std::to_string(i + 1));
  }
}

}  // namespace
