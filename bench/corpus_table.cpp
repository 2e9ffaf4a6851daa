#include "corpus_table.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "node_side.h"
#include "peers.h"
#include "table.h"
#include "timing.h"

namespace tessaline::bench {
namespace {

using Convert = void (*)(std::string_view, std::string&);

Convert converter_named(std::string_view name) {
  for (const Converter& converter : in_process_converters()) {
    if (converter.name == name) return converter.convert;
  }
  std::abort();  // the names below are those of peers.cpp
}

// Median seconds of converting every text of `corpus` in turn with each of
// `first` and `second`, in one child, the two taking turns text by text so
// that a machine that slows down or speeds up meanwhile moves both alike.
std::optional<std::pair<double, double>> in_process_seconds(const Corpus& corpus, Convert first,
                                                            Convert second,
                                                            const CorpusSettings& settings) {
  const IsolatedValues isolated = run_isolated_values(
      [&] {
        using Clock = std::chrono::steady_clock;
        std::string html;
        std::vector<double> times[2];
        bool produced = true;
        // At least `runs` timed runs each and, for a small corpus, enough
        // of them to fill min_seconds: a handful of runs of a millisecond
        // would time a cold start rather than the conversion.
        double timed_seconds = 0;
        for (int run = 0;
             run <= settings.runs || (timed_seconds < settings.min_seconds && run < 100000);
             ++run) {
          // The two take turns text by text, the one to go first changing
          // from text to text and from run to run: over a corpus of many
          // files a drift of the machine's speed then moves both alike.
          double seconds[2] = {0, 0};
          std::size_t bytes[2] = {0, 0};
          for (std::size_t t = 0; t < corpus.texts.size(); ++t) {
            for (int turn = 0; turn < 2; ++turn) {
              const int which = (turn + run + static_cast<int>(t)) % 2;
              const Convert convert = which == 0 ? first : second;
              const auto start = Clock::now();
              html.clear();
              convert(corpus.texts[t], html);
              seconds[which] += std::chrono::duration<double>(Clock::now() - start).count();
              bytes[which] += html.size();
            }
          }
          produced = produced && bytes[0] > 0 && bytes[1] > 0;
          // The first run warms up and is not counted.
          if (run > 0) {
            for (int which = 0; which < 2; ++which) {
              times[which].push_back(seconds[which]);
              timed_seconds += seconds[which];
            }
          }
        }
        if (!produced) return std::vector<double>{-1, -1};
        std::vector<double> medians;
        for (auto& list : times) {
          std::sort(list.begin(), list.end());
          medians.push_back(list[list.size() / 2]);
        }
        return medians;
      },
      2, settings.timeout_seconds);
  if (!isolated.values || (*isolated.values)[0] < 0) return std::nullopt;
  return std::pair{(*isolated.values)[0], (*isolated.values)[1]};
}

// The median of three peaks measured by `peak`: one process's peak moves by
// a few hundred KiB from run to run (where the kernel maps a page or two of
// code or stack), which on a small difference of two peaks is a verdict.
template <typename Peak>
std::optional<long> median_peak_kib(Peak peak) {
  std::vector<long> peaks;
  for (int run = 0; run < 3; ++run) {
    const std::optional<long> kib = peak();
    if (!kib) return std::nullopt;
    peaks.push_back(*kib);
  }
  std::sort(peaks.begin(), peaks.end());
  return peaks[1];
}

// Peak resident KiB of a fresh process of this program that reads `files`
// and converts each with `converter` (or with nothing, for the baseline);
// see peak_of_conversions.
std::optional<long> fresh_process_peak_kib(const std::string& converter,
                                           const std::vector<std::string>& files) {
  std::string command = std::filesystem::read_symlink("/proc/self/exe").string();
  command = "'" + command + "' --peak-of '" + converter + "'";
  for (const auto& file : files) command += " '" + file + "'";
  std::fflush(stdout);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  long kib = -1;
  const bool read = std::fscanf(pipe, "%ld", &kib) == 1;
  if (pclose(pipe) != 0 || !read || kib < 0) return std::nullopt;
  return kib;
}

// KiB that reading and converting `files` adds to the peak of a process
// that reads as many empty files: the input as read counts, as it does in
// the Node.js figure, where processMarkdown reads the file itself, while the
// code of reading does not.
std::optional<double> conversion_peak_kib(const std::string& converter,
                                          const std::vector<std::string>& files,
                                          const std::filesystem::path& dir) {
  std::vector<std::string> empty_files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto file = dir / ("empty" + std::to_string(i) + ".md");
    std::ofstream{file, std::ios::binary};
    empty_files.push_back(file.string());
  }
  const auto bare = median_peak_kib([&] { return fresh_process_peak_kib("", empty_files); });
  const auto peak = median_peak_kib([&] { return fresh_process_peak_kib(converter, files); });
  if (!bare || !peak) return std::nullopt;
  return static_cast<double>(*peak - *bare);
}

std::vector<std::string> write_texts(const Corpus& corpus, const std::filesystem::path& dir) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < corpus.texts.size(); ++i) {
    const auto file = dir / ("doc" + std::to_string(i) + ".md");
    std::ofstream(file, std::ios::binary) << corpus.texts[i];
    files.push_back(file.string());
  }
  return files;
}

std::string speed(std::size_t bytes, std::optional<double> seconds) {
  return seconds ? fixed(bytes / 1e6 / *seconds, 1) : "failed";
}

std::string ratio(std::optional<double> ours, std::optional<double> peer) {
  return ours && peer ? fixed(*peer / *ours, 2) : "";
}

std::string multiple(std::optional<double> kib, std::size_t bytes) {
  return kib ? fixed(*kib * 1024 / bytes, 2) : "";
}

// "met" or "MISSED" with the figure and what it must reach.
std::string verdict(bool met, const std::string& what) {
  return std::string(met ? "met" : "MISSED") + " (" + what + ")";
}

}  // namespace

int print_corpus_table(const std::vector<Corpus>& corpora, const CorpusSettings& settings) {
  int failed = 0;
  Table table(
      "Targets by corpus (medians of " + std::to_string(settings.runs) +
          " runs, ours and md4c taking turns in one process; MB/s with MB = 10^6 bytes; × = md4c's "
          "time / ours, against md4c with\n"
          "  its table, strikethrough and task-list flags for the extended corpus; memory = peak "
          "above a process that\n  reads empty files (in-process) or above a bare Node.js "
          "(processMarkdown), / input; each holds the input as read)",
      {"corpus", "size", "ours MB/s", "×", "processMarkdown MB/s", "×", "md4c MB/s", "memory ours",
       "ours in Node", "md4c", "targets"});
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tessaline-corpora-XXXXXX").string();
  const bool have_dir = mkdtemp(pattern.data()) != nullptr;
  const std::filesystem::path dir = pattern;
  std::ofstream figures;
  if (!settings.figures_file.empty()) figures.open(settings.figures_file, std::ios::trunc);

  for (std::size_t c = 0; c < corpora.size(); ++c) {
    const Corpus& corpus = corpora[c];
    const std::size_t bytes = corpus.bytes();
    const char* ours_name = corpus.extended ? "tessaline (extended)" : "tessaline (plain)";
    const char* md4c_name = corpus.extended ? "md4c (tables, strike, tasks)" : "md4c (CommonMark)";
    const Convert ours = converter_named(ours_name);
    const Convert md4c = converter_named(md4c_name);
    const auto pair = in_process_seconds(corpus, ours, md4c, settings);
    const std::optional<double> ours_seconds = pair ? std::optional(pair->first) : std::nullopt;
    const std::optional<double> md4c_seconds = pair ? std::optional(pair->second) : std::nullopt;
    std::optional<double> ours_kib, md4c_kib, end_to_end, node_kib;
    if (have_dir) {
      const auto corpus_dir = dir / std::to_string(c);
      std::filesystem::create_directory(corpus_dir);
      const auto files = write_texts(corpus, corpus_dir);
      ours_kib = conversion_peak_kib(ours_name, files, corpus_dir);
      md4c_kib = conversion_peak_kib(md4c_name, files, corpus_dir);
      if (!settings.addon.empty()) {
        end_to_end = node_set_seconds(settings.addon, files, corpus.extended, settings.runs,
                                      settings.min_seconds);
        const auto bare =
            median_peak_kib([] { return node_peak_rss_kib(NodeWork::Nothing, "", ""); });
        const auto peak = median_peak_kib(
            [&] { return node_set_peak_rss_kib(settings.addon, files, corpus.extended); });
        if (bare && peak) node_kib = static_cast<double>(*peak - *bare);
      }
      std::filesystem::remove_all(corpus_dir);
    }
    if (figures.is_open() && corpus.real && corpus.texts.size() == 1 && md4c_seconds) {
      figures << "md4c\t" << corpus.name << '\t' << bytes / 1e6 / *md4c_seconds << '\n';
    }
    failed += !ours_seconds + !md4c_seconds + !ours_kib + !md4c_kib + !end_to_end + !node_kib;

    // The targets: real documents 2× md4c in-process and 1× end to end;
    // synthetic families 1× in-process; memory in Node at most 3× on the
    // Node.js docs and at most md4c's multiple on the synthetic families.
    const bool real = corpus.real;
    std::vector<std::string> targets;
    if (ours_seconds && md4c_seconds) {
      const double in_process = *md4c_seconds / *ours_seconds;
      const double needed = real ? 2.0 : 1.0;
      targets.push_back(verdict(in_process >= needed, "in-process ≥ " + fixed(needed, 0) + "×"));
    }
    if (real && end_to_end && md4c_seconds) {
      targets.push_back(verdict(*md4c_seconds / *end_to_end >= 1.0, "end to end ≥ 1×"));
    }
    if (node_kib && md4c_kib && corpus.texts.size() == 1) {
      const double ours_multiple = *node_kib * 1024 / bytes;
      const double md4c_multiple = *md4c_kib * 1024 / bytes;
      if (corpus.name == "node-api") {
        targets.push_back(verdict(ours_multiple <= 3.0, "memory ≤ 3×"));
      } else if (!real) {
        targets.push_back(verdict(ours_multiple <= md4c_multiple, "memory ≤ md4c"));
      }
    }
    std::string target_text;
    for (const auto& target : targets) target_text += (target_text.empty() ? "" : ", ") + target;

    // Memory is a peak of one process: for a corpus of many files it is
    // that of the largest, so no multiple of the whole is given.
    const bool one_text = corpus.texts.size() == 1;
    table.add_row({corpus.name, megabytes(bytes), speed(bytes, ours_seconds),
                   ratio(ours_seconds, md4c_seconds), speed(bytes, end_to_end),
                   ratio(end_to_end, md4c_seconds), speed(bytes, md4c_seconds),
                   one_text ? multiple(ours_kib, bytes) : "",
                   one_text ? multiple(node_kib, bytes) : "",
                   one_text ? multiple(md4c_kib, bytes) : "", target_text});
  }
  if (have_dir) std::filesystem::remove_all(dir);
  table.print();
  return failed;
}

}  // namespace tessaline::bench

namespace tessaline::bench {

int peak_of_conversions(const std::string& converter, const std::vector<std::string>& files) {
  std::vector<std::string> texts;
  // Read into strings of their exact size: a string that grows as it reads
  // would leave a peak of up to twice the input in the baseline.
  for (const auto& file : files) {
    std::error_code ec;
    std::string text(std::filesystem::file_size(file, ec), '\0');
    std::ifstream in(file, std::ios::binary);
    if (ec || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) return 1;
    texts.push_back(std::move(text));
  }
  if (!converter.empty()) {
    const Convert convert = converter_named(converter);
    for (const std::string& text : texts) {
      std::string html;
      convert(text, html);
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}

}  // namespace tessaline::bench
