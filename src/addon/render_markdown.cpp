#include "addon/render_markdown.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "addon/conversion_options.h"
#include "addon/js_highlighter.h"
#include "addon/js_objects.h"
#include "addon/js_values.h"
#include "addon/registration.h"

namespace tessaline::addon {
namespace {

// The headings as three strings, which the package's JavaScript side makes
// into one object per heading: one character per heading, '0' + depth with
// an identifier and 'A' - 1 + depth without one; then the texts and the
// identifiers (empty where there is none), each list joined by NUL, which no
// heading text or identifier holds (a NUL of the source reads as U+FFFD).
// Making the objects there costs a fraction of what one Node-API call per
// property costs.
struct PackedHeadings {
  std::string depths;
  std::string texts;
  std::string ids;
};

PackedHeadings packed_headings(const std::vector<HeadingEntry>& headings) {
  PackedHeadings packed;
  std::size_t text_bytes = 0;
  std::size_t id_bytes = 0;
  for (const HeadingEntry& heading : headings) {
    text_bytes += heading.text.size() + 1;
    if (heading.id) id_bytes += heading.id->size() + 1;
  }
  packed.depths.reserve(headings.size());
  packed.texts.reserve(text_bytes);
  packed.ids.reserve(id_bytes + headings.size());
  for (std::size_t i = 0; i < headings.size(); ++i) {
    const HeadingEntry& heading = headings[i];
    if (i > 0) {
      packed.texts += '\0';
      packed.ids += '\0';
    }
    packed.depths += static_cast<char>((heading.id ? '0' : 'A' - 1) + heading.depth);
    packed.texts += heading.text;
    if (heading.id) packed.ids += *heading.id;
  }
  return packed;
}

Outcome convert(CallContext& context, const char* function_name, ResultShape shape) {
  napi_env env = context.env();
  try {
    std::optional<ConversionRequest> request =
        read_conversion_request(context, function_name, CallForm::Sync);
    if (!request) return Outcome::thrown();
    request->options.collect_headings = shape == ResultShape::Document;
    std::optional<JsHighlighter> highlighter;
    if (request->highlight != nullptr) {
      highlighter.emplace(env, request->highlight);
      request->options.render.highlighter = &*highlighter;
    }
    std::optional<RenderedDocument> document;
    try {
      document.emplace();
      render_document(request->source, request->options, *document);
    } catch (const std::bad_alloc&) {
      document.reset();
    }
    if (!document) return throw_error(env, ErrorClass::Error, "out of memory");
    request->source = std::string();
    if (shape == ResultShape::Html)
      return Outcome::value(create_result_string(env, std::move(document->html)));
    return Outcome::value(result_value(env, *document, shape));
  } catch (const ScriptThrew&) {
    // The exception of a getter or of the highlight function goes to the
    // caller unchanged.
    return Outcome::thrown();
  } catch (const std::bad_alloc&) {
    return throw_error(env, ErrorClass::Error, "out of memory");
  }
}

}  // namespace

napi_value result_value(napi_env env, RenderedDocument& document, ResultShape shape) {
  napi_value html = create_result_string(env, std::move(document.html));
  if (shape == ResultShape::Html) return html;
  const PackedHeadings headings = packed_headings(document.headings);
  napi_value parts = js_array(env, 5);
  set_element(env, parts, 0, html);
  set_element(env, parts, 1,
              document.front_matter ? js_string(env, *document.front_matter) : js_null(env));
  set_element(env, parts, 2, js_string(env, headings.depths));
  set_element(env, parts, 3, js_string(env, headings.texts));
  set_element(env, parts, 4, js_string(env, headings.ids));
  return parts;
}

Outcome markdown_to_html(CallContext& context) {
  return convert(context, "markdownToHtml", ResultShape::Html);
}

Outcome render_markdown(CallContext& context) {
  return convert(context, "renderMarkdown", ResultShape::Document);
}

napi_value markdown_to_html_trampoline(napi_env env, napi_callback_info info) noexcept {
  return run_call(env, info, markdown_to_html);
}

napi_value render_markdown_trampoline(napi_env env, napi_callback_info info) noexcept {
  return run_call(env, info, render_markdown);
}

}  // namespace tessaline::addon
