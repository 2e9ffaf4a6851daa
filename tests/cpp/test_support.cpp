/*
 * Turns fixture text into example blocks and a failed comparison into a readable report.
 * parse_example_blocks cuts the text into lines and moves through them with one index, putting
 * each opened block into either the blocks or the errors of its result. Fixtures write a tab as an
 * arrow: parsing turns arrows into tabs and visible turns tabs back into arrows, so that a report
 * reads like the fixture.
 */
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "core/convert.h"

namespace tessaline::test {
namespace {

// An opening line has to start with this run, while a closing line must equal it, so shorter
// fences inside an example stay part of its text.
constexpr std::string_view kFence = "````````````````````````````````";  // 32
constexpr std::string_view kOpening = " example";
constexpr std::string_view kEndOfTests = "<!-- END TESTS -->";
constexpr std::string_view kTabArrow = "\u2192";

std::string tabs_for_arrows(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Near the end substr gives a shorter view, which cannot equal the arrow, so no separate
    // bounds check is needed.
    if (text.substr(i, kTabArrow.size()) == kTabArrow) {
      out.push_back('\t');
      i += kTabArrow.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

// The section named by a heading line ("#" to "######", then spaces, then
// the name), or nothing for any other line.
std::optional<std::string_view> section_heading(std::string_view line) {
  std::size_t hashes = 0;
  while (hashes < line.size() && line[hashes] == '#') ++hashes;
  if (hashes == 0 || hashes > 6) return std::nullopt;
  std::size_t start = hashes;
  while (start < line.size() && line[start] == ' ') ++start;
  // For "## Tabs" this is "Tabs". A line of hashes alone gives an empty name, which still replaces
  // the previous section.
  return line.substr(start);
}

// Splits on line feeds only: a carriage return before a line feed belongs to
// the line, so a fixture can hold CR LF endings inside its Markdown.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The lines are views into `text`, which must outlive them. A final line feed adds no empty
  // line: "a\nb\n" gives two lines, the same as "a\nb".
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool is_known_dialect(std::string_view word) {
  return word == "plain" || word == "extended" || word == "both";
}

}  // namespace

std::filesystem::path source_dir() { return TESSALINE_SOURCE_DIR; }

std::optional<std::string> read_file(const std::filesystem::path& path) {
  // Binary mode keeps CR LF endings as they are on platforms that translate them in text mode.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  // An empty file sets the fail bit on `content`, not on `in`, so it is returned as an empty
  // string and not as a failure.
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

// GoogleTest picks this up to name a block in its messages.
void PrintTo(const ExampleBlock& block, std::ostream* out) {
  *out << "block " << block.number << " at line " << block.line;
}

// A malformed block adds an error and parsing goes on after it, so one pass reports several. An
// unclosed block runs to the end of the text, over any end marker on the way.
ExampleFile parse_example_blocks(std::string_view text, DialectWord dialect_word) {
  ExampleFile file;
  const std::vector<std::string_view> lines = split_lines(text);
  std::string section;
  int number = 0;

  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string_view line = lines[i];
    const int line_number = static_cast<int>(i) + 1;
    ++i;
    if (line == kEndOfTests) break;

    const bool opens = line.starts_with(kFence) && line.substr(kFence.size()).starts_with(kOpening);
    if (!opens) {
      if (auto heading = section_heading(line)) section = *heading;
      continue;
    }

    // Counted before the block is checked, so a malformed one keeps its number and those after it
    // do not shift.
    ++number;
    // Keeps the leading space: " both" for a line ending in "example both". With the dialect word
    // forbidden, even a trailing space or carriage return is an error.
    std::string_view rest = line.substr(kFence.size() + kOpening.size());
    std::string dialect;
    std::string problem;
    if (dialect_word == DialectWord::Forbidden) {
      if (!rest.empty()) problem = "unexpected text after \"example\"";
    } else if (!rest.starts_with(' ') || !is_known_dialect(rest.substr(1))) {
      problem = "the opening line must end in \" plain\", \" extended\" or \" both\"";
    } else {
      dialect = rest.substr(1);
    }

    // The Markdown runs to the first line holding only ".", the HTML to the
    // first line of exactly 32 backticks.
    std::string markdown, html;
    bool separated = false, closed = false;
    // The body is read even when the opening line was wrong; otherwise its lines would be taken
    // for headings or new blocks.
    while (i < lines.size()) {
      const std::string_view body = lines[i++];
      if (!separated) {
        // Only the first such line separates; a later "." belongs to the HTML.
        if (body == ".") {
          separated = true;
        } else {
          markdown.append(body).push_back('\n');
        }
      } else if (body == kFence) {
        closed = true;
        break;
      } else {
        html.append(body).push_back('\n');
      }
    }
    // Replaces any complaint about the opening line, so a block yields at most one error.
    if (!closed) {
      problem = separated ? "no closing line of 32 backticks"
                          : "no line holding only \".\" and no closing line";
    }

    if (!problem.empty()) {
      file.errors.push_back("line " + std::to_string(line_number) + ": " + problem);
      continue;
    }
    file.blocks.push_back(ExampleBlock{tabs_for_arrows(markdown), tabs_for_arrows(html), section,
                                       dialect, number, line_number});
  }
  return file;
}

std::string convert(std::string_view markdown, MarkdownOptions options) {
  std::string html;
  convert_markdown(markdown, options, html);
  return html;
}

// Backslashes are doubled so that a backslash followed by "n" in the text is told apart from the
// mark for a line feed. Bytes from 0x80 up pass through, which leaves other UTF-8 text readable.
std::string visible(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Where char is signed, bytes from 0x80 up are negative and would pass the "< 0x20" test
    // below.
    const auto byte = static_cast<unsigned char>(c);
    if (text.substr(i, kTabArrow.size()) == kTabArrow) {
      out += "\\u2192";  // a real arrow, told apart from a tab
      i += kTabArrow.size() - 1;
    } else if (c == '\n') {
      out += "\\n\n";
    } else if (c == '\t') {
      out += kTabArrow;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string describe_mismatch(std::string_view markdown, std::string_view expected,
                              std::string_view actual) {
  // Given both ends, mismatch stops at the shorter text. For "ab" against "abc" the offset is 2,
  // and the snippets are "(end of text)" and "c".
  const auto parted = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto offset = static_cast<std::size_t>(parted.first - expected.begin());
  // A block that does not end in a line feed would otherwise run into the
  // next heading of the report.
  auto block = [](std::string_view text) {
    if (text.empty()) return std::string("(empty)\n");
    std::string shown = visible(text);
    if (shown.back() != '\n') shown += "(no final line feed)\n";
    return shown;
  };
  auto snippet = [offset](std::string_view text) {
    if (offset >= text.size()) return std::string("(end of text)");
    std::string shown = visible(text.substr(offset, 24));
    // visible puts a real line break after each "\n" mark; removing it keeps the snippet on one
    // line while the mark stays.
    std::erase(shown, '\n');
    return "\"" + shown + "\"";
  };
  std::string report;
  report += "--- markdown (\\n = line feed, \u2192 = tab, \\\\ = one backslash) ---\n";
  report += block(markdown);
  report += "--- expected ---\n";
  report += block(expected);
  report += "--- actual ---\n";
  report += block(actual);
  report += "--- first difference at byte " + std::to_string(offset) + ": expected " +
            snippet(expected) + " | actual " + snippet(actual) + "\n";
  return report;
}

// Works byte by byte, so a two-byte character becomes two underscores. Different texts can give
// the same result: "a-b" and "a b" both become "a_b".
std::string identifier_part(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    out.push_back(alnum ? c : '_');
  }
  return out;
}

}  // namespace tessaline::test
