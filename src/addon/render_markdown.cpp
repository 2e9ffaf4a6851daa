#include "addon/render_markdown.h"

#include <new>
#include <optional>
#include <string>

#include "addon/conversion_options.h"
#include "addon/js_highlighter.h"
#include "addon/js_objects.h"
#include "addon/js_values.h"
#include "addon/node_api_table.h"
#include "addon/registration.h"

namespace tessaline::addon {
namespace {

// The headings as three strings, which the package's JavaScript side makes
// into one object per heading: one character per heading, '0' + depth with
// an identifier and 'A' - 1 + depth without one; then the list's joined
// texts and identifiers. Making the objects there costs a fraction of what
// one Node-API call per property costs.
std::string heading_depths(const HeadingList& headings) {
  std::string depths(headings.size(), '\0');
  for (std::size_t i = 0; i < headings.size(); ++i) {
    depths[i] = static_cast<char>((headings.has_id(i) ? '0' : 'A' - 1) + headings.depth(i));
  }
  return depths;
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
      render_document(request->source.view(), request->options, *document);
    } catch (const std::bad_alloc&) {
      document.reset();
    }
    if (!document) return throw_error(env, ErrorClass::Error, "out of memory");
    request->source = ByteBuffer();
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
  const std::string depths = heading_depths(document.headings);
  HeadingList::Joined joined = document.headings.take_joined();
  napi_value parts = js_array(env, 5);
  set_element(env, parts, 0, html);
  set_element(env, parts, 1,
              document.front_matter ? js_string(env, *document.front_matter) : js_null(env));
  set_element(env, parts, 2, js_string(env, depths));
  // Made as the HTML is: a long list is handed to the host, not copied.
  set_element(env, parts, 3, create_result_string(env, std::move(joined.texts)));
  set_element(env, parts, 4, create_result_string(env, std::move(joined.ids)));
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
