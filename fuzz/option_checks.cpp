#include "fuzz/option_checks.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/convert.h"
#include "core/render_document.h"
#include "markdown/common/replacement_character.h"

namespace tessaline::fuzz {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "option check failed: %s\n", what);
  std::abort();
}

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// Returns a fixed string for every other block, so both paths are taken.
class AlternatingHighlighter final : public CodeHighlighter {
 public:
  bool highlight(std::string_view, std::string_view, std::string& out) override {
    flip_ = !flip_;
    if (flip_) out += "<span>";
    return flip_;
  }

 private:
  bool flip_ = false;
};

// Whether `html` has an attribute value that starts with "javascript:".
// Text may hold the same characters, as quotes in text are not escaped, so
// only an occurrence inside a tag counts: after a "<" with no ">" since.
bool has_javascript_attribute(const std::string& html) {
  constexpr std::string_view kPattern = "=\"javascript:";
  for (std::size_t at = html.find(kPattern); at != std::string::npos;
       at = html.find(kPattern, at + 1)) {
    const std::size_t open = html.rfind('<', at);
    const std::size_t close = html.rfind('>', at);
    if (open != std::string::npos && (close == std::string::npos || close < open)) return true;
  }
  return false;
}

}  // namespace

void check_options(std::string_view input) {
  for (const bool extensions : {false, true}) {
    DocumentOptions defaults;
    defaults.dialect = MarkdownOptions::for_extensions(extensions);
    RenderedDocument plain;
    render_document(input, defaults, plain);
    std::string converted;
    convert_markdown(input, defaults.dialect, converted);
    if (plain.html.view() != converted) fail("default options differ from convert_markdown");

    for (const RawHtmlMode mode : {RawHtmlMode::Escape, RawHtmlMode::Omit}) {
      AlternatingHighlighter highlighter;
      DocumentOptions options = defaults;
      options.heading_ids = true;
      options.front_matter = true;
      options.collect_headings = true;
      options.render.raw_html = mode;
      options.render.safe_urls = true;
      options.render.highlighter = &highlighter;
      RenderedDocument safe;
      render_document(input, options, safe);
      const std::string html = lower(safe.html.view());
      if (html.find("<script") != std::string::npos) fail("a script tag under the safe options");
      if (has_javascript_attribute(html)) fail("a javascript: URL under safeUrls");

      // The headings list does not depend on the render options.
      DocumentOptions listing = defaults;
      listing.heading_ids = true;
      listing.front_matter = true;
      listing.collect_headings = true;
      RenderedDocument listed;
      render_document(input, listing, listed);
      if (listed.headings.size() != safe.headings.size())
        fail("the headings list changed with the render options");

      // With every option, a NUL converts as U+FFFD, the headings list and
      // the front matter included.
      if (input.find('\0') != std::string_view::npos) {
        std::string replaced;
        markdown::append_replacing_nul(replaced, input);
        AlternatingHighlighter same_highlighter;
        options.render.highlighter = &same_highlighter;
        RenderedDocument expected;
        render_document(replaced, options, expected);
        if (expected.html.view() != safe.html.view()) fail("a NUL renders unlike U+FFFD");
        if (expected.front_matter != safe.front_matter) fail("a NUL in the front matter");
        if (expected.headings.size() != safe.headings.size()) fail("a NUL changed the headings");
        for (std::size_t i = 0; i < expected.headings.size(); ++i) {
          if (expected.headings[i].text != safe.headings[i].text ||
              expected.headings[i].id != safe.headings[i].id) {
            fail("a NUL in the headings list");
          }
        }
      }
    }
  }
}

}  // namespace tessaline::fuzz
