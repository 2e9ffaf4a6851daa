// The reading that a U+0000 never ends a link destination: the source has
// it replaced by U+FFFD before parsing. Fixture files cannot hold the byte.
#include <gtest/gtest.h>

#include <string>

#include "core/convert.h"

namespace tessaline {
namespace {

TEST(InlineReadingsTest, NulInsideLinkSyntaxIsReplacementCharacter) {
  using namespace std::string_literals;
  struct Case {
    std::string markdown;
    std::string html;
  } cases[] = {
      {"[a](/\0)"s, "<p><a href=\"/%EF%BF%BD\">a</a></p>\n"},
      {"[a](/x \"\0\")"s, "<p><a href=\"/x\" title=\"\xEF\xBF\xBD\">a</a></p>\n"},
      {"[a\0b]\n\n[a\0b]: /u"s,
       "<p><a href=\"/u\">a\xEF\xBF\xBD"
       "b</a></p>\n"},
  };
  for (const Case& c : cases) {
    for (const MarkdownOptions options : {MarkdownOptions::plain(), MarkdownOptions::extended()}) {
      std::string html;
      convert_markdown(c.markdown, options, html);
      EXPECT_EQ(html, c.html);
    }
  }
}

}  // namespace
}  // namespace tessaline
