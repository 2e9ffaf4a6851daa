// The benchmark: converts the same real documents with our core, md4c and
// cmark in this process and with the JavaScript peers and processMarkdown in
// Node.js, measures the renderer alone, the peak memory of a conversion in
// Node.js, the speed and memory of ours and md4c on each corpus of the
// targets, and the growth of conversion time on hostile inputs, and prints
// all of it as tables from this one run.
//
//   tessaline_bench [--quick] [--figures FILE]
//
// --figures FILE writes md4c's MB/s on the real documents to FILE, one
// "md4c<TAB>document<TAB>MB/s" line each, for the WebAssembly rows that
// follow in the same run (bench/wasm_peers.mjs).
//
// --quick takes one run per measurement instead of the best of several, and
// the hostile inputs and synthetic corpora at a sixteenth of their sizes:
// for checking that everything runs, not for numbers.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert.h"
#include "corpora.h"
#include "corpus_table.h"
#include "documents.h"
#include "hostile_export.h"
#include "html/html_renderer.h"
#include "node_side.h"
#include "pathological.h"
#include "peers.h"
#include "recorded_events.h"
#include "table.h"
#include "timing.h"

namespace tessaline::bench {
namespace {

struct Settings {
  int min_runs = 5;
  double min_total_seconds = 0.5;
  // The hostile inputs are large (up to 16 MiB), so fewer runs serve there.
  int hostile_min_runs = 2;
  std::size_t hostile_size_divisor = 1;
  // Runs of a Node process per peak memory figure, the least one counting.
  int peak_runs = 3;
  double timeout_seconds = 120;
  std::string figures_file;
  // The corpora of the targets table: timed runs per cell, and the size of
  // each synthetic family.
  int corpus_runs = 9;
  std::size_t synthetic_bytes = 8'000'000;
};

// What a measurement returns instead of seconds when its HTML is wrong.
constexpr double kNoOutput = -1;
constexpr double kWrongOutput = -2;

// A measurement in a child process: the best time of `convert` on `text`,
// or why there is none. The HTML's size is checked so that a converter that
// silently produced nothing is not reported as fast. The output string is
// cleared, not freed, between runs: otherwise the cost of faulting in fresh
// pages for large outputs, which the allocator hands out differently at
// different sizes, would blur both the speeds and the growth ratios.
Isolated time_conversion(int min_runs, double min_total_seconds, double timeout_seconds,
                         std::string_view text, void (*convert)(std::string_view, std::string&)) {
  return run_isolated(
      [&] {
        std::size_t produced = 0;
        std::string html;
        const double seconds = best_seconds(
            [&] {
              html.clear();
              convert(text, html);
              produced = html.size();
            },
            min_runs, min_total_seconds);
        return produced == 0 && !text.empty() ? kNoOutput : seconds;
      },
      timeout_seconds);
}

std::string mb_per_second(std::size_t bytes, double seconds) {
  return fixed(bytes / 1e6 / seconds, 1);
}

// One measured cell: seconds, or the reason the cell is empty.
struct Cell {
  double seconds = 0;
  std::string failure;
  bool ok() const { return failure.empty(); }
};

Cell cell_of(const Isolated& isolated) {
  if (!isolated.value) return {0, isolated.failure};
  if (*isolated.value == kWrongOutput) return {0, "wrong HTML"};
  if (*isolated.value < 0) return {0, "no output"};
  return {*isolated.value, {}};
}

std::filesystem::path write_documents(const std::vector<Document>& documents,
                                      std::vector<std::string>& files) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tessaline-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::filesystem::path dir = pattern;
  for (const auto& document : documents) {
    const auto file = dir / (document.name + ".md");
    std::ofstream(file, std::ios::binary) << document.text;
    files.push_back(file.string());
  }
  return dir;
}

void print_speed_table(const std::vector<Document>& documents,
                       const std::vector<std::pair<std::string, std::vector<Cell>>>& rows) {
  std::vector<std::string> headers = {"converter"};
  for (const auto& document : documents) {
    headers.push_back(document.name + " MB/s");
    headers.push_back("ours ×");
  }
  std::string title =
      "Speed (best of several runs; MB = 10^6 bytes; \"ours ×\" = time of the row / "
      "time of tessaline (plain))\n  documents:";
  for (const auto& document : documents)
    title += " " + document.name + " " + megabytes(document.text.size());
  Table table(title, headers);
  const std::vector<Cell>& ours = rows.front().second;
  for (const auto& [name, cells] : rows) {
    std::vector<std::string> line = {name};
    for (std::size_t d = 0; d < documents.size(); ++d) {
      const Cell& cell = cells[d];
      if (!cell.ok()) {
        line.push_back(cell.failure);
        line.push_back("");
        continue;
      }
      line.push_back(mb_per_second(documents[d].text.size(), cell.seconds));
      line.push_back(ours[d].ok() ? fixed(cell.seconds / ours[d].seconds, 2) : "");
    }
    table.add_row(line);
  }
  table.print();
}

// Prints the table; returns the number of families that could not be measured.
int print_pathological_table(const Settings& settings) {
  int failed = 0;
  std::string title =
      "Hostile inputs: time at two sizes (best of several runs); linear growth gives a time "
      "ratio close to the size ratio, quadratic growth about its square";
  if (settings.hostile_size_divisor > 1) {
    title += "\n  (quick run: sizes and depths are 1/" +
             std::to_string(settings.hostile_size_divisor) + " of those named)";
  }
  Table table(title, {"family", "dialect", "size n", "time n", "size 4n", "time 4n", "size ×",
                      "time ×", "verdict"});
  for (const PathologicalFamily& family : pathological_families()) {
    const auto convert =
        family.extended
            ? +[](std::string_view text,
                  std::string& html) { convert_markdown(text, MarkdownOptions::extended(), html); }
            : +[](std::string_view text, std::string& html) {
                convert_markdown(text, MarkdownOptions::plain(), html);
              };
    const std::size_t bytes = family.bytes / settings.hostile_size_divisor;
    const std::string small = family.make(bytes);
    const std::string large = family.make(4 * bytes);
    std::vector<std::string> line = {family.name, family.extended ? "extended" : "plain",
                                     megabytes(small.size())};
    auto measure = [&](const std::string& text) {
      return cell_of(
          time_conversion(settings.hostile_min_runs, 0, settings.timeout_seconds, text, convert));
    };
    const Cell at_n = measure(small);
    if (!at_n.ok()) {
      line.insert(line.end(), {at_n.failure, "", "", "", "", "FAILED"});
      table.add_row(line);
      ++failed;
      continue;
    }
    line.push_back(fixed(at_n.seconds * 1e3, 2) + " ms");
    line.push_back(megabytes(large.size()));
    const Cell at_4n = measure(large);
    if (!at_4n.ok()) {
      line.insert(line.end(), {at_4n.failure, "", "", "FAILED"});
      table.add_row(line);
      ++failed;
      continue;
    }
    const double size_ratio = static_cast<double>(large.size()) / small.size();
    const double time_ratio = at_4n.seconds / at_n.seconds;
    line.push_back(fixed(at_4n.seconds * 1e3, 2) + " ms");
    line.push_back(fixed(size_ratio, 2));
    line.push_back(fixed(time_ratio, 2));
    // Noise and the memory hierarchy move the ratio somewhat; a quadratic
    // algorithm moves it to about the square of the size ratio.
    line.push_back(time_ratio <= 2 * size_ratio ? "linear" : "NOT LINEAR");
    table.add_row(line);
  }
  table.print();
  return failed;
}

int run(const Settings& settings) {
  const LoadedDocuments loaded = load_real_documents();
  if (!loaded.error.empty()) {
    std::fprintf(stderr, "tessaline_bench: %s\n", loaded.error.c_str());
    return 1;
  }
  const std::vector<Document>& documents = loaded.documents;

  // In-process converters.
  std::vector<std::pair<std::string, std::vector<Cell>>> rows;
  for (const Converter& converter : in_process_converters()) {
    std::vector<Cell> cells;
    for (const auto& document : documents) {
      cells.push_back(
          cell_of(time_conversion(settings.min_runs, settings.min_total_seconds,
                                  settings.timeout_seconds, document.text, converter.convert)));
    }
    rows.emplace_back(converter.name, std::move(cells));
  }

  // The renderer alone, on events recorded once; its HTML must be that of
  // a conversion, or the recording lost something.
  {
    std::vector<Cell> cells;
    for (const auto& document : documents) {
      cells.push_back(cell_of(run_isolated(
          [&] {
            std::string converted;
            convert_markdown(document.text, MarkdownOptions::plain(), converted);
            const RecordedEvents events(document.text, MarkdownOptions::plain());
            std::size_t produced = 0;
            std::string html;
            const double seconds = best_seconds(
                [&] {
                  RecordedEvents::Replay replay(events);
                  html.clear();
                  html.reserve(document.text.size() + document.text.size() / 4 + 64);
                  render_html(replay, html);
                  produced = html.size();
                },
                settings.min_runs, settings.min_total_seconds);
            if (produced == 0) return kNoOutput;
            return html == converted ? seconds : kWrongOutput;
          },
          settings.timeout_seconds)));
    }
    rows.emplace_back("renderer only (plain, events replayed)", std::move(cells));
  }

  // Node.js: the JavaScript peers, processMarkdown end to end, memory.
  std::vector<std::string> files;
  const std::filesystem::path dir = write_documents(documents, files);
  const std::string addon = TESSALINE_ADDON_FILE;
  std::string node_error;
  std::optional<long> addon_load_kib;  // the part of it that loading takes
  if (addon.empty() || !std::filesystem::exists(addon)) {
    node_error = "the add-on was not built (" + addon + "); Node.js rows are missing";
  } else if (files.size() != documents.size()) {
    node_error = "could not write the documents to a temporary directory";
  } else {
    const NodeSpeed speed =
        run_node_speed(addon, files, settings.min_runs, settings.min_total_seconds);
    node_error = speed.error;
    std::map<std::string, std::vector<Cell>> by_converter;
    std::vector<std::string> order;
    for (const NodeTiming& timing : speed.timings) {
      auto& cells = by_converter[timing.converter];
      if (cells.empty()) {
        order.push_back(timing.converter);
        cells.assign(documents.size(), Cell{0, "not run"});
      }
      if (timing.document < documents.size()) cells[timing.document] = {timing.seconds, {}};
    }
    for (const auto& name : order) rows.emplace_back(name, by_converter[name]);

    // The least of several runs: the peak of a process varies a little.
    auto least_peak = [&](NodeWork work, const std::string& file) -> std::optional<long> {
      std::optional<long> least;
      for (int i = 0; i < settings.peak_runs; ++i) {
        const auto peak = node_peak_rss_kib(work, addon, file);
        if (!peak) return std::nullopt;
        least = least ? std::min(*least, *peak) : *peak;
      }
      return least;
    };
    const auto bare = least_peak(NodeWork::Nothing, "");
    const auto loaded = least_peak(NodeWork::LoadAddon, "");
    if (bare && loaded) addon_load_kib = *loaded - *bare;
  }
  if (!dir.empty()) std::filesystem::remove_all(dir);

  print_speed_table(documents, rows);
  if (!node_error.empty()) std::printf("note: %s\n", node_error.c_str());

  // Of the peak memory in Node.js, loading the add-on alone.
  if (addon_load_kib) {
    std::printf("(of the peak memory in Node.js, loading the add-on alone takes %.1f MiB)\n",
                *addon_load_kib / 1024.0);
  }

  // The fixed cost of a conversion: an empty document, best of many runs.
  {
    std::string line =
        "fixed cost of one in-process conversion of an empty document (best of many):";
    for (const char* name : {"tessaline (plain)", "md4c (CommonMark)"}) {
      for (const Converter& converter : in_process_converters()) {
        if (std::string_view(converter.name) != name) continue;
        const Cell cell = cell_of(time_conversion(settings.min_runs, settings.min_total_seconds,
                                                  settings.timeout_seconds, "", converter.convert));
        line += std::string(" ") + name + " " +
                (cell.ok() ? fixed(cell.seconds * 1e6, 3) + " µs" : cell.failure) + ";";
      }
    }
    line.back() = '\n';
    std::fputs(line.c_str(), stdout);
  }

  // The targets, corpus by corpus.
  const LoadedCorpora corpora = load_corpora(documents, settings.synthetic_bytes);
  if (!corpora.error.empty()) std::printf("note: %s\n", corpora.error.c_str());
  CorpusSettings corpus_settings;
  corpus_settings.runs = settings.corpus_runs;
  corpus_settings.min_seconds = settings.min_total_seconds;
  corpus_settings.timeout_seconds = settings.timeout_seconds;
  corpus_settings.figures_file = settings.figures_file;
  if (node_error.empty()) corpus_settings.addon = addon;
  int corpus_failures = print_corpus_table(corpora.corpora, corpus_settings);

  int failed = print_pathological_table(settings) + corpus_failures;
  for (const auto& [name, cells] : rows) {
    failed += static_cast<int>(
        std::count_if(cells.begin(), cells.end(), [](const Cell& cell) { return !cell.ok(); }));
  }
  if (!node_error.empty()) ++failed;
  if (failed > 0) {
    std::fprintf(stderr, "tessaline_bench: %d measurements failed (see the tables)\n", failed);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tessaline::bench

int main(int argc, char** argv) {
  if (argc >= 3 && std::string_view(argv[1]) == "--peak-of") {
    return tessaline::bench::peak_of_conversions(argv[2],
                                                 std::vector<std::string>(argv + 3, argv + argc));
  }
  if (argc == 4 && std::string_view(argv[1]) == "--hostile-text") {
    return tessaline::bench::write_hostile_text(argv[2], argv[3]);
  }
  if (argc >= 2 && std::string_view(argv[1]) == "--list-hostile") {
    const bool quick = argc == 3 && std::string_view(argv[2]) == "--quick";
    return tessaline::bench::list_hostile_families(quick ? 16 : 1);
  }
  tessaline::bench::Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--quick") {
      settings.min_runs = 1;
      settings.min_total_seconds = 0;
      settings.hostile_min_runs = 1;
      settings.hostile_size_divisor = 16;
      settings.peak_runs = 1;
      settings.corpus_runs = 1;
      settings.synthetic_bytes /= 16;
    } else if (arg == "--figures" && i + 1 < argc) {
      settings.figures_file = argv[++i];
    } else {
      std::fprintf(stderr, "usage: tessaline_bench [--quick] [--figures FILE]\n");
      return 2;
    }
  }
  return tessaline::bench::run(settings);
}
