// The bits of the flags word the JavaScript wrapper passes to
// tessaline_convert; converter.mjs writes the same values.
#pragma once

#include <cstdint>

namespace tessaline::wasm {

enum ConversionFlag : std::uint32_t {
  kExtensions = 1u << 0,
  kHeadingIds = 1u << 1,
  kFrontMatter = 1u << 2,
  kRawHtmlEscape = 1u << 3,
  kRawHtmlOmit = 1u << 4,
  kSafeUrls = 1u << 5,
  kCollectHeadings = 1u << 6,
  kHighlight = 1u << 7,
  kModuleText = 1u << 8,    // processMarkdown's result, default options only
  kHtmlOfSource = 1u << 9,  // the file conversion (htmlOfFile), default options only
  kCheckUtf8 = 1u << 10,    // bytes from the caller, not from a JavaScript string
};

// What tessaline_convert returns.
enum ConversionStatus : std::int32_t {
  kConverted = 0,
  kInvalidUtf8 = 1,
  kOutOfMemory = 2,
};

}  // namespace tessaline::wasm
