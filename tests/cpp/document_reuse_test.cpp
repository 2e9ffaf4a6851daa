// A thread keeps the document of its last conversion, lists and buffers and
// all, for the next one. Whatever came before on the thread, in whichever
// dialect and however it ended, a conversion gives the HTML it gives on a
// thread of its own.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "html/html_renderer.h"
#include "markdown/markdown_parser.h"
#include "test_support.h"

namespace tessaline {
namespace {

using namespace std::string_view_literals;

struct Document {
  const char* name;
  std::string markdown;
};

// Each one leaves something behind in a document read to its end or only
// part of the way: definitions and footnote labels, copies without NULs,
// table fields, open containers, detail records, joined contents.
std::vector<Document> documents() {
  std::string many;
  for (int i = 0; i < 300; ++i) many += "- item *" + std::to_string(i) + "*\n";
  for (int i = 0; i < 300; ++i) many += "> para\n> graph [ref]\n\n";
  std::string nuls = "```\n";  // a line split into more events than one batch holds
  for (int i = 0; i < 400; ++i) nuls += std::string("\0a"sv);
  nuls += "\n```\n";
  std::string large;  // past the size whose storage a thread keeps
  while (large.size() < 24 * 1024) large += "> para *x*\n\n1. [ref]\n\n";
  return {
      {"empty", ""},
      {"definitions", "[ref]: /url \"t\"\n[^n]: The note.\n\n[ref] and a note[^n]\n"},
      {"undefined uses", "[ref] and a note[^n], ~~struck~~\n"},
      {"NUL bytes", std::string("a\0b *c\0*\n\n```\n\0\n```\n> x\0\n# h\0 {#i\0}\n"sv)},
      {"table", "| a | *b* |\n|:--|--:|\n| 1 | 2 |\n| 3 |\n"},
      {"nested containers", "> - a\n>   - b\n>     > c\n>     > d\n\n1. x\n2. y\n"},
      {"headings and code", "# Title {#top .lead}\n\nSetext\n===\n\n```js\ncode\n```\n"},
      {"joined contents", "> a\n> b\n\n- c\n  d\n\n  e\\\n"},
      {"raw blocks", "<div>\nx\n</div>\n\n    code\n\tmore\n\n***\n"},
      {"task list", "- [x] done\n- [ ] open\n"},
      {"many blocks", many},
      {"many NUL bytes", nuls},
      {"large", large},
  };
}

std::string on_new_thread(std::string_view markdown, MarkdownOptions options) {
  std::string html;
  std::thread thread([&] { html = test::convert(markdown, options); });
  thread.join();
  return html;
}

std::size_t count_events(std::string_view markdown, MarkdownOptions options) {
  MarkdownParser parser(markdown, options);
  RenderEvent event;
  std::size_t total = 0;
  while (parser.next(event)) ++total;
  return total;
}

// Takes the first `count` events of the document and drops the parser.
void read_part(std::string_view markdown, MarkdownOptions options, std::size_t count) {
  MarkdownParser parser(markdown, options);
  RenderEvent event;
  for (std::size_t i = 0; i < count && parser.next(event); ++i) {
  }
}

TEST(DocumentReuse, AConversionGivesTheSameHtmlWhateverRanBeforeOnItsThread) {
  const std::vector<Document> docs = documents();
  const MarkdownOptions dialects[] = {MarkdownOptions::plain(), MarkdownOptions::extended()};
  std::vector<std::string> expected[2];
  for (int d = 0; d < 2; ++d) {
    for (const Document& doc : docs)
      expected[d].push_back(on_new_thread(doc.markdown, dialects[d]));
  }
  for (const Document& before : docs) {
    for (const MarkdownOptions before_dialect : dialects) {
      // The document before is left after each of its events (after a few,
      // when it has many), and read to its end.
      const std::size_t total = count_events(before.markdown, before_dialect);
      const std::size_t step = total > 200 ? total / 4 : 1;
      for (std::size_t stop = 0; stop <= total; stop += step) {
        for (int d = 0; d < 2; ++d) {
          for (std::size_t i = 0; i < docs.size(); ++i) {
            read_part(before.markdown, before_dialect, stop);
            ASSERT_EQ(test::convert(docs[i].markdown, dialects[d]), expected[d][i])
                << docs[i].name << (d ? " (extended)" : " (plain)") << " after " << stop << " of "
                << total << " events of " << before.name
                << (before_dialect.empty() ? " (plain)" : " (extended)");
          }
        }
      }
    }
  }
}

// Two parsers alive on one thread at once (as when a highlighter converts
// while a conversion waits for it) each have a document of their own.
TEST(DocumentReuse, ParsersAliveTogetherDoNotShareADocument) {
  const std::string outer_markdown = "# Outer\n\n[ref] *a*\n\n[ref]: /outer\n";
  const std::string inner_markdown = "Inner [ref] *b*\n\n[ref]: /inner\n";
  const MarkdownOptions options = MarkdownOptions::plain();
  const std::string expected_outer = on_new_thread(outer_markdown, options);
  const std::string expected_inner = on_new_thread(inner_markdown, options);
  (void)test::convert("warm *up*\n", options);  // the thread has a document to hand out
  // Converts the inner document once the outer one has handed out an event.
  struct InnerAfterFirst {
    MarkdownParser outer;
    std::string_view inner_markdown;
    std::string inner_html;
    bool next(RenderEvent& event) {
      const bool more = outer.next(event);
      if (inner_html.empty()) inner_html = test::convert(inner_markdown, MarkdownOptions::plain());
      return more;
    }
  } source{MarkdownParser(outer_markdown, options), inner_markdown, {}};
  std::string outer_html;
  render_html(source, outer_html);
  EXPECT_EQ(source.inner_html, expected_inner);
  EXPECT_EQ(outer_html, expected_outer);
  // Both documents went back to the thread, one of them kept: the next
  // conversions there still give what they give on threads of their own.
  EXPECT_EQ(test::convert(inner_markdown, options), expected_inner);
  EXPECT_EQ(test::convert(outer_markdown, options), expected_outer);
}

}  // namespace
}  // namespace tessaline
