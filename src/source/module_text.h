// Wrapping HTML into the text of an ECMAScript module whose default export
// is that HTML: export default `…`;
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline::source {

// Appends `html` to `out` escaped for a template literal: a backslash
// becomes two, a backtick and the dollar sign of "${" get a backslash
// before them, and a carriage return is written as "\r", since a template
// literal would read a raw one (or CR LF) as a line feed. Nothing else
// changes.
void escape_template_literal(std::string_view html, std::string& out);

// The module text for `html`, escaped and wrapped in one pass over it.
std::string build_module_text(std::string_view html);

// The texts that come before and after the HTML in a module text.
inline constexpr std::string_view kModuleTextStart = "export default `";
inline constexpr std::string_view kModuleTextEnd = "`;";

// Turns `text`, which holds kModuleTextStart followed by HTML, into the
// module text of that HTML without a second buffer: the added escapes are
// counted, the string grows once, and the HTML is moved towards its end
// from the back, each escape put in place on the way.
void finish_module_text_in_place(std::string& text);

// What the module text of an HTML text adds to it, and how it can be
// handed to the host.
struct ModuleTextShape {
  std::size_t escapes = 0;  // the backslashes escaping adds
  bool ascii = false;       // whether the HTML is pure ASCII
  std::size_t units = 0;    // of the whole module text in UTF-16, when the HTML is valid UTF-8
  // Whether the UTF-16 form can be written over the module text from its
  // end (module_text_to_utf16_in_place): nowhere does it fall behind the
  // bytes still to be read.
  bool fits_in_place = false;
};
ModuleTextShape measure_module_text(std::string_view html);

// finish_module_text_in_place with the escapes already counted: `added` is
// measure_module_text(...).escapes of the HTML in `text`. Allocates nothing
// when the capacity of `text` holds the whole module text.
void finish_module_text_in_place(std::string& text, std::size_t added);

// The same on the `html_end` bytes at `data`, which have room for the whole
// module text after them.
void finish_module_text_in_place(char* data, std::size_t html_end, std::size_t added);

// The largest JavaScript string the host is asked to create, plus one.
inline constexpr std::size_t kResultLengthLimit = 2147483647;

// Nothing when a result of `length` bytes is below `limit`; otherwise the
// failure text naming the overflow and the length.
std::optional<std::string> check_result_length(std::size_t length, std::size_t limit);

// The failure text for a result string of `length` bytes that the host
// could not create.
std::string result_overflow_text(std::size_t length);

}  // namespace tessaline::source
