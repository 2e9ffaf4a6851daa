#include "core/convert.h"

#include "html/html_renderer.h"
#include "markdown/markdown_parser.h"

namespace tessaline {

void convert_markdown(std::string_view source, MarkdownOptions options, std::string& html) {
  // HTML is usually a little longer than its source; one reservation up
  // front keeps the output from being copied as it grows.
  html.reserve(html.size() + source.size() + source.size() / 4 + 64);
  MarkdownParser parser(source, options);
  render_html(parser, html);
}

void convert_markdown(std::string_view source, MarkdownOptions options, ByteBuffer& html) {
  html.reserve(html.size() + source.size() + source.size() / 4 + 64);
  MarkdownParser parser(source, options);
  render_html(parser, html);
}

}  // namespace tessaline
