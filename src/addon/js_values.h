// The few JavaScript values a call reads or makes: its string and boolean
// arguments, the errors it throws and the string it returns.
#pragma once

#include <string>
#include <string_view>

#include "addon/node_api.h"
#include "addon/process_markdown.h"
#include "html/byte_buffer.h"
#include "source/module_text.h"

namespace tessaline::addon {

enum class ErrorClass { Error, TypeError };

// Creates an error object of `error_class` with `message` and no code, and
// throws it. An environment that is shutting down ends the call quietly.
Outcome throw_error(napi_env env, ErrorClass error_class, std::string_view message);

napi_valuetype type_of(napi_env env, napi_value value);

// The UTF-8 bytes of a string value: its length first, then the bytes.
std::string string_value(napi_env env, napi_value value);

// The same bytes for a long text (a Markdown source): its UTF-16 units are
// copied out, which the host does at memory speed, and transcoded here,
// instead of having the host measure and write UTF-8 one character at a
// time. In a ByteBuffer, which is written once and never cleared.
ByteBuffer long_string_value(napi_env env, napi_value value);

// The JavaScript string of `text`; an internal failure naming the overflow
// when the host cannot make it. The text is taken: a long one is handed to
// the host as it is (ASCII) or as UTF-16, for the host to free.
napi_value create_result_string(napi_env env, std::string&& text);
napi_value create_result_string(napi_env env, ByteBuffer&& text);

// Whether a module text whose UTF-16 form takes `utf16_bytes` is written
// over its own UTF-8 bytes where it can be (see create_module_text_string):
// only a large one; a smaller one goes to a buffer of its own.
bool transcodes_in_place(std::size_t utf16_bytes);

// The string of the module text of the HTML in `text`, which holds
// kModuleTextStart followed by the HTML not yet escaped (`shape` measured
// on the HTML), as create_result_string makes that of the finished module
// text: the same string and the same failures. One that goes to the host
// as UTF-16 is escaped on the way; otherwise it is finished in place, in
// the capacity of `text`, which holds the finished module text.
napi_value create_module_text_string(napi_env env, ByteBuffer&& text,
                                     source::ModuleTextShape shape);

// A Buffer holding the bytes of `text`, for callers that write the result
// out and would otherwise turn the string back into bytes; the string of
// create_result_string when the host offers no buffers.
napi_value create_result_bytes(napi_env env, ByteBuffer&& text);

}  // namespace tessaline::addon
