// Runs every example of the CommonMark 0.31.2 suite (spec.txt of the
// commonmark-spec package) through the plain dialect and compares the HTML
// byte for byte, after bringing two forms of escaping to one shape and
// dropping one line feed that the suite's runner would normalise away.
//
// Run one example:  tessaline_tests --gtest_filter='*Example_042_*'
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace tessaline::test {
namespace {

// The suite and this system escape two characters differently, in places
// where a browser reads both forms alike:
//
//  * A double quote in element content: the suite writes "&quot;", this
//    system writes the quote itself.
//  * An apostrophe in a double-quoted attribute value (title, alt): the
//    suite writes the apostrophe itself, this system writes "&#39;".
//
// Only the expected side is rewritten, into this system's forms, so that a
// failure prints our output exactly as it was produced. Each rewrite acts
// only where the suite's own escaping can have produced the form:
//
//  * "&quot;" becomes a quote in content outside any tag, comment or similar
//    markup. The suite writes "&quot;" there only to escape a quote of the
//    text: a literal "&quot;" in the source would have its "&" escaped.
//  * An apostrophe becomes "&#39;" inside double-quoted attribute values.
//    The suite's attribute escaping leaves apostrophes as they are, and our
//    attribute escaping writes "&#39;" for every one of them.
//
// Our side is never touched, so a quote escaped in our content, an
// apostrophe escaped in our content, or an apostrophe left bare in one of
// our attribute values is still a failure. Raw HTML passes unchanged on both
// sides; a rewrite reaches it only if raw HTML itself holds one of the two
// forms in that very place, which no example of the suite does, and then
// the mismatch is reported, never hidden. Apart from the line feed before an
// item's HTML block (below), nothing else is normalised.
enum class Place { Content, Tag, DoubleQuoted, SingleQuoted, Opaque };

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Copies `html`, writing `to` for each `from` that starts in `where`.
std::string rewrite_in(std::string_view html, Place where, std::string_view from,
                       std::string_view to) {
  std::string out;
  out.reserve(html.size());
  Place place = Place::Content;
  std::string_view opaque_end;  // what ends a comment, CDATA section or instruction
  char last_in_tag = 0;         // last byte in a tag that was not white space
  std::size_t i = 0;
  while (i < html.size()) {
    const std::string_view rest = html.substr(i);
    if (place == where && rest.starts_with(from)) {
      out.append(to);
      i += from.size();
      continue;
    }
    const char c = html[i];
    switch (place) {
      case Place::Content:
        if (c == '<') {
          if (rest.starts_with("<!--")) {
            place = Place::Opaque, opaque_end = "-->";
          } else if (rest.starts_with("<![CDATA[")) {
            place = Place::Opaque, opaque_end = "]]>";
          } else if (rest.starts_with("<?")) {
            place = Place::Opaque, opaque_end = "?>";
          } else if (rest.size() > 1 &&
                     (is_ascii_letter(rest[1]) || rest[1] == '/' || rest[1] == '!')) {
            place = Place::Tag, last_in_tag = 0;
          }
        }
        break;
      case Place::Tag:
        if (c == '>') {
          place = Place::Content;
        } else if (c == '"' && last_in_tag == '=') {
          place = Place::DoubleQuoted;
        } else if (c == '\'' && last_in_tag == '=') {
          place = Place::SingleQuoted;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
          last_in_tag = c;
        }
        break;
      case Place::DoubleQuoted:
        if (c == '"') place = Place::Tag, last_in_tag = c;
        break;
      case Place::SingleQuoted:
        if (c == '\'') place = Place::Tag, last_in_tag = c;
        break;
      case Place::Opaque:
        if (rest.starts_with(opaque_end)) {
          out.append(opaque_end);
          i += opaque_end.size();
          place = Place::Content;
          continue;
        }
        break;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

// The suite's HTML in this system's two escaping forms.
std::string in_our_quote_forms(std::string_view suite_html) {
  return rewrite_in(rewrite_in(suite_html, Place::Content, "&quot;", "\""), Place::DoubleQuoted,
                    "'", "&#39;");
}

// One whitespace difference: an HTML block that opens a list item follows
// "<li>" directly in our output ("<li><div>"), where the suite puts a line
// feed between them. The suite's own runner compares normalised HTML, in
// which the two are equal. After "<li>\n" the suite writes either one of the
// block openings below or the raw text of an HTML block, so exactly that
// line feed is dropped from the expected side, and nothing else.
std::string without_line_feed_before_item_html(std::string_view suite_html) {
  static constexpr std::string_view kItemStart = "<li>\n";
  static constexpr std::string_view kBlockOpenings[] = {
      "<p>",  "<ul>", "<ol>", "<ol ", "<blockquote>", "<pre><code", "<hr />", "<h1>",
      "<h2>", "<h3>", "<h4>", "<h5>", "<h6>",         "<li>",       "</li>"};
  std::string out;
  out.reserve(suite_html.size());
  std::size_t copied = 0;
  for (std::size_t i = suite_html.find(kItemStart); i != std::string_view::npos;
       i = suite_html.find(kItemStart, i + 1)) {
    const std::string_view rest = suite_html.substr(i + kItemStart.size());
    bool block_opening = false;
    for (std::string_view opening : kBlockOpenings) {
      block_opening = block_opening || rest.starts_with(opening);
    }
    if (block_opening) continue;
    out.append(suite_html, copied, i + 4 - copied);  // up to and with "<li>"
    copied = i + kItemStart.size();
  }
  out.append(suite_html, copied);
  return out;
}

// The expected side of an example in this system's forms.
std::string expected_html(std::string_view suite_html) {
  return without_line_feed_before_item_html(in_our_quote_forms(suite_html));
}

TEST(CommonMarkSuiteNormalisation, DropsOnlyTheLineFeedBeforeAnItemsHtmlBlock) {
  struct Case {
    const char* suite_html;
    const char* rewritten;
  };
  const Case cases[] = {
      {"<ul>\n<li>\n<div>\n</li>\n</ul>\n", "<ul>\n<li><div>\n</li>\n</ul>\n"},
      {"<li>\n<!-- c -->\n</li>\n<li>\n<?x?></li>", "<li><!-- c -->\n</li>\n<li><?x?></li>"},
      // Block openings keep their line feed, raw "<pre>" does not.
      {"<li>\n<p>a</p>\n</li>\n<li>\n<pre><code>b\n</code></pre>\n</li>",
       "<li>\n<p>a</p>\n</li>\n<li>\n<pre><code>b\n</code></pre>\n</li>"},
      {"<li>\n<pre>x</pre>\n</li>", "<li><pre>x</pre>\n</li>"},
      {"<li>\n<ul>\n<li>\n<h2>a</h2>\n</li>\n</ul>\n</li>",
       "<li>\n<ul>\n<li>\n<h2>a</h2>\n</li>\n</ul>\n</li>"},
      {"<li></li>\n<li>a</li>", "<li></li>\n<li>a</li>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(without_line_feed_before_item_html(c.suite_html), c.rewritten) << c.suite_html;
  }
}

// The rewrite decides what a passing example means, so it is pinned down on
// the markup it meets.
TEST(CommonMarkSuiteNormalisation, RewritesOnlyTheTwoEscapingForms) {
  struct Case {
    const char* suite_html;
    const char* rewritten;
  };
  const Case cases[] = {
      // Quotes in content, apostrophes in attribute values.
      {"<p>&quot;a&quot; 'b'</p>\n", "<p>\"a\" 'b'</p>\n"},
      {"<a href=\"/u\" title=\"&quot;it's&quot;\">it's</a>",
       "<a href=\"/u\" title=\"&quot;it&#39;s&quot;\">it's</a>"},
      {"<img src=\"a\" alt=\"'&quot;\" />", "<img src=\"a\" alt=\"&#39;&quot;\" />"},
      // Comments, processing instructions and single-quoted values keep what
      // they hold.
      {"<!-- &quot;' --> &quot;", "<!-- &quot;' --> \""},
      {"<?php '&quot;' ?>&quot;", "<?php '&quot;' ?>\""},
      {"<span title='a' data=\"b'\">", "<span title='a' data=\"b&#39;\">"},
      // A quote inside a single-quoted value opens no double-quoted one.
      {"<span title='\"&quot;'>&quot;</span>", "<span title='\"&quot;'>\"</span>"},
      // An apostrophe or quote in a tag but outside a value stays.
      {"<x a'b c=\"d\">&quot;", "<x a'b c=\"d\">\""},
      // A "<" that opens no tag leaves the content as content.
      {"<p>a &lt; &quot;b&quot;</p>", "<p>a &lt; \"b\"</p>"},
      {"<p>1 < 2 &quot;</p>", "<p>1 < 2 \"</p>"},
      // Code is content too.
      {"<pre><code>&quot;x&quot;\n</code></pre>\n", "<pre><code>\"x\"\n</code></pre>\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(in_our_quote_forms(c.suite_html), c.rewritten) << c.suite_html;
  }
}

const std::filesystem::path& spec_path() {
  static const std::filesystem::path path =
      source_dir() / "node_modules" / "commonmark-spec" / "spec.txt";
  return path;
}

struct SuiteFile {
  bool found = false;
  ExampleFile examples;
};

const SuiteFile& suite() {
  static const SuiteFile file = [] {
    SuiteFile loaded;
    if (auto text = read_file(spec_path())) {
      loaded.found = true;
      loaded.examples = parse_example_blocks(*text, DialectWord::Forbidden);
    }
    return loaded;
  }();
  return file;
}

// A missing suite yields one placeholder (number 0) that skips with a
// message, instead of an empty list that would pass without running.
std::vector<ExampleBlock> suite_examples() {
  if (!suite().found || suite().examples.blocks.empty()) return {ExampleBlock{}};
  return suite().examples.blocks;
}

TEST(CommonMarkSuite, ReadsEveryExample) {
  if (!suite().found) GTEST_SKIP() << spec_path() << " is missing; run npm install";
  for (const std::string& error : suite().examples.errors) ADD_FAILURE() << error;
  EXPECT_EQ(suite().examples.blocks.size(), 652u);
}

class CommonMarkExample : public ::testing::TestWithParam<ExampleBlock> {};

TEST_P(CommonMarkExample, Converts) {
  const ExampleBlock& example = GetParam();
  if (example.number == 0) GTEST_SKIP() << spec_path() << " is missing; run npm install";

  const std::string actual = convert(example.markdown, MarkdownOptions::plain());
  const std::string expected = expected_html(example.html);
  if (expected != actual) {
    ADD_FAILURE() << "CommonMark example " << example.number << ", section \"" << example.section
                  << "\" (spec.txt line " << example.line << ")"
                  << (expected != example.html ? "; expected HTML shown in our forms" : "") << "\n"
                  << describe_mismatch(example.markdown, expected, actual);
  }
}

INSTANTIATE_TEST_SUITE_P(CommonMark, CommonMarkExample, ::testing::ValuesIn(suite_examples()),
                         [](const ::testing::TestParamInfo<ExampleBlock>& info) {
                           if (info.param.number == 0) return std::string("SuiteMissing");
                           char number[8];
                           std::snprintf(number, sizeof number, "%03d", info.param.number);
                           return "Example_" + std::string(number) + "_" +
                                  identifier_part(info.param.section);
                         });

}  // namespace
}  // namespace tessaline::test
