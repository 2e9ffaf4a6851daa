// The JavaScript values the option-taking functions read and make beyond
// strings and booleans: option objects, byte arrays, result objects and
// arrays, function calls. Every helper raises an InternalFailure for a
// status it does not expect and ScriptThrew when JavaScript code run by the
// host (a getter, the highlight function) threw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "addon/node_api.h"

namespace tessaline::addon {

// A JavaScript exception is pending: the call must end without a value.
struct ScriptThrew {};

// check_status that turns a pending exception into ScriptThrew.
void check_script_status(napi_env env, napi_status status, const char* call);

napi_value js_undefined(napi_env env);
napi_value js_null(napi_env env);
napi_value js_object(napi_env env);
napi_value js_array(napi_env env, std::size_t length);
napi_value js_uint32(napi_env env, std::uint32_t value);
// A string the add-on made (short: a heading's text, a front matter block).
napi_value js_string(napi_env env, std::string_view text);

void set_named(napi_env env, napi_value object, const char* name, napi_value value);
void set_element(napi_env env, napi_value array, std::uint32_t index, napi_value value);
napi_value get_named(napi_env env, napi_value object, const char* name);

bool is_array(napi_env env, napi_value value);

// The bytes of a Uint8Array (a Buffer is one), or false for any other value.
bool uint8_array_bytes(napi_env env, napi_value value, std::string_view* bytes);

// The names of an object's enumerable string-keyed properties.
std::vector<std::string> property_names(napi_env env, napi_value object);

// How a value is named in a TypeError: "null", "undefined", "an array",
// "an object", "a function", "a symbol" or its type and text ("string yes").
std::string describe_value(napi_value value, napi_env env);

}  // namespace tessaline::addon
