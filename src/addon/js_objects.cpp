/*
 * Wraps Node-API calls so that they return their value and report failure by exception. Nearly all
 * statuses go through check_script_status(), which separates a pending JavaScript exception, a
 * closing environment and a broken invariant. On top of the simple wrappers, uint8_array_bytes(),
 * property_names() and describe_value() combine several calls to inspect values from the caller.
 */
#include "addon/js_objects.h"

#include "addon/internal_failure.h"
#include "addon/js_values.h"
#include "addon/node_api_table.h"

namespace tessaline::addon {

void check_script_status(napi_env env, napi_status status, const char* call) {
  if (status == napi_ok) return;
  // Must come before the next test, because is_shutting_down() also counts a pending exception as
  // shutdown.
  if (status == napi_pending_exception) throw ScriptThrew{};
  if (is_shutting_down(status)) throw EnvironmentClosing{};
  // Some calls answer a throwing getter with a generic failure; the
  // exception is then pending all the same.
  bool pending = false;
  if (node_api().is_exception_pending(env, &pending) == napi_ok && pending) {
    throw ScriptThrew{};
  }
  // The status is known to be a failure here, so this raises InternalFailure naming the call.
  check_status(status, call);
}

napi_value js_undefined(napi_env env) {
  napi_value value;
  check_script_status(env, node_api().get_undefined(env, &value), "napi_get_undefined");
  return value;
}

napi_value js_null(napi_env env) {
  napi_value value;
  check_script_status(env, node_api().get_null(env, &value), "napi_get_null");
  return value;
}

napi_value js_object(napi_env env) {
  napi_value value;
  check_script_status(env, node_api().create_object(env, &value), "napi_create_object");
  return value;
}

napi_value js_array(napi_env env, std::size_t length) {
  napi_value value;
  check_script_status(env, node_api().create_array_with_length(env, length, &value),
                      "napi_create_array_with_length");
  return value;
}

napi_value js_uint32(napi_env env, std::uint32_t number) {
  napi_value value;
  check_script_status(env, node_api().create_uint32(env, number, &value), "napi_create_uint32");
  return value;
}

// The length is passed along, so the text needs no terminating zero and may contain zero bytes.
napi_value js_string(napi_env env, std::string_view text) {
  napi_value value;
  check_script_status(env, node_api().create_string_utf8(env, text.data(), text.size(), &value),
                      "napi_create_string_utf8");
  return value;
}

void set_named(napi_env env, napi_value object, const char* name, napi_value value) {
  check_script_status(env, node_api().set_named_property(env, object, name, value),
                      "napi_set_named_property");
}

void set_element(napi_env env, napi_value array, std::uint32_t index, napi_value value) {
  check_script_status(env, node_api().set_element(env, array, index, value), "napi_set_element");
}

// May run a getter, whose exception surfaces as ScriptThrew. A property that does not exist reads
// as undefined.
napi_value get_named(napi_env env, napi_value object, const char* name) {
  napi_value value;
  check_script_status(env, node_api().get_named_property(env, object, name, &value),
                      "napi_get_named_property");
  return value;
}

bool is_array(napi_env env, napi_value value) {
  bool result = false;
  check_script_status(env, node_api().is_array(env, value, &result), "napi_is_array");
  return result;
}

// The view borrows the array's own memory, so it must be copied before JavaScript runs again. On a
// false return, *bytes is left untouched.
bool uint8_array_bytes(napi_env env, napi_value value, std::string_view* bytes) {
  const NodeApiTable& api = node_api();
  bool typed = false;
  check_script_status(env, api.is_typedarray(env, value, &typed), "napi_is_typedarray");
  if (!typed) return false;
  napi_typedarray_type type;
  std::size_t length = 0;
  void* data = nullptr;
  napi_value buffer;
  std::size_t offset = 0;
  // The data pointer already includes the byte offset, so offset must not be added again. The
  // length counts elements, which equals bytes only for one-byte types.
  check_script_status(env,
                      api.get_typedarray_info(env, value, &type, &length, &data, &buffer, &offset),
                      "napi_get_typedarray_info");
  // A Node Buffer is a Uint8Array and passes; a Uint8ClampedArray has its own type and does not.
  // An empty array may come with a null pointer, so it gets a fresh empty view.
  if (type != napi_uint8_array) return false;
  *bytes =
      length == 0 ? std::string_view() : std::string_view(static_cast<const char*>(data), length);
  return true;
}

std::vector<std::string> property_names(napi_env env, napi_value object) {
  const NodeApiTable& api = node_api();
  napi_value names;
  check_script_status(env, api.get_property_names(env, object, &names), "napi_get_property_names");
  std::uint32_t count = 0;
  check_script_status(env, api.get_array_length(env, names, &count), "napi_get_array_length");
  std::vector<std::string> result;
  result.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    napi_value name;
    check_script_status(env, api.get_element(env, names, i, &name), "napi_get_element");
    // Integer keys come back as numbers; they are named by their text.
    napi_value text;
    // The text is needed because string_value() is used for each key: for the object {7: true},
    // the result holds "7".
    check_script_status(env, api.coerce_to_string(env, name, &text), "napi_coerce_to_string");
    result.push_back(string_value(env, text));
  }
  return result;
}

// Symbols, functions and objects are described without their content. Coercing a symbol to a
// string throws, and coercing an object could run the caller's own toString.
std::string describe_value(napi_value value, napi_env env) {
  switch (type_of(env, value)) {
    case napi_undefined:
      return "undefined";
    case napi_null:
      return "null";
    case napi_symbol:
      return "a symbol";
    case napi_function:
      return "a function";
    case napi_object:
    case napi_external:
      return is_array(env, value) ? "an array" : "an object";
    case napi_boolean:
    case napi_number:
    case napi_string:
    case napi_bigint:
      break;
  }
  // Indexed by napi_valuetype, so the order must follow that enumeration: napi_number is 3 and
  // selects "number". The value 42 is therefore described as "number 42".
  static constexpr const char* kTypeNames[] = {"undefined", "null",   "boolean", "number",
                                               "string",    "symbol", "object",  "function",
                                               "external",  "bigint"};
  napi_value text;
  check_script_status(env, node_api().coerce_to_string(env, value, &text), "napi_coerce_to_string");
  return std::string(kTypeNames[type_of(env, value)]) + " " + string_value(env, text);
}

}  // namespace tessaline::addon
