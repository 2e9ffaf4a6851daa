/*
 * Loads the two real documents into memory, joining the API pages into a single text. Each source
 * that cannot be loaded adds a message to the error while the other is still tried, so one run
 * reports both. The benchmark's run() stops if that error is not empty.
 */
#include "documents.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace tessaline::bench {
namespace {

namespace fs = std::filesystem;

// Where the Node.js packages of Debian and of NodeSource put the Markdown
// sources of the API documentation.
constexpr const char* kNodeApiDocs = "/usr/share/doc/nodejs/api";

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return std::move(content).str();
}

std::optional<std::string> node_api_docs() {
  std::error_code ec;
  std::vector<fs::path> files;
  // With `ec` passed, a missing directory gives an empty range rather than an exception, and the
  // check below turns that into nullopt.
  for (const auto& entry : fs::directory_iterator(kNodeApiDocs, ec)) {
    if (entry.path().extension() == ".md") files.push_back(entry.path());
  }
  if (files.empty()) return std::nullopt;
  std::sort(files.begin(), files.end());
  std::string text;
  for (const auto& file : files) {
    auto content = read_file(file);
    // One unreadable page drops the whole document, since a partial one would change the size
    // being measured.
    if (!content) return std::nullopt;
    text += *content;
    // Files that end without a line feed would run into the next one.
    if (!text.empty() && text.back() != '\n') text += '\n';
  }
  return text;
}

}  // namespace

LoadedDocuments load_real_documents() {
  LoadedDocuments loaded;
  if (auto docs = node_api_docs()) {
    // print_corpus_table compares this name to choose the 3× memory target, so the two must change
    // together.
    loaded.documents.push_back({"node-api", std::move(*docs)});
  } else {
    loaded.error +=
        std::string("no Markdown files in ") + kNodeApiDocs + " (bench/setup.sh installs them); ";
  }
  const fs::path spec = fs::path(TESSALINE_SOURCE_DIR) / "node_modules/commonmark-spec/spec.txt";
  if (auto text = read_file(spec)) {
    loaded.documents.push_back({"spec.txt", std::move(*text)});
  } else {
    loaded.error += spec.string() + " is missing (npm install); ";
  }
  return loaded;
}

}  // namespace tessaline::bench
