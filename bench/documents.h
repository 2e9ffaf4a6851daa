// The real documents the benchmark converts: the Node.js API documentation
// in Markdown (every file concatenated) and CommonMark's spec.txt.
#pragma once

#include <string>
#include <vector>

namespace tessaline::bench {

struct Document {
  std::string name;
  std::string text;
};

// Both documents, or a message naming what is missing.
struct LoadedDocuments {
  std::vector<Document> documents;
  std::string error;
};

LoadedDocuments load_real_documents();

}  // namespace tessaline::bench
