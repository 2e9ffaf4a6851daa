// htmlOfFile(filePath, extensions) and htmlOfText(source, extensions): the
// conversion of processMarkdown, handing back the HTML itself instead of
// module text; htmlBytesOfFile(filePath, extensions, asModule): the HTML or
// the module text of a file as a Buffer. The JavaScript command line uses
// them.
#pragma once

#include "addon/call_context.h"
#include "addon/node_api.h"
#include "addon/process_markdown.h"

namespace tessaline::addon {

// Reads and converts the file, with processMarkdown's argument checks and
// errors ("Failed to read file PATH: REASON").
Outcome html_of_file(CallContext& context);

// As html_of_file with a third boolean, whether to give the module text;
// the result is a Buffer of its bytes.
Outcome html_bytes_of_file(CallContext& context);

// Converts the Markdown text of a string. An allocation failure throws
// Error "out of memory".
Outcome html_of_text(CallContext& context);

// The Node-API callbacks of the three functions.
napi_value html_of_file_trampoline(napi_env env, napi_callback_info info) noexcept;
napi_value html_bytes_of_file_trampoline(napi_env env, napi_callback_info info) noexcept;
napi_value html_of_text_trampoline(napi_env env, napi_callback_info info) noexcept;

}  // namespace tessaline::addon
