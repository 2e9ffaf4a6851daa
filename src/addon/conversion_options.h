// The arguments of markdownToHtml and renderMarkdown (and their asynchronous
// forms): the source, a string or UTF-8 bytes, and the options object, read
// and checked before anything is converted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "addon/call_context.h"
#include "addon/node_api.h"
#include "core/render_document.h"

namespace tessaline::addon {

struct ConversionRequest {
  // A copy of the Markdown, so that nothing the caller does later reaches
  // it: valid UTF-8.
  ByteBuffer source;
  DocumentOptions options;
  napi_value highlight = nullptr;  // the function, when one was given
};

enum class CallForm { Sync, Async };

// The request of a call of `function_name`, or nothing once a TypeError (a
// source or option of the wrong type, an unknown option, highlight given
// to an asynchronous form) or an Error (bytes that are not UTF-8) has been
// thrown. May raise ScriptThrew when a getter of the options throws.
std::optional<ConversionRequest> read_conversion_request(CallContext& context,
                                                         std::string_view function_name,
                                                         CallForm form);

// The options alone, from `options` (undefined for the defaults).
std::optional<ConversionRequest> read_options(napi_env env, napi_value options,
                                              std::string_view function_name, CallForm form);

}  // namespace tessaline::addon
