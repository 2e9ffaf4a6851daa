#include "addon/render_markdown.h"

#include <new>
#include <optional>

#include "addon/conversion_options.h"
#include "addon/js_highlighter.h"
#include "addon/js_objects.h"
#include "addon/js_values.h"
#include "addon/registration.h"
#include "core/convert.h"

namespace tessaline::addon {
namespace {

napi_value headings_value(napi_env env, const std::vector<HeadingEntry>& headings) {
  napi_value array = js_array(env, headings.size());
  for (std::size_t i = 0; i < headings.size(); ++i) {
    const HeadingEntry& heading = headings[i];
    napi_value entry = js_object(env);
    set_named(env, entry, "depth", js_uint32(env, heading.depth));
    set_named(env, entry, "text", js_string(env, heading.text));
    set_named(env, entry, "id", heading.id ? js_string(env, *heading.id) : js_null(env));
    set_element(env, array, static_cast<std::uint32_t>(i), entry);
  }
  return array;
}

bool is_default(const DocumentOptions& options) {
  return !options.heading_ids && !options.front_matter && !options.collect_headings &&
         options.render.raw_html == RawHtmlMode::Keep && !options.render.safe_urls &&
         options.render.highlighter == nullptr;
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
      if (is_default(request->options)) {
        // The plain conversion, as processMarkdown's.
        convert_markdown(request->source, request->options.dialect, document->html);
      } else {
        render_document(request->source, request->options, *document);
      }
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
  napi_value result = js_object(env);
  set_named(env, result, "html", html);
  set_named(env, result, "headings", headings_value(env, document.headings));
  set_named(env, result, "frontmatter",
            document.front_matter ? js_string(env, *document.front_matter) : js_null(env));
  return result;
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
