// The corpora of the targets table: the real documents, a corpus of many
// small real files, and synthetic families that stress one kind of block
// or inline each. Every corpus is a list of documents converted one after
// another; its speed is its total size over the total time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "documents.h"

namespace tessaline::bench {

struct Corpus {
  std::string name;
  bool real = false;      // real documents rather than a synthetic family
  bool extended = false;  // converted in the extended dialect, against md4c-gfm
  std::vector<std::string> texts;
  std::size_t bytes() const;
};

// The real documents as single-document corpora, then the small files (every
// .md file under /usr/share/doc and node_modules, sorted by path), then the
// synthetic families of `synthetic_bytes` each. Missing sources are named in
// `error`.
struct LoadedCorpora {
  std::vector<Corpus> corpora;
  std::string error;
};
LoadedCorpora load_corpora(const std::vector<Document>& real, std::size_t synthetic_bytes);

}  // namespace tessaline::bench
