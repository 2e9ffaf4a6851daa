/*
 * Converts one input under the plain and then the extended dialect and ends the process at the
 * first property that does not hold. Each dialect builds the HTML twice, once with an EventChecker
 * feeding the renderer and once through convert_markdown, and the two must be equal. That HTML
 * then goes through the module text and back, and an input with NUL bytes is converted once more
 * with them replaced.
 */
#include "fuzz/document_checks.h"

#include <chrono>
#include <string>

#include "core/convert.h"
#include "fuzz/event_checks.h"
#include "html/html_renderer.h"
#include "markdown/common/replacement_character.h"
#include "source/module_text.h"
#include "source/utf8.h"

namespace tessaline::fuzz {
namespace {

constexpr std::string_view kModuleStart = "export default `";
constexpr std::string_view kModuleEnd = "`;";

// Undoes the template-literal escaping and checks on the way that nothing in
// the literal could end it or start a substitution.
std::string unescape_template_literal(std::string_view literal) {
  std::string text;
  text.reserve(literal.size());
  for (std::size_t i = 0; i < literal.size(); ++i) {
    char c = literal[i];
    // Only unescaped characters get here, because the backslash branch below consumes the
    // character after it: in \` the loop sees the backslash and steps over the backtick.
    if (c == '`') fail("an unescaped backtick at %zu of the module text", i);
    if (c == '$' && i + 1 < literal.size() && literal[i + 1] == '{') {
      fail("an unescaped ${ at %zu of the module text", i);
    }
    // A raw carriage return would be read as a line feed by the host.
    if (c == '\r') fail("a raw carriage return at %zu of the module text", i);
    if (c == '\\') {
      if (i + 1 == literal.size()) fail("the module text ends in a lone backslash");
      char escaped = literal[++i];
      if (escaped != '\\' && escaped != '`' && escaped != '$' && escaped != 'r') {
        fail("an escape sequence \\%c in the module text", escaped);
      }
      // Only \r stands for another character; the other three escapes yield the character itself.
      c = escaped == 'r' ? '\r' : escaped;
    }
    text += c;
  }
  return text;
}

void check_module_text(std::string_view html) {
  const std::string module = source::build_module_text(html);
  std::string_view view = module;
  // The size test is needed because one backtick can serve both patterns: "export default `;" has
  // 17 characters and passes the first two tests, but the start and end together take 18, so
  // remove_suffix would cut more than is left.
  if (!view.starts_with(kModuleStart) || !view.ends_with(kModuleEnd) ||
      view.size() < kModuleStart.size() + kModuleEnd.size()) {
    fail("the module text is not of the form export default `...`;");
  }
  view.remove_prefix(kModuleStart.size());
  view.remove_suffix(kModuleEnd.size());
  if (unescape_template_literal(view) != html) {
    fail("the module text does not unescape to the HTML");
  }
}

void check_dialect(std::string_view input, MarkdownOptions options, bool input_is_utf8) {
  const char* dialect = options.empty() ? "plain" : "extended";
  const auto started = std::chrono::steady_clock::now();

  std::string checked_html;
  {
    // The checker takes the place of the parser as the renderer's event source, so each event is
    // checked just before it is rendered.
    EventChecker checker(input, options);
    render_html(checker, checked_html);
  }
  std::string html;
  convert_markdown(input, options, html);

  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  // One allowance covers both conversions above: 10,000 bytes give 0.5 + 0.1 = 0.6 s. The module
  // text and NUL checks below are not timed.
  const double allowance = kFixedAllowanceSeconds + kAllowancePerByteSeconds * input.size();
  if (elapsed.count() > allowance) {
    fail("%s: two conversions of %zu bytes took %.3f s, more than %.3f s", dialect, input.size(),
         elapsed.count(), allowance);
  }

  if (html != checked_html) {
    fail("%s: the conversion differs from the rendering of the same events", dialect);
  }
  // Input that is not UTF-8 carries no such demand on its HTML.
  if (input_is_utf8 && !source::is_valid_utf8(html)) {
    fail("%s: the HTML of a UTF-8 document is not UTF-8", dialect);
  }
  check_module_text(html);

  // A NUL reads as U+FFFD: the HTML is that of the source with each one
  // replaced, and holds none itself.
  if (input.find('\0') != std::string_view::npos) {
    std::string replaced;
    markdown::append_replacing_nul(replaced, input);
    std::string expected;
    convert_markdown(replaced, options, expected);
    if (html != expected) fail("%s: a NUL converts unlike U+FFFD", dialect);
    if (html.find('\0') != std::string::npos) fail("%s: a NUL in the HTML", dialect);
  }
}

}  // namespace

void check_document(std::string_view input) {
  // Validity depends on the input alone, so one test serves both dialects.
  const bool utf8 = source::is_valid_utf8(input);
  check_dialect(input, MarkdownOptions::plain(), utf8);
  check_dialect(input, MarkdownOptions::extended(), utf8);
}

}  // namespace tessaline::fuzz
