// Long paragraphs take paths that short ones do not: brackets that no "]"
// can reach any more are dropped as text, and emphasis outside pending
// brackets is paired while scanning. Each case puts the syntax under test
// after a long run of filler so that those paths run, and checks the HTML.
#include <gtest/gtest.h>

#include <string>

#include "markdown/markdown_options.h"
#include "test_support.h"

namespace tessaline::markdown {
namespace {

struct LongCase {
  const char* name;
  std::string markdown;
  std::string html;
  bool extended = false;
};

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string paragraph(std::string_view html) { return "<p>" + std::string(html) + "</p>\n"; }

TEST(InlineLongTextTest, DroppedBracketsAndEagerPairingKeepTheResult) {
  constexpr std::size_t kMany = 20000;
  const std::string open = repeat("[", kMany);
  const std::string em = repeat("*a*a", kMany / 4);
  const std::string em_html = repeat("<em>a</em>a", kMany / 4);
  const LongCase cases[] = {
      // Only the last "[" can still be closed: the others stay text, also
      // when they were pending text of an earlier link attempt.
      {"one_link_after_unreachable_brackets", open + "[a](u)",
       paragraph(open + "<a href=\"u\">a</a>")},
      {"brackets_with_text_between", repeat("[x", kMany) + "] y",
       paragraph(repeat("[x", kMany) + "] y")},
      {"image_after_unreachable_brackets", repeat("![", kMany) + "![a](u)",
       paragraph(repeat("![", kMany) + "<img src=\"u\" alt=\"a\" />")},
      // Two closers: the two innermost brackets remain candidates.
      {"nested_link_after_unreachable_brackets", open + "[a [b](u)](v)",
       paragraph(open + "[a <a href=\"u\">b</a>](v)")},
      // Emphasis before a bracket pairs at once; inside a link it pairs
      // only within the link text; a failed bracket lets its runs pair
      // with the runs outside.
      {"emphasis_around_links", em + "*b [*c* d](u) e*",
       paragraph(em_html + "<em>b <a href=\"u\"><em>c</em> d</a> e</em>")},
      {"emphasis_across_failed_bracket", em + "*b [c* d] e",
       paragraph(em_html + "<em>b [c</em> d] e")},
      {"emphasis_inside_unclosed_bracket", em + "[*b* **c**",
       paragraph(em_html + "[<em>b</em> <strong>c</strong>")},
      // A run that pairs twice on each side, then text after it.
      {"runs_with_several_pairs", repeat("***a***b ", kMany / 9),
       paragraph(repeat("<em><strong>a</strong></em>b ", kMany / 9 - 1) +
                 "<em><strong>a</strong></em>b")},
      {"strikethrough_after_emphasis", em + "~~b~~ ~c~",
       paragraph(em_html + "<del>b</del> <del>c</del>"), true},
      // A footnote reference takes back the runs scanned inside its label.
      {"footnote_after_emphasis", em + "*b [^n*] c*\n\n[^n*]: note", "", true},
  };
  for (const LongCase& c : cases) {
    const MarkdownOptions options =
        c.extended ? MarkdownOptions::extended() : MarkdownOptions::plain();
    const std::string html = test::convert(c.markdown, options);
    if (c.html.empty()) {
      // Compared with the same label in a short paragraph.
      const std::string short_html = test::convert(c.markdown.substr(em.size()), options);
      const std::string short_start = "<p><em>b <sup";
      ASSERT_EQ(short_html.substr(0, short_start.size()), short_start) << c.name;
      EXPECT_EQ(html.substr(0, 3 + em_html.size()), "<p>" + em_html) << c.name;
      EXPECT_EQ(html.substr(3 + em_html.size()), short_html.substr(3)) << c.name;
      continue;
    }
    EXPECT_EQ(html, c.html) << c.name;
  }
}

}  // namespace
}  // namespace tessaline::markdown
