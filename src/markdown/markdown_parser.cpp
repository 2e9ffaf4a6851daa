#include "markdown/markdown_parser.h"

#include <utility>

#include "markdown/parsed_document.h"

namespace tessaline {

namespace {

// Past this size of source, or once blocks were nested this deep, a
// document's storage is let go when its parser ends: a small conversion is
// where allocating costs in proportion, and the storage a large one grew
// is not kept for the thread's lifetime. What is kept stays under about
// 300 KB a thread (16 KiB of nested emphasis keep the most, some eighteen
// bytes a byte of source; the Node.js docs, two).
constexpr std::size_t kKeptSourceSize = 16 * 1024;
constexpr std::size_t kKeptNesting = 256;

#if defined(__wasm__)
// A WebAssembly module's memory never shrinks, and a document kept between
// calls stays where it was made: a larger call then puts its storage above
// it, and the heap ends up larger than that call alone leaves it. The
// module keeps none.
constexpr bool kKeepDocuments = false;
#else
constexpr bool kKeepDocuments = true;
#endif

// The document a thread keeps between conversions, with the storage the
// last one grew, so that a run of small conversions allocates nothing. A
// parser takes it out of the slot for its lifetime: one made while another
// is alive on the thread (a highlighter that calls back into JavaScript may
// convert) makes its own, and of the two the slot keeps the one given back
// first. A parser of a source too large to be kept makes its own as well,
// leaving the small one to the next small source.
class SpareDocument {
 public:
  SpareDocument() = default;
  SpareDocument(const SpareDocument&) = delete;
  SpareDocument& operator=(const SpareDocument&) = delete;
  ~SpareDocument() { delete std::exchange(document_, nullptr); }

  markdown::ParsedDocument* take(std::string_view source) {
    return source.size() <= kKeptSourceSize ? std::exchange(document_, nullptr) : nullptr;
  }
  void give(markdown::ParsedDocument* document) {
    if (kKeepDocuments && document_ == nullptr && document->source_size() <= kKeptSourceSize &&
        document->nesting_room() <= kKeptNesting) {
      document_ = document;
    } else {
      delete document;
    }
  }

 private:
  markdown::ParsedDocument* document_ = nullptr;
};

thread_local SpareDocument spare;

}  // namespace

MarkdownParser::MarkdownParser(std::string_view source, MarkdownOptions options)
    : document_(spare.take(source)) {
  if (!document_) document_.reset(new markdown::ParsedDocument);
  try {
    document_->start(source, options);
  } catch (...) {
    // Not fit for another start: see ParsedDocument::start.
    delete document_.release();
    throw;
  }
}

MarkdownParser::~MarkdownParser() = default;

void MarkdownParser::GiveBack::operator()(markdown::ParsedDocument* document) const noexcept {
  spare.give(document);
}

bool MarkdownParser::next(RenderEvent& event) { return document_->next(event); }

std::span<const RenderEvent> MarkdownParser::next_batch() { return document_->next_batch(); }

}  // namespace tessaline
