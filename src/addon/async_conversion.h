// markdownToHtmlAsync and renderMarkdownAsync: the same conversions as a
// Promise, run on Node's thread pool. The arguments are read and copied
// before the call returns; the worker thread touches only that copy and
// makes no Node-API call.
#pragma once

#include "addon/call_context.h"
#include "addon/node_api.h"
#include "addon/process_markdown.h"

namespace tessaline::addon {

Outcome markdown_to_html_async(CallContext& context);
Outcome render_markdown_async(CallContext& context);

napi_value markdown_to_html_async_trampoline(napi_env env, napi_callback_info info) noexcept;
napi_value render_markdown_async_trampoline(napi_env env, napi_callback_info info) noexcept;

}  // namespace tessaline::addon
