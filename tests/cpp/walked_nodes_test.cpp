// The walk over a large tree gives the storage of the nodes behind it back
// to the system; the open containers' nodes, read again when they are left,
// must stay. Each document here has far more nodes than that takes, with a
// container that stays open across many pages of them, starting mid-tree,
// and its HTML is known from its parts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "test_support.h"

namespace tessaline {
namespace {

std::string times(std::string_view unit, int n) {
  std::string text;
  text.reserve(unit.size() * n);
  for (int i = 0; i < n; ++i) text += unit;
  return text;
}

struct Case {
  const char* name;
  std::string markdown;
  std::string html;
};

constexpr int kMany = 60'000;  // a node or two each: several hundred KB of nodes

TEST(WalkedNodes, LargeTreesConvertAsTheirParts) {
  const std::string paragraphs = times("<p>a</p>\n", kMany);
  const Case cases[] = {
      {"one quote open throughout", times("> a\n>\n", kMany),
       "<blockquote>\n" + paragraphs + "</blockquote>\n"},
      {"a quote that opens after many blocks",
       times("a\n\n", kMany) + times("> a\n>\n", kMany) + "b\n",
       paragraphs + "<blockquote>\n" + paragraphs + "</blockquote>\n<p>b</p>\n"},
      {"a list item, a quote in it, then more blocks",
       times("a\n\n", kMany) + "- > a\n" + times("  >\n  > a\n", kMany) + "\nb\n",
       paragraphs + "<ul>\n<li>\n<blockquote>\n<p>a</p>\n" + paragraphs +
           "</blockquote>\n</li>\n</ul>\n<p>b</p>\n"},
      {"many items of one list", times("- a\n", kMany),
       "<ul>\n" + times("<li>a</li>\n", kMany) + "</ul>\n"},
      {"many containers opened and left", times("> a\n\n", kMany),
       times("<blockquote>\n<p>a</p>\n</blockquote>\n", kMany)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::convert(c.markdown, MarkdownOptions::for_extensions(false)), c.html);
    // A small document after it on the same thread, which keeps its storage.
    EXPECT_EQ(test::convert("> x\n", MarkdownOptions::for_extensions(false)),
              "<blockquote>\n<p>x</p>\n</blockquote>\n");
  }
}

}  // namespace
}  // namespace tessaline
