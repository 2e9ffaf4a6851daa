// Runs every case of tests/fixtures/*.cases through the whole conversion in
// its dialect (both, for "both") and compares the HTML byte for byte.
//
// A case is named by its file and the line of its opening fence, e.g.
//   tessaline_tests --gtest_filter='Fixtures/FixtureCaseTest.Converts/tables_L40_*'
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace tessaline::test {
namespace {

struct FixtureCase {
  std::string file;   // file name, e.g. "tables.cases"
  std::string stem;   // for the test name
  std::string error;  // set for a block that could not be read
  ExampleBlock block;
  bool extended = false;
};

void PrintTo(const FixtureCase& c, std::ostream* out) {
  *out << c.file << " line " << c.block.line;
}

std::filesystem::path fixture_dir() { return source_dir() / "tests" / "fixtures"; }

std::vector<FixtureCase> load_cases() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fixture_dir(), ec)) {
    if (entry.path().extension() == ".cases") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  std::vector<FixtureCase> cases;
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    const std::string stem = identifier_part(path.stem().string());
    const auto text = read_file(path);
    if (!text) {
      cases.push_back({name, stem, "cannot be read", {}, false});
      continue;
    }
    const ExampleFile file = parse_example_blocks(*text, DialectWord::Required);
    for (const std::string& error : file.errors) {
      cases.push_back({name, stem, error, {}, false});
    }
    for (const ExampleBlock& block : file.blocks) {
      if (block.dialect != "extended") cases.push_back({name, stem, {}, block, false});
      if (block.dialect != "plain") cases.push_back({name, stem, {}, block, true});
    }
  }
  return cases;
}

class FixtureCaseTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureCaseTest, Converts) {
  const FixtureCase& c = GetParam();
  ASSERT_TRUE(c.error.empty()) << "tests/fixtures/" << c.file << ": " << c.error;

  const MarkdownOptions options =
      c.extended ? MarkdownOptions::extended() : MarkdownOptions::plain();
  const std::string actual = convert(c.block.markdown, options);
  if (actual != c.block.html) {
    ADD_FAILURE() << "tests/fixtures/" << c.file << " line " << c.block.line << " ("
                  << (c.extended ? "extended" : "plain") << " dialect"
                  << (c.block.section.empty() ? "" : ", section \"" + c.block.section + "\"")
                  << ")\n"
                  << describe_mismatch(c.block.markdown, c.block.html, actual);
  }
}

std::string case_name(const ::testing::TestParamInfo<FixtureCase>& info) {
  const FixtureCase& c = info.param;
  if (!c.error.empty()) {
    // Errors carry "line N: ..."; the name keeps N and tells itself apart
    // from the cases that were read.
    const std::string line = c.error.substr(5, c.error.find(':') - 5);
    return c.stem + "_L" + identifier_part(line) + "_unreadable_" + std::to_string(info.index);
  }
  return c.stem + "_L" + std::to_string(c.block.line) + (c.extended ? "_extended" : "_plain");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureCaseTest, ::testing::ValuesIn(load_cases()), case_name);
// No fixture file at all is not a failure of this runner.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FixtureCaseTest);

// The reader of the case format decides which cases exist at all; a block it
// misreads would drop or garble a case without any test failing.
TEST(FixtureFormat, ReadsBlocksAndReportsMalformedOnes) {
  const std::string fence(32, '`');
  const std::string text =
      "# Section one\n"
      "comment\n" +
      fence +
      " example both\n"
      "\u2192a\n"
      ".\n"
      "<p>x\u2192</p>\n" +
      fence + "\n" + fence +
      " example extended\n"
      ".\n" +
      fence +
      "\n"
      "## Section two\n" +
      fence +
      " example sideways\n"
      "a\n"
      ".\n"
      "b\n" +
      fence + "\n" + fence +
      " example plain\n"
      "a\r\n"
      ".\n"
      "b\n" +
      fence + "\n" + fence +
      " example plain\n"
      "never closed\n"
      ".\n"
      "b\n";
  const ExampleFile file = parse_example_blocks(text, DialectWord::Required);

  ASSERT_EQ(file.blocks.size(), 3u);
  EXPECT_EQ(file.blocks[0].markdown, "\ta\n");
  EXPECT_EQ(file.blocks[0].html, "<p>x\t</p>\n");
  EXPECT_EQ(file.blocks[0].dialect, "both");
  EXPECT_EQ(file.blocks[0].section, "Section one");
  EXPECT_EQ(file.blocks[0].line, 3);
  EXPECT_EQ(file.blocks[1].markdown, "");
  EXPECT_EQ(file.blocks[1].html, "");
  EXPECT_EQ(file.blocks[1].dialect, "extended");
  // A carriage return before a line feed belongs to the Markdown.
  EXPECT_EQ(file.blocks[2].markdown, "a\r\n");
  EXPECT_EQ(file.blocks[2].section, "Section two");

  ASSERT_EQ(file.errors.size(), 2u);
  EXPECT_TRUE(file.errors[0].starts_with("line 12:")) << file.errors[0];
  EXPECT_TRUE(file.errors[1].starts_with("line 22:")) << file.errors[1];
}

TEST(FixtureFormat, SuiteBlocksTakeNoDialectWord) {
  const std::string fence(32, '`');
  const std::string text = fence + " example\na\n.\nb\n" + fence + "\n" + fence +
                           " example plain\na\n.\nb\n" + fence + "\n";
  const ExampleFile file = parse_example_blocks(text, DialectWord::Forbidden);
  ASSERT_EQ(file.blocks.size(), 1u);
  EXPECT_EQ(file.blocks[0].number, 1);
  ASSERT_EQ(file.errors.size(), 1u);
  EXPECT_TRUE(file.errors[0].starts_with("line 6:")) << file.errors[0];
}

}  // namespace
}  // namespace tessaline::test
