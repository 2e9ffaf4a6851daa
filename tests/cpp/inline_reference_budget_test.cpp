// The reference budget bounds how much text reference links may copy out of
// definitions. Its cases need destinations of tens of kilobytes, so they are
// built here instead of being written out in a fixture file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown/block/reference_definitions.h"
#include "markdown/document_context.h"
#include "markdown/inline/inline_parser.h"

namespace tessaline::markdown {
namespace {

struct Result {
  int links = 0;
  std::string text;  // all Text events joined
};

Result parse(DocumentContext& document, std::string_view content) {
  InlineParser parser(document);
  std::vector<RenderEvent> events;
  parser.parse(content, InlineContainer::Block, events);
  Result result;
  for (const RenderEvent& e : events) {
    if (e.kind == EventKind::Open && e.element == ElementKind::Link) ++result.links;
    if (e.kind == EventKind::Text) result.text += e.text;
  }
  return result;
}

TEST(ReferenceBudgetTest, StartsAtTheSourceLengthOrAtOneHundredThousand) {
  EXPECT_EQ(DocumentContext(std::string(70000, 'x'), MarkdownOptions::plain()).reference_budget,
            100000u);
  EXPECT_EQ(DocumentContext(std::string(250000, 'x'), MarkdownOptions::plain()).reference_budget,
            250000u);
}

TEST(ReferenceBudgetTest, ExpansionThatSpendsTheBudgetStillHappens) {
  const std::string source(70000, 'x');
  DocumentContext document(source, MarkdownOptions::plain());
  document.references.add("r", "/" + std::string(39999, 'd'), "");
  const Result result = parse(document, "[r] [r] [r] [r]");
  // 100,000 - 3 x 40,000 falls below 0 at the third link, which is made.
  EXPECT_EQ(result.links, 3);
  EXPECT_EQ(result.text, "r r r [r]");
  EXPECT_EQ(document.reference_budget, 0u);
}

TEST(ReferenceBudgetTest, CountsDestinationAndTitleAfterResolution) {
  DocumentContext document("", MarkdownOptions::plain());
  // Resolved, destination and title take 2 + 2 bytes; as written, 13.
  ASSERT_EQ(parse_reference_definitions("[r]: /&amp; \"t&quot;\"", document), 21u);
  document.reference_budget = 9;
  EXPECT_EQ(parse(document, "[r][] [R]").links, 2);
  EXPECT_EQ(document.reference_budget, 1u);
  EXPECT_EQ(parse(document, "[r] [r]").links, 1);
  EXPECT_EQ(document.reference_budget, 0u);
}

TEST(ReferenceBudgetTest, OnlyReferenceLinksSpendIt) {
  DocumentContext document("", MarkdownOptions::extended());
  document.references.add("r", "/u", "");
  document.footnote_labels.insert("n");
  document.reference_budget = 7;
  const Result result =
      parse(document, "[a](/inline) ![b](/img) <http://a.b> [^n] [undefined] [x][nope]");
  EXPECT_EQ(result.links, 2);
  EXPECT_EQ(document.reference_budget, 7u);
}

TEST(ReferenceBudgetTest, SpentBudgetLeavesReferencesAsText) {
  DocumentContext document("", MarkdownOptions::plain());
  document.references.add("r", "/u", "");
  document.reference_budget = 0;
  const Result result = parse(document, "[*a*][r] [r] ![r][] [b](/inline)");
  EXPECT_EQ(result.links, 1);  // the inline link only
  EXPECT_EQ(result.text, "[a][r] [r] ![r][] b");
}

}  // namespace
}  // namespace tessaline::markdown
