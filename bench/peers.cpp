#include "peers.h"

#include <cmark.h>
#include <md4c-html.h>

#include <cstdlib>

#include "core/convert.h"

namespace tessaline::bench {
namespace {

void tessaline_plain(std::string_view markdown, std::string& html) {
  convert_markdown(markdown, MarkdownOptions::plain(), html);
}

void tessaline_extended(std::string_view markdown, std::string& html) {
  convert_markdown(markdown, MarkdownOptions::extended(), html);
}

void append_md4c_output(const MD_CHAR* text, MD_SIZE size, void* html) {
  static_cast<std::string*>(html)->append(text, size);
}

// The output is reserved as generously as ours, so that neither side pays
// for regrowing it.
void md4c_with(std::string_view markdown, std::string& html, unsigned flags) {
  html.reserve(html.size() + markdown.size() + markdown.size() / 4 + 64);
  md_html(markdown.data(), static_cast<MD_SIZE>(markdown.size()), append_md4c_output, &html, flags,
          0);
}

void md4c_commonmark(std::string_view markdown, std::string& html) {
  md4c_with(markdown, html, MD_DIALECT_COMMONMARK);
}

// Tables, strikethrough and task lists: md4c's share of our extended dialect.
void md4c_extended(std::string_view markdown, std::string& html) {
  md4c_with(markdown, html, MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS);
}

// Raw HTML passes through, as it does in ours and md4c.
void cmark_commonmark(std::string_view markdown, std::string& html) {
  char* out = cmark_markdown_to_html(markdown.data(), markdown.size(), CMARK_OPT_UNSAFE);
  html.append(out);
  std::free(out);
}

}  // namespace

const std::vector<Converter>& in_process_converters() {
  static const std::vector<Converter> converters = {
      {"tessaline (plain)", tessaline_plain},   {"tessaline (extended)", tessaline_extended},
      {"md4c (CommonMark)", md4c_commonmark},   {"md4c (tables, strike, tasks)", md4c_extended},
      {"cmark (CommonMark)", cmark_commonmark},
  };
  return converters;
}

}  // namespace tessaline::bench
