// The inline-syntax helpers the block pass calls directly (reference
// definitions, footnote labels, info-string unescaping), the label
// comparison, and the generated character tables.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "markdown/block/reference_definitions.h"
#include "markdown/common/entities.h"
#include "markdown/common/link_syntax.h"
#include "markdown/common/unicode.h"
#include "markdown/document_context.h"
#include "markdown/inline/footnote_references.h"
#include "markdown/inline/inline_parser.h"

namespace tessaline::markdown {
namespace {

// One row of the definitions table: the text given to the parser, how much of it must be used up,
// and what a lookup must find afterwards. With a null label, destination and title are not
// compared.
struct DefinitionCase {
  const char* name;
  const char* content;
  // Counted in bytes from the start of content, including the line ending after each definition:
  // "[a]: /u\nrest" gives 7 + 1 = 8, and the two CR LF definitions give 9 + 9 = 18. It is 0 when
  // the text does not open with a definition.
  std::size_t consumed;
  const char* label;  // looked up afterwards; null: nothing defined
  const char* destination;
  const char* title;
};

class ReferenceDefinitionTest : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(ReferenceDefinitionTest, ConsumesAndDefines) {
  const DefinitionCase& c = GetParam();
  DocumentContext document(c.content, MarkdownOptions::plain());
  EXPECT_EQ(parse_reference_definitions(c.content, document), c.consumed);
  if (c.label == nullptr) {
    // The whole map must be empty, so a rejected definition may not leave an entry behind under
    // another label either.
    EXPECT_TRUE(document.references.empty());
    return;
  }
  const LinkReference* ref = document.references.find(c.label);
  // ASSERT rather than EXPECT: it leaves the test here, before the next lines would read through a
  // null pointer.
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->destination, c.destination);
  EXPECT_EQ(ref->title, c.title);
}

// A repeated label is still consumed although it changes nothing: in "first_wins" both 12-byte
// lines go, 24 in all, and "/first" stays. Parentheses in a bare destination may nest 33 deep,
// where 5 + 66 + 1 bytes are consumed; at 34 the whole definition is refused and 0 comes back.
// "empty_angle_destination" must be found with an empty destination, which differs from not being
// defined. The lambda turns each name into part of a test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Definitions, ReferenceDefinitionTest,
    ::testing::Values(
        DefinitionCase{"whole_content", "[a]: /u 't'", 11, "A", "/u", "t"},
        DefinitionCase{"then_text", "[a]: /u\nrest", 8, "a", "/u", ""},
        DefinitionCase{"crlf", "[a]: /u\r\n[b]: /v\r\nx", 18, "b", "/v", ""},
        DefinitionCase{"spread_over_lines", "[a]:\n/u\n\"t\nu\"\nx", 14, "a", "/u", "t\nu"},
        // A title followed by more text on its line is no title; the
        // destination's line still makes a definition.
        DefinitionCase{"title_with_junk", "[a]: /u\n\"t\" x", 8, "a", "/u", ""},
        DefinitionCase{"junk_after_destination", "[a]: /u x", 0, nullptr, "", ""},
        DefinitionCase{"escapes_and_references", "[a]: <&lt;\\>> \"&amp;\\\"\"", 23, "a", "<>",
                       "&\""},
        DefinitionCase{"empty_angle_destination", "[a]: <>", 7, "a", "", ""},
        DefinitionCase{"no_destination", "[a]:", 0, nullptr, "", ""},
        DefinitionCase{"destination_on_next_line", "[a]:\nb", 6, "a", "b", ""},
        DefinitionCase{"blank_label", "[ ]: /u", 0, nullptr, "", ""},
        DefinitionCase{"first_wins", "[a]: /first\n[A]: /second", 24, "a", "/first", ""},
        DefinitionCase{"thirty_three_parentheses",
                       "[a]: (((((((((((((((((((((((((((((((((x)))))))))))))))))))))))))))))))))",
                       5 + 33 * 2 + 1, "a",
                       "(((((((((((((((((((((((((((((((((x)))))))))))))))))))))))))))))))))", ""},
        DefinitionCase{"thirty_four_parentheses",
                       "[a]: ((((((((((((((((((((((((((((((((((x))))))))))))))))))))))))))))))))))",
                       0, nullptr, "", ""}),
    [](const ::testing::TestParamInfo<DefinitionCase>& info) { return info.param.name; });

TEST(LabelMatchingTest, FoldsCaseFullyAndCollapsesWhitespace) {
  DocumentContext document("", MarkdownOptions::plain());
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // \x9F escape.
  document.references.add(
      "Stra\xC3\x9F"
      "e  \n Gasse",
      "/s", "");
  // The sharp s folds to "ss", so one character matches two, and the two spaces, line ending and
  // space between the words count as a single space.
  EXPECT_NE(document.references.find("STRASSE gasse"), nullptr);
  // Whitespace at the ends of a label is ignored, and a tab matches like a space.
  EXPECT_NE(document.references.find(" strasse\tGASSE "), nullptr);
  EXPECT_EQ(document.references.find("strasse-gasse"), nullptr);
  // Greek final sigma folds like the other sigma forms.
  document.references.add("\xCE\xA3", "/sigma", "");
  EXPECT_NE(document.references.find("\xCF\x82"), nullptr);

  // Footnote labels are kept apart from link references but must follow the same folding.
  document.footnote_labels.insert(
      "Stra\xC3\x9F"
      "e");
  EXPECT_TRUE(document.footnote_labels.contains("STRASSE"));
  // The whole folded label has to match; a prefix of it is not enough.
  EXPECT_FALSE(document.footnote_labels.contains("STRASS"));
}

struct FootnoteLabelCase {
  const char* name;
  std::string text;  // starts right after "[^"
  InlineContainer where;
  // Offset just past the closing "]", so "note]: x" gives 5.
  std::size_t end;  // npos: no label
  const char* label;
};

class FootnoteLabelScanTest : public ::testing::TestWithParam<FootnoteLabelCase> {};

TEST_P(FootnoteLabelScanTest, Scans) {
  const FootnoteLabelCase& c = GetParam();
  // Filled beforehand so that a scan that appends to the label instead of replacing it fails, with
  // "stalenote" for the first case.
  std::string label = "stale";
  // On npos only the return value is checked; the table sets no rule for what the label then
  // holds.
  EXPECT_EQ(scan_footnote_label(c.text, 0, c.where, label), c.end);
  // A null label is checked by a test of its own.
  if (c.end != std::string_view::npos && c.label != nullptr) {
    EXPECT_EQ(label, c.label);
  }
}

constexpr auto npos = std::string_view::npos;

// Escapes and character references stay as written in a label; only "\|" becomes "|", and only
// inside a table cell. The length limit counts characters, not bytes: 998 letters and a two-byte
// character make 999 characters, so the end is 1000 + 1 = 1001, while one letter more is refused.
INSTANTIATE_TEST_SUITE_P(
    Labels, FootnoteLabelScanTest,
    ::testing::Values(
        FootnoteLabelCase{"plain", "note]: x", InlineContainer::Block, 5, "note"},
        FootnoteLabelCase{"whitespace_collapsed_and_trimmed", " a \t\v\fb ]",
                          InlineContainer::Block, 9, "a b"},
        FootnoteLabelCase{"escapes_kept", "a\\]b\\*]", InlineContainer::Block, 7, "a\\]b\\*"},
        FootnoteLabelCase{"references_kept", "&amp;]", InlineContainer::Block, 6, "&amp;"},
        FootnoteLabelCase{"cell_pipe", "a\\|b]", InlineContainer::TableCell, 5, "a|b"},
        FootnoteLabelCase{"pipe_outside_cell", "a\\|b]", InlineContainer::Block, 5, "a\\|b"},
        FootnoteLabelCase{"blank", " \t]", InlineContainer::Block, npos, ""},
        FootnoteLabelCase{"empty", "]", InlineContainer::Block, npos, ""},
        FootnoteLabelCase{"bracket", "a[b]", InlineContainer::Block, npos, ""},
        FootnoteLabelCase{"line_ending", "a\nb]", InlineContainer::Block, npos, ""},
        FootnoteLabelCase{"carriage_return", "a\rb]", InlineContainer::Block, npos, ""},
        FootnoteLabelCase{"unclosed", "abc", InlineContainer::Block, npos, ""},
        FootnoteLabelCase{"999_characters", std::string(998, 'a') + "\xC3\xA9]",
                          InlineContainer::Block, 1001, nullptr},
        FootnoteLabelCase{"1000_characters", std::string(999, 'a') + "\xC3\xA9]",
                          InlineContainer::Block, npos, ""}),
    [](const ::testing::TestParamInfo<FootnoteLabelCase>& info) { return info.param.name; });

// This plain test can share its suite name with the parameterized one, whose instances run under
// the prefix "Labels/".
TEST(FootnoteLabelScanTest, LongLabelKeepsItsCharacters) {
  const std::string text = std::string(998, 'a') + "\xC3\xA9]";
  std::string label;
  ASSERT_EQ(scan_footnote_label(text, 0, InlineContainer::Block, label), 1001u);
  // 998 letters and the two bytes of the last character make 1000; the "]" at offset 1000 is left
  // out.
  EXPECT_EQ(label, text.substr(0, 1000));
}

// A backslash before a letter stays, while a doubled one becomes single. Numeric references to
// zero, to a surrogate or beyond U+10FFFF each give U+FFFD, but with 8 decimal or 7 hex digits
// they are too long to be references and stay text, as do "&amp" without its semicolon and unknown
// names. Some names stand for two code points.
TEST(UnescapeTest, ResolvesEscapesAndReferences) {
  struct Case {
    const char* raw;
    const char* expected;
  } cases[] = {
      {"foo\\+bar", "foo+bar"},
      {"f&ouml;&ouml;", "f\xC3\xB6\xC3\xB6"},
      {"\\a\\\\", "\\a\\"},
      {"&#0;&#x110000;&#xD800;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&amp &#12345678; &#xabcdef0;", "&amp &#12345678; &#xabcdef0;"},
      {"&NotEqualTilde;&ngE;", "\xE2\x89\x82\xCC\xB8\xE2\x89\xA7\xCC\xB8"},
      {"&bogus;", "&bogus;"},
  };
  for (const Case& c : cases) {
    // The output starts non-empty to show that the result is appended and earlier text kept.
    std::string out = "<";
    append_resolved(out, c.raw);
    EXPECT_EQ(out, std::string("<") + c.expected) << c.raw;
  }
}

TEST(CharacterTablesTest, EntitiesAndCategories) {
  EXPECT_EQ(entity_data::kEntityCount, 2125u);
  // Names are passed without "&" and ";", and an unknown name gives an empty result.
  EXPECT_EQ(lookup_named_entity("amp"), "&");
  EXPECT_EQ(lookup_named_entity("AElig"), "\xC3\x86");
  EXPECT_EQ(lookup_named_entity("zwnj"), "\xE2\x80\x8C");
  EXPECT_EQ(lookup_named_entity("Amp"), "");  // names are case-sensitive
  // A known name followed by more letters must not match by its prefix.
  EXPECT_EQ(lookup_named_entity("ampx"), "");

  EXPECT_TRUE(is_unicode_whitespace(0x3000));  // ideographic space (Zs)
  EXPECT_TRUE(is_unicode_whitespace('\f'));
  EXPECT_FALSE(is_unicode_whitespace('\v'));
  EXPECT_FALSE(is_unicode_whitespace(0x200B));   // zero width space is Cf
  // Symbols (S categories) count as punctuation along with the P categories.
  EXPECT_TRUE(is_unicode_punctuation(0xA3));     // pound sign (Sc)
  EXPECT_TRUE(is_unicode_punctuation(0x00BF));   // inverted question mark (Po)
  EXPECT_TRUE(is_unicode_punctuation(0x1F600));  // emoji (So)
  // U+00E9 is a letter, so being outside ASCII is not enough to count as punctuation.
  EXPECT_FALSE(is_unicode_punctuation(0xE9));
  EXPECT_FALSE(is_unicode_punctuation(kMalformedBase + 0xFF));
}

}  // namespace
}  // namespace tessaline::markdown
