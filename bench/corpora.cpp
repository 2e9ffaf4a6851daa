/*
 * Builds the list of corpora in a fixed order, which is also the row order of the printed table.
 * Most synthetic texts come from repeating one unit of Markdown through repeat_to;
 * definition_heavy numbers its labels instead. The small files are found by markdown_files_under,
 * sorted, then read by read_file. When no small file can be read, that only adds to the error
 * text, and the synthetic corpora still follow.
 */
#include "corpora.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

namespace tessaline::bench {
namespace {

namespace fs = std::filesystem;

// Appends whole units until at least `bytes` is reached, so no construct is cut in half and the
// result can run over: a 4-byte unit with `bytes` 10 gives 12. The unit must not be empty, or the
// loop would never end.
std::string repeat_to(std::string_view unit, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + unit.size());
  while (text.size() < bytes) text.append(unit);
  return text;
}

// Sentences of ordinary words in paragraphs of a few lines.
std::string prose(std::size_t bytes) {
  return repeat_to(
      "The quick brown fox jumps over the lazy dog while the farmer, who had seen it all\n"
      "before, went on mending the fence that ran along the edge of the northern field.\n"
      "Nobody in the village could remember a summer as dry as this one had been so far.\n\n",
      bytes);
}

// The line of markers alone is a blank line inside the quotes: it ends the paragraph, so the next
// "a" starts a new one.
std::string quotes_50_deep(std::size_t bytes) {
  const std::string markers(50, '>');
  return repeat_to(markers + " a\n" + markers + "\n", bytes);
}

// Each level indents by two columns, the width of "- ", so an item nests in the one before it,
// down to an indent of 98.
std::string lists_50_deep(std::size_t bytes) {
  std::string unit;
  for (int depth = 0; depth < 50; ++depth) unit += std::string(2 * depth, ' ') + "- a\n";
  return repeat_to(unit, bytes);
}

// The unit is a whole table, so any size above zero yields at least 5,000 rows. The blank line
// appended to it ends the table before the next header.
std::string tables_5000_rows(std::size_t bytes) {
  std::string table = "| name | kind | size | note |\n|------|:----:|-----:|------|\n";
  for (int row = 0; row < 5000; ++row) {
    table += "| item " + std::to_string(row) + " | *plain* | " + std::to_string(row * 37 % 1000) +
             " | a `code` cell |\n";
  }
  return repeat_to(table + "\n", bytes);
}

std::string emphasis_heavy(std::size_t bytes) {
  return repeat_to(
      "Some *emphasis*, some **strong words**, a _mix_ of __both__ and ***all at once***, then\n"
      "*nested **strong** inside* and **nested *emphasis* inside** with a_b and a*b left "
      "alone.\n\n",
      bytes);
}

// Each unit defines [ref] again with the same target; CommonMark takes the first definition, so
// the repeats change no link.
std::string link_heavy(std::size_t bytes) {
  return repeat_to(
      "See [the guide](https://example.com/guide \"Guide\"), [the API](/api/index.html), an\n"
      "image ![logo](logo.png), <https://example.com/auto> and [a reference][ref] or [ref].\n\n"
      "[ref]: https://example.com/reference\n\n",
      bytes);
}

std::string definition_heavy(std::size_t bytes) {
  std::string definitions;
  std::string references;
  // Both parts count towards the size. Labels 0, 4, 8 and so on are referenced, one definition in
  // four.
  for (std::size_t i = 0; definitions.size() + references.size() < bytes; ++i) {
    const std::string label = "label " + std::to_string(i);
    definitions += "[" + label + "]: https://example.com/" + std::to_string(i) + " \"Title\"\n";
    if (i % 4 == 0) references += "[" + label + "] ";
  }
  return definitions + "\n" + references + "\n";
}

// An empty file gives an empty string; nullopt means that it could not be opened.
std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return std::move(content).str();
}

std::vector<fs::path> markdown_files_under(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A missing root sets `ec` at once and gives an empty list; a failing step ends the walk but
  // keeps the files found so far.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".md") files.push_back(it->path());
  }
  return files;
}

}  // namespace

std::size_t Corpus::bytes() const {
  std::size_t total = 0;
  for (const auto& text : texts) total += text.size();
  return total;
}

LoadedCorpora load_corpora(const std::vector<Document>& real, std::size_t synthetic_bytes) {
  LoadedCorpora loaded;
  for (const Document& document : real)
    loaded.corpora.push_back({document.name, true, false, {document.text}});

  std::vector<fs::path> files = markdown_files_under("/usr/share/doc");
  for (auto& file : markdown_files_under(fs::path(TESSALINE_SOURCE_DIR) / "node_modules")) {
    files.push_back(std::move(file));
  }
  // Directory order is unspecified; sorting makes runs over the same files convert them in the
  // same order.
  std::sort(files.begin(), files.end());
  Corpus small{std::to_string(files.size()) + " small real files", true, false, {}};
  for (const auto& file : files) {
    if (auto text = read_file(file)) small.texts.push_back(std::move(*text));
  }
  if (small.texts.empty()) {
    loaded.error += "no .md files under /usr/share/doc or node_modules; ";
  } else {
    loaded.corpora.push_back(std::move(small));
  }

  const std::size_t n = synthetic_bytes;
  loaded.corpora.push_back({"prose paragraphs", false, false, {prose(n)}});
  loaded.corpora.push_back({"\"- a\" list items", false, false, {repeat_to("- a\n", n)}});
  loaded.corpora.push_back({"\"a\\n\\n\" paragraphs", false, false, {repeat_to("a\n\n", n)}});
  loaded.corpora.push_back({"block quotes 50 deep", false, false, {quotes_50_deep(n)}});
  loaded.corpora.push_back({"lists 50 deep", false, false, {lists_50_deep(n)}});
  loaded.corpora.push_back({"5,000-row tables (extended)", false, true, {tables_5000_rows(n)}});
  loaded.corpora.push_back({"emphasis-heavy", false, false, {emphasis_heavy(n)}});
  loaded.corpora.push_back({"link-heavy", false, false, {link_heavy(n)}});
  loaded.corpora.push_back({"definition-heavy", false, false, {definition_heavy(n)}});
  return loaded;
}

}  // namespace tessaline::bench
