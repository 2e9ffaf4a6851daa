// markdownToHtml(source, options?) and renderMarkdownParts(source, options?):
// the conversion of a string or of UTF-8 bytes with the options, returning
// the HTML, or the parts the package's renderMarkdown makes its
// { html, headings, frontmatter } of (lib/native_addon.js).
#pragma once

#include "addon/call_context.h"
#include "addon/node_api.h"
#include "addon/process_markdown.h"
#include "core/render_document.h"

namespace tessaline::addon {

enum class ResultShape { Html, Document };

// The JavaScript value of a finished conversion: the HTML string, or the
// array [html, frontmatter or null, depths, texts, ids] with the headings
// packed as packed_headings() says. The HTML is moved out of `document`
// into the string.
napi_value result_value(napi_env env, RenderedDocument& document, ResultShape shape);

Outcome markdown_to_html(CallContext& context);
Outcome render_markdown(CallContext& context);

napi_value markdown_to_html_trampoline(napi_env env, napi_callback_info info) noexcept;
napi_value render_markdown_trampoline(napi_env env, napi_callback_info info) noexcept;

}  // namespace tessaline::addon
