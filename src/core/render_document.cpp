/*
 * Resets the result, splits off front matter if asked, then parses and renders what remains,
 * creating a heading observer only when an option needs it.
 */
#include "core/render_document.h"

#include "core/convert.h"
#include "core/front_matter.h"
#include "html/html_renderer.h"
#include "markdown/common/replacement_character.h"
#include "markdown/markdown_parser.h"

namespace tessaline {

void render_document(std::string_view source, const DocumentOptions& options,
                     RenderedDocument& result) {
  result.html.set_size(0);
  result.headings.clear();
  result.front_matter.reset();
  if (options.front_matter) {
    if (std::optional<FrontMatter> block = split_front_matter(source)) {
      // A copy in any case; NULs in it become U+FFFD, as they do in the HTML.
      markdown::append_replacing_nul(result.front_matter.emplace(), block->yaml);
      source = block->markdown;
    }
  }
  // Sized after front matter is cut off: 1000 remaining bytes reserve 1000 + 250 + 64 = 1314.
  result.html.reserve(source.size() + source.size() / 4 + 64);
  MarkdownParser parser(source, options.dialect);
  RenderOptions render = options.render;
  // Declared outside the branch because render.headings points into it and must stay valid through
  // render_html.
  std::optional<DocumentHeadings> headings;
  if (options.heading_ids || options.collect_headings) {
    render.headings = &headings.emplace(options.heading_ids,
                                        options.collect_headings ? &result.headings : nullptr);
  }
  render_html(parser, result.html, render);
}

}  // namespace tessaline
