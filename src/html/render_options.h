// What the renderer may do differently from plain CommonMark output: how raw
// HTML is written, whether dangerous URLs and event-handler attributes are
// dropped, and who writes the inside of code blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaline {

enum class RawHtmlMode : std::uint8_t {
  Keep,    // written as it stands
  Escape,  // written as text
  Omit,    // each piece replaced by a comment saying so
};

// Writes the inside of a code block in place of its escaped text. The
// add-on's implementation calls a JavaScript function, and may throw to end
// the conversion (the renderer holds nothing that needs undoing).
class CodeHighlighter {
 public:
  // Appends the HTML for `code` to `out` and returns true, or returns false
  // to keep the default (the escaped text). `language` is the first word of
  // a fenced block's info string, empty when there is none.
  virtual bool highlight(std::string_view code, std::string_view language, std::string& out) = 0;

 protected:
  ~CodeHighlighter() = default;
};

struct RenderOptions {
  RawHtmlMode raw_html = RawHtmlMode::Keep;
  // Empty destinations for script, file and data URLs, and no heading
  // attribute whose name begins with "on".
  bool safe_urls = false;
  CodeHighlighter* highlighter = nullptr;
};

}  // namespace tessaline
