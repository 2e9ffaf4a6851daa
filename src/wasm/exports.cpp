// The module's C interface. One conversion at a time: the wrapper asks for
// a source buffer, writes the UTF-8 bytes into it (or a string's UTF-16
// code units, see tessaline_convert_utf16), converts, reads the result
// through the words of tessaline_result, and releases it. Between
// calls the module holds nothing but the freed heap, which the next call
// reuses.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/render_document.h"
#include "hashing/seeded_hash.h"
#include "source/source_conversion.h"
#include "source/source_file.h"
#include "source/utf8.h"
#include "wasm/conversion_flags.h"
#include "wasm/headings_encoding.h"
#include "wasm/host_highlighter.h"
#include "wasm/utf16_transcoding.h"

namespace tessaline::wasm {
namespace {

// Addresses and sizes in the order the wrapper reads them. A front matter
// size of kAbsent means there was no front matter block.
struct ResultWords {
  std::uint32_t html;
  std::uint32_t html_size;
  std::uint32_t front_matter;
  std::uint32_t front_matter_size;
  std::uint32_t headings;
  std::uint32_t headings_size;
};
constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

struct State {
  source::SourceText source;
  RenderedDocument document;
  std::string file_text;  // the HTML or module text of a file conversion
  std::string headings;
  ResultWords words{};
  // The UTF-16 form of a result, from tessaline_utf16; malloc'd, so that
  // running out of memory is an answer rather than a trap.
  char16_t* utf16 = nullptr;
};

State& state() {
  static State instance;
  return instance;
}

std::uint32_t address(const char* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

DocumentOptions document_options(std::uint32_t flags) {
  DocumentOptions options;
  options.dialect = MarkdownOptions::for_extensions((flags & kExtensions) != 0);
  options.heading_ids = (flags & kHeadingIds) != 0;
  options.front_matter = (flags & kFrontMatter) != 0;
  options.collect_headings = (flags & kCollectHeadings) != 0;
  options.render.safe_urls = (flags & kSafeUrls) != 0;
  options.render.raw_html = (flags & kRawHtmlOmit)     ? RawHtmlMode::Omit
                            : (flags & kRawHtmlEscape) ? RawHtmlMode::Escape
                                                       : RawHtmlMode::Keep;
  return options;
}

void free_utf16(State& s) {
  std::free(s.utf16);
  s.utf16 = nullptr;
}

// Converts the text in s.source as `flags` ask; a ConversionStatus.
std::int32_t convert_text(State& s, std::uint32_t flags) {
  if ((flags & kCheckUtf8) != 0 && !source::is_valid_utf8(s.source.view())) {
    s.source = source::SourceText();
    return kInvalidUtf8;
  }
  s.document = RenderedDocument();
  s.file_text = std::string();
  s.headings = std::string();
  s.words = ResultWords{};
  s.words.front_matter_size = kAbsent;

  if ((flags & (kModuleText | kHtmlOfSource)) != 0) {
    // The file conversion, as the add-on's processMarkdown and htmlOfFile.
    std::optional<std::string> text = source::convert_source(
        std::move(s.source), (flags & kExtensions) != 0,
        (flags & kModuleText) != 0 ? source::ResultForm::ModuleText : source::ResultForm::Html);
    s.source = source::SourceText();
    if (!text) return kOutOfMemory;
    s.file_text = std::move(*text);
    s.words.html = address(s.file_text.data());
    s.words.html_size = static_cast<std::uint32_t>(s.file_text.size());
    return kConverted;
  }
  DocumentOptions options = document_options(flags);
  HostHighlighter highlighter;
  if ((flags & kHighlight) != 0) options.render.highlighter = &highlighter;
  render_document(s.source.view(), options, s.document);
  s.source = source::SourceText();
  if (s.document.front_matter) {
    s.words.front_matter = address(s.document.front_matter->data());
    s.words.front_matter_size = static_cast<std::uint32_t>(s.document.front_matter->size());
  }
  if (options.collect_headings) {
    s.headings = encode_headings(s.document.headings);
    s.words.headings = address(s.headings.data());
    s.words.headings_size = static_cast<std::uint32_t>(s.headings.size());
  }
  s.words.html = address(s.document.html.view().data());
  s.words.html_size = static_cast<std::uint32_t>(s.document.html.size());
  return kConverted;
}

}  // namespace
}  // namespace tessaline::wasm

using namespace tessaline;
using namespace tessaline::wasm;

extern "C" {

// A buffer for a source of up to `capacity` bytes, replacing the one
// before; 0 when the memory cannot be had.
__attribute__((export_name("tessaline_source"))) char* tessaline_source(std::uint32_t capacity) {
  State& s = state();
  s.source = source::SourceText();
  if (!s.source.set_capacity(capacity)) return nullptr;
  // An empty text has no buffer; any address that is not 0 will do.
  return capacity == 0 ? reinterpret_cast<char*>(&s.words) : s.source.data();
}

// Converts the `size` bytes written into the buffer; a ConversionStatus.
__attribute__((export_name("tessaline_convert"))) std::int32_t tessaline_convert(
    std::uint32_t size, std::uint32_t flags) {
  State& s = state();
  s.source.grow_size(size);
  return convert_text(s, flags);
}

// Converts the `units` UTF-16 code units of a string, written `units` bytes
// into a buffer of at least 3 * `units` bytes: they become UTF-8 in place,
// then as tessaline_convert.
__attribute__((export_name("tessaline_convert_utf16"))) std::int32_t tessaline_convert_utf16(
    std::uint32_t units, std::uint32_t flags) {
  State& s = state();
  if (units > 0) {
    auto* bytes = reinterpret_cast<unsigned char*>(s.source.data());
    s.source.grow_size(utf16_to_utf8(bytes + units, units, bytes));
  }
  return convert_text(s, flags & ~kCheckUtf8);
}

// The address of the last result's words (ResultWords).
__attribute__((export_name("tessaline_result"))) const ResultWords* tessaline_result() {
  return &state().words;
}

// The UTF-16 form of the `size` bytes at `text`, part of the last result:
// the number of code units, written at tessaline_utf16_units(). When all the
// bytes are ASCII that number is `size` and nothing is written (the bytes
// read as Latin-1 are the text). -1 when the bytes are not UTF-8 or the
// memory cannot be had: the host then decodes the UTF-8 itself.
__attribute__((export_name("tessaline_utf16"))) std::int32_t tessaline_utf16(
    const unsigned char* text, std::uint32_t size) {
  State& s = state();
  free_utf16(s);
  if (size > 0x7FFFFFFF) return -1;
  const std::size_t ascii = ascii_prefix(text, size);
  if (ascii == size) return static_cast<std::int32_t>(size);
  s.utf16 = static_cast<char16_t*>(std::malloc(std::size_t{size} * sizeof(char16_t)));
  if (s.utf16 == nullptr) return -1;
  std::optional<std::size_t> units = utf8_to_utf16(text, size, s.utf16);
  if (!units) {
    free_utf16(s);
    return -1;
  }
  return static_cast<std::int32_t>(*units);
}

// Where tessaline_utf16 wrote its code units.
__attribute__((export_name("tessaline_utf16_units"))) const char16_t* tessaline_utf16_units() {
  return state().utf16;
}

// The seed of the hashes of texts from the input, from the host's random source (the
// module has none of its own); called once, before the first conversion.
__attribute__((export_name("tessaline_seed"))) void tessaline_seed(std::uint32_t low,
                                                                   std::uint32_t high) {
  set_hash_seed((std::uint64_t{high} << 32) | low);
}

// Frees the last result.
__attribute__((export_name("tessaline_release"))) void tessaline_release() {
  State& s = state();
  free_utf16(s);
  s.document = RenderedDocument();
  s.file_text = std::string();
  s.headings = std::string();
  s.words = ResultWords{};
}
}
