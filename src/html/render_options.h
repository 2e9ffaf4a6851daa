// What the renderer may do differently from plain CommonMark output: how raw
// HTML is written, whether dangerous URLs and event-handler attributes are
// dropped, who writes the inside of code blocks, and who is told of each
// heading (and may give it an identifier).
#pragma once

#include <cstdint>
#include <optional>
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

// Told of each heading as the renderer closes it. The renderer gathers the
// heading's plain text on the way (its texts, code spans and inline HTML as
// written in the source, a space for each line break: an image's alt text
// is made the same way), so that no one else has to look at its events.
class HeadingObserver {
 public:
  // `level` is the heading's, 1 to 6; `written_id` the identifier of its
  // attribute block. For a heading without one, the identifier to write on
  // its opening tag, or an empty view for none; the view stays valid until
  // the next call.
  virtual std::string_view heading_closed(std::uint8_t level, std::string_view text,
                                          std::optional<std::string_view> written_id) = 0;

 protected:
  ~HeadingObserver() = default;
};

struct RenderOptions {
  RawHtmlMode raw_html = RawHtmlMode::Keep;
  // Empty destinations for script, file and data URLs, and no heading
  // attribute whose name begins with "on".
  bool safe_urls = false;
  CodeHighlighter* highlighter = nullptr;
  HeadingObserver* headings = nullptr;
};

}  // namespace tessaline
