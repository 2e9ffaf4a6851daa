// Helpers shared by the case-driven tests: reading files of example blocks
// (the format of CommonMark's spec.txt, which the fixture files share),
// running a case through the whole conversion, and describing a mismatch so
// that a failing case can be read and reproduced straight from the log.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/markdown_options.h"

namespace tessaline::test {

// The root of the source tree, as the build passes it in.
std::filesystem::path source_dir();

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// One example block: the Markdown, the expected HTML, and where it stands.
struct ExampleBlock {
  std::string markdown;  // "→" already turned into a tab
  std::string html;      // likewise
  std::string section;   // text of the last heading line before the block
  std::string dialect;   // the word after "example"; empty when there is none
  int number = 0;        // 1 for the first block of the file, and so on
  int line = 0;          // line of the opening fence, counted from 1
};

// Keeps GoogleTest from dumping the bytes of a block next to its test name.
void PrintTo(const ExampleBlock& block, std::ostream* out);

struct ExampleFile {
  std::vector<ExampleBlock> blocks;
  // "line N: what is wrong", one per block that could not be read.
  std::vector<std::string> errors;
};

// How the word after "example" is treated.
enum class DialectWord {
  Forbidden,  // CommonMark's spec.txt: the opening line is exactly "example"
  Required,   // fixture files: "plain", "extended" or "both"
};

// Reads every example block of `text`. A block opens with a line of exactly
// 32 backticks followed by " example" (and, when required, a dialect word),
// holds the Markdown, a line holding only ".", the HTML, and closes with a
// line of exactly 32 backticks. Everything outside blocks is commentary;
// lines that start with one to six "#" there name the section. A block that
// is malformed is reported in `errors` instead of being returned, so that a
// typo in a fixture file fails loudly instead of silently dropping a case.
// Parsing stops at a line "<!-- END TESTS -->", as CommonMark's own
// extractor does.
ExampleFile parse_example_blocks(std::string_view text, DialectWord dialect_word);

// Runs `markdown` through the whole conversion.
std::string convert(std::string_view markdown, MarkdownOptions options);

// `text` with line feeds shown as "\n" (followed by a real line break, so
// that HTML stays readable), tabs as "→", a real "→" as "\u2192", a
// backslash as "\\", carriage returns as "\r" and other control bytes as
// "\xNN".
std::string visible(std::string_view text);

// A report for a failed comparison: the Markdown, both HTML texts and the
// first byte at which they part.
std::string describe_mismatch(std::string_view markdown, std::string_view expected,
                              std::string_view actual);

// Turns every character that is not a letter or a digit into "_", so that a
// text can be part of a GoogleTest name.
std::string identifier_part(std::string_view text);

}  // namespace tessaline::test
