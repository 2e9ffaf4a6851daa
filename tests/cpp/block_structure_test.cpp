// The block pass seen through its events and through whole conversions,
// for what the fixture files cannot hold: inputs that end without a line
// ending, U+0000, event fields the HTML does not show, the filler budget of
// tables and nesting far deeper than any call stack could follow.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "markdown/markdown_parser.h"
#include "test_support.h"

namespace tessaline {
namespace {

std::string_view element_name(ElementKind kind) {
  switch (kind) {
    case ElementKind::Paragraph:
      return "p";
    case ElementKind::Heading:
      return "h";
    case ElementKind::BlockQuote:
      return "quote";
    case ElementKind::CodeBlock:
      return "code";
    case ElementKind::HtmlBlock:
      return "html";
    case ElementKind::List:
      return "list";
    case ElementKind::ListItem:
      return "item";
    case ElementKind::FootnoteDefinition:
      return "fn";
    case ElementKind::Table:
      return "table";
    case ElementKind::TableHead:
      return "head";
    case ElementKind::TableRow:
      return "row";
    case ElementKind::TableCell:
      return "cell";
    default:
      return "inline";
  }
}

// One word per event, with the fields the block pass sets.
std::string describe_events(std::string_view markdown, MarkdownOptions options) {
  MarkdownParser parser(markdown, options);
  std::string out;
  RenderEvent e;
  while (parser.next(e)) {
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case EventKind::Open:
        out += '<';
        out += element_name(e.element);
        if (e.element == ElementKind::Heading) {
          out += std::to_string(e.level);
          if (e.heading() != nullptr && e.heading()->id) {
            out += '#';
            out += *e.heading()->id;
          }
        }
        if (e.element == ElementKind::List && e.has_start) {
          out += '@';
          out += std::to_string(e.start());
        }
        if (e.element == ElementKind::CodeBlock) {
          out += e.fenced ? ":fenced" : ":indented";
          if (!e.info_string().empty()) {
            out += '=';
            out += e.info_string();
          }
        }
        if (e.element == ElementKind::FootnoteDefinition) {
          out += '=';
          out += e.label();
        }
        if (e.element == ElementKind::Table) {
          out += ':';
          for (const ColumnAlignment a : e.alignments()) out += "ulcr"[static_cast<int>(a)];
        }
        break;
      case EventKind::Close:
        out += "</";
        out += element_name(e.element);
        if (e.element == ElementKind::Heading) out += std::to_string(e.level);
        if (e.element == ElementKind::List) out += e.ordered ? ":ol" : ":ul";
        break;
      case EventKind::Text:
      case EventKind::RawHtml:
        out += '"';
        for (const char c : e.text) {
          if (c == '\n')
            out += "\\n";
          else if (c == '\r')
            out += "\\r";
          else
            out += c;
        }
        out += '"';
        break;
      case EventKind::TaskMarker:
        out += e.checked ? "[x]" : "[ ]";
        break;
      case EventKind::SoftBreak:
        out += "soft";
        break;
      case EventKind::ThematicBreak:
        out += "hr";
        break;
      default:
        out += "other";
        break;
    }
  }
  return out;
}

struct EventCase {
  const char* name;
  std::string_view markdown;
  bool extended;
  std::string_view events;
};

class BlockEvents : public testing::TestWithParam<EventCase> {};

TEST_P(BlockEvents, Match) {
  const EventCase& c = GetParam();
  const MarkdownOptions options = MarkdownOptions::for_extensions(c.extended);
  EXPECT_EQ(describe_events(c.markdown, options), c.events) << test::visible(c.markdown);
}

const EventCase kEventCases[] = {
    // The Close of a heading carries its level, the Close of a list whether
    // it is ordered; an ordered list carries its start number.
    {"HeadingLevels", "## a\n\nb\n===\n", false, "<h2 \"a\" </h2 <h1 \"b\" </h1"},
    {"ListCloses", "3. a\n\n- b\n", false,
     "<list@3 <item \"a\" </item </list:ol <list <item \"b\" </item </list:ul"},
    // A tight item holds its paragraph's inlines directly; the paragraph in
    // a block quote inside the item keeps its element.
    {"TightItem", "- a\n  > b\n", false,
     "<list <item \"a\" <quote <p \"b\" </p </quote </item </list:ul"},
    // Code block content: one text per run of lines, a CR LF ending as LF,
    // and a last line without ending gets none.
    {"FencedNoFinalEnding", "~~~ rust x\r\na\r\nb", false,
     "<code:fenced=rust x \"a\" \"\\n\" \"b\" </code"},
    // Lines that follow each other after LF or CR endings are one text; a
    // CR LF ending splits them, and so does indentation the fence takes off.
    {"FencedJoinedLines", "```\na\nb\n\rc\r\nd\n```\n", false,
     "<code:fenced \"a\\nb\\n\\rc\" \"\\n\" \"d\\n\" </code"},
    {"FencedIndentTakenOff", " ```\n a\n b\nc\n ```\n", false,
     "<code:fenced \"a\\n\" \"b\\nc\\n\" </code"},
    {"HtmlJoinedLines", "<div>\na\r\nb\nc\n", false,
     "<html \"<div>\\na\" \"\\n\" \"b\\nc\\n\" </html"},
    {"IndentedNoFinalEnding", "    a\n    b", false, "<code:indented \"a\\n\" \"b\" </code"},
    {"IndentedPartialTab", "- foo\n\n\t\tbar\n", false,
     "<list <item <p \"foo\" </p <code:indented \"  \" \"bar\\n\" </code </item </list:ul"},
    {"HtmlNoFinalEnding", "<div>\na", false, "<html \"<div>\\na\" </html"},
    // A table: the head holds its cells directly, filler cells are empty,
    // a delimiter row at the end of the input completes the table.
    {"TableShape", "| a | b |\n|:--|--:|\n| x |", true,
     "<table:lr <head <cell \"a\" </cell <cell \"b\" </cell </head <row <cell \"x\" </cell "
     "<cell </cell </row </table"},
    {"TableAtEnd", "a | b\n--|--", true,
     "<table:uu <head <cell \"a\" </cell <cell \"b\" </cell </head </table"},
    // A checkbox needs whitespace or a line ending after "]": at the end of
    // the input there is none.
    {"CheckboxAtEnd", "- [ ]", true, "<list <item \"[ ]\" </item </list:ul"},
    {"CheckboxAlone", "- [ ]\n  a\n", true, "<list <item [ ] \"a\" </item </list:ul"},
    {"CheckboxInParagraph", "- [x] a\n\n- b\n", true,
     "<list <item <p [x] \"a\" </p </item <item <p \"b\" </p </item </list:ul"},
    {"CheckboxTableDropped", "- [ ] a|b\n  -|-\n", true,
     "<list <item <table:uu <head <cell \"a\" </cell <cell \"b\" </cell </head </table </item "
     "</list:ul"},
    {"FootnoteEmpty", "[^n]:", true, "<fn=n </fn"},
    {"HeadingId", "# T {#x}\n", true, "<h1#x \"T\" </h1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlockEvents, testing::ValuesIn(kEventCases),
                         [](const testing::TestParamInfo<EventCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(BlockSource, NulIsReplacedBeforeParsing) {
  using namespace std::string_literals;
  const std::string markdown = "[a](/\0)\n\nb\0c\n"s;
  const std::string expected =
      "<p><a href=\"/%EF%BF%BD\">a</a></p>\n<p>b\xEF\xBF\xBD"
      "c</p>\n";
  EXPECT_EQ(test::convert(markdown, MarkdownOptions::plain()), expected);
}

TEST(BlockSource, NulInCodeBlock) {
  using namespace std::string_literals;
  EXPECT_EQ(test::convert("    a\0\n"s, MarkdownOptions::plain()),
            "<pre><code>a\xEF\xBF\xBD\n</code></pre>\n");
}

// 1,001 columns and rows of one cell: each row needs 1,000 filler cells, so
// 262 rows fit the budget of 262,144 and the 263rd line starts a new block.
TEST(BlockTables, FillerBudgetEndsTheTable) {
  std::string markdown = "|";
  for (int i = 0; i < 1001; ++i) markdown += "a|";
  markdown += "\n|";
  for (int i = 0; i < 1001; ++i) markdown += "-|";
  markdown += "\n";
  for (int i = 0; i < 263; ++i) markdown += "x\n";
  MarkdownParser parser(markdown, MarkdownOptions::extended());
  RenderEvent e;
  int rows = 0;
  int cells = 0;
  int paragraphs = 0;
  bool table_closed = false;
  std::string after;
  while (parser.next(e)) {
    if (e.kind == EventKind::Open && e.element == ElementKind::TableRow) ++rows;
    if (e.kind == EventKind::Open && e.element == ElementKind::TableCell) ++cells;
    if (e.kind == EventKind::Close && e.element == ElementKind::Table) table_closed = true;
    if (table_closed && e.kind == EventKind::Open && e.element == ElementKind::Paragraph)
      ++paragraphs;
    if (table_closed && e.kind == EventKind::Text) after += e.text;
  }
  EXPECT_EQ(rows, 262);
  EXPECT_EQ(cells, 263 * 1001);
  EXPECT_EQ(paragraphs, 1);
  EXPECT_EQ(after, "x");
}

// Right inside the document, the lines of a fenced code block and of a
// paragraph are taken in runs, apart from the general line matching that
// reads the same text inside a block quote: both must read it alike, up to
// and including the line that ends each run.
TEST(BlockRuns, ReadAsInsideAQuote) {
  const std::string_view documents[] = {
      // Code: indented fences stay content, shorter and other fences too,
      // the opening fence's indentation comes off each line.
      "```\na\n    ```\n``\n~~~\n```x\n```\nafter\n",
      "  ```\n a\n   b\n    c\n\n  \n  ```\n",
      "   ~~~~\n  ~~~\n~~~~~\n",
      "```\na\n   ```\nafter\n",
      "```\na\r\nb\rc\n```\r\nd",
      "```\nunclosed\nto the end",
      "```\nlast line without ending\n```",
      "a\n```\n```\nb\n```\n\n```\n",  // the first line after the fence joins no line before it
      // A fence at the margin: up to three spaces may come before a closing
      // fence, which may have spaces and tabs after it; empty lines and
      // each kind of line ending.
      "```\n ```\na\n```\n  ```  \t\nb\n",
      "````\n```\n    ````\n```` x\n`````\nc\n",
      "~~~\n```\n~~\n ~~~~\nd\n",
      "```\na\nb\r\nc\nd\re\n\n\nf\r\n\r\n```",
      "```\n\n\n```\n",
      "```\ra\r```\r",
      // HTML: a comment ends on the line that holds its end, the first line
      // included; a block of kind 6 or 7 ends before a blank line, spaces
      // and tabs alone included.
      "<!-- a\nb -- >\n-->c\nd\n",
      "<!-- a -->\nb\n<!--\n-->\nc\n",
      "<pre>\nx\r\n</PRE> y\nz\n",
      "<div>\na\n \t\nb\n",
      "<x-y>\na\n\nb\n",
      "<?\nx\n?>\n<![CDATA[\n]]>\n<!X\n>\n",
      "<div>\nto the end",
      "<!--\nunclosed",
      // The end of kinds 2 to 5 is searched for past the line being read:
      // an end cut by a line ending is none, one at the start of a line or
      // at the end of the input is one; blank lines do not end them.
      "<!--\n-\n->\n\n-->\nx\n",
      "<?\n?\n>\n?>y\nz\n",
      "<![CDATA[\n]]\n>\n]]>\nw\n",
      "<!X\n\n\nv>\nu\n",
      "<!--\r\na\r\n\r\n-->\r\nb",
      "<!--\na\n-->",
      "<!--\n-->\n<!--\n--\n>\n",
      // Paragraphs: runs ended by a blank line, indentation, each byte that
      // may start a block, and the end of the input.
      "a\nb\nc\n\nd\ne\n",
      "a\nb\n  c\nd\n    e\nf\n",
      "a\nb\n   \nc\n \t\nd\n",
      "a\nb\n===\nc\nd\n---\n",
      "a\nb\n- c\nd\n",
      "a\nb\n# h\nc\nd\n> q\n",
      "a\nb\n```\ncode\n```\n",
      "a\nb\n<div>\n\n[x]: /u\nc\n1. d\n",
      "[x]: /u\n[y]: /v\nz [x] [y]\n",
      "a\r\nb\rc\nd",
      // Empty lines after them, each line ending, and at the end of the input.
      "a\n\nb\nc\r\n\r\nd\r\re\n\n",
      "a\nb\n*c*\n_d_\n***\n",
      "a\nb \nc  \nd\\\ne\n",
  };
  for (const bool extended : {false, true}) {
    const MarkdownOptions options = MarkdownOptions::for_extensions(extended);
    for (const std::string_view doc : documents) {
      std::string quoted;
      bool line_start = true;
      for (std::size_t i = 0; i < doc.size(); ++i) {
        if (line_start) quoted += "> ";
        quoted += doc[i];
        line_start =
            doc[i] == '\n' || (doc[i] == '\r' && (i + 1 == doc.size() || doc[i + 1] != '\n'));
      }
      EXPECT_EQ(test::convert(quoted, options),
                "<blockquote>\n" + test::convert(doc, options) + "</blockquote>\n")
          << test::visible(doc) << " extended: " << extended;
    }
  }
}

// Tabs count by column, so a document inside a quote reads them apart from
// the same document at the margin: in a fenced code block there, a tab
// before the fence's mark makes four columns of indentation, and a line
// that starts with one is content as it stands.
TEST(BlockRuns, TabsInACodeBlockAtTheMargin) {
  struct Case {
    std::string_view markdown;
    std::string_view html;
  };
  const Case cases[] = {
      {"```\n\tx\n \ty\n  \t```\n\t```\n ```\nz\n",
       "<pre><code>\tx\n \ty\n  \t```\n\t```\n</code></pre>\n<p>z</p>\n"},
      {"```\r\n\tx\r\n\t```\r\n```\r\n", "<pre><code>\tx\n\t```\n</code></pre>\n"},
      {"~~~\n\t~~~\n~~~\t\n", "<pre><code>\t~~~\n</code></pre>\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::convert(c.markdown, MarkdownOptions{}), c.html) << test::visible(c.markdown);
  }
}

// Containers nested 100,000 deep are opened, walked and closed without
// recursion.
TEST(BlockNesting, DeepContainers) {
  struct Deep {
    std::string_view prefix;
    ElementKind kind;
    bool extended;
  };
  for (const Deep& deep :
       {Deep{"> ", ElementKind::BlockQuote, false}, Deep{"- ", ElementKind::ListItem, false},
        Deep{"1. ", ElementKind::ListItem, false},
        Deep{"[^x]: > ", ElementKind::FootnoteDefinition, true}}) {
    const int depth = 100000;
    std::string markdown;
    for (int i = 0; i < depth; ++i) markdown += deep.prefix;
    markdown += "a\n\n\nb\n";
    MarkdownParser parser(markdown, MarkdownOptions::for_extensions(deep.extended));
    RenderEvent e;
    int opened = 0;
    int level = 0;
    int max_level = 0;
    std::string text;
    while (parser.next(e)) {
      if (e.kind == EventKind::Open) ++level;
      if (e.kind == EventKind::Close) --level;
      if (level > max_level) max_level = level;
      if (e.kind == EventKind::Open && e.element == deep.kind) ++opened;
      if (e.kind == EventKind::Text) text += e.text;
    }
    EXPECT_EQ(opened, depth) << deep.prefix;
    EXPECT_EQ(level, 0) << deep.prefix;
    EXPECT_GE(max_level, depth) << deep.prefix;
    EXPECT_EQ(text, "ab") << deep.prefix;
  }
}

}  // namespace
}  // namespace tessaline
