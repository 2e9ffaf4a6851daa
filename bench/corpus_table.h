// The targets table: for each corpus, our speed in-process and end to end
// through processMarkdown against md4c in-process (md4c with its table,
// strikethrough and task-list flags for the extended corpora), the peak
// memory of each as a multiple of the input, and whether each target of
// the performance work is met.
#pragma once

#include <string>
#include <vector>

#include "corpora.h"

namespace tessaline::bench {

struct CorpusSettings {
  int runs = 9;  // timed runs per cell at least, the median counting
  // and, where runs are short, as many more as fill this many seconds each
  double min_seconds = 0.5;
  double timeout_seconds = 120;
  std::string addon;  // empty: the end-to-end and Node memory cells are missing
  // When set, md4c's MB/s on each real document is written there.
  std::string figures_file;
};

// The hidden mode "--peak-of CONVERTER FILE..." of the benchmark program:
// reads the files, converts each once with the named in-process converter
// (none for an empty name), and prints its peak resident KiB.
int peak_of_conversions(const std::string& converter, const std::vector<std::string>& files);

// Prints the table; returns the number of cells that could not be measured.
int print_corpus_table(const std::vector<Corpus>& corpora, const CorpusSettings& settings);

}  // namespace tessaline::bench
