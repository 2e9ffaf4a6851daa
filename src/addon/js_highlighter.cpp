/*
 * Lets a JavaScript function highlight code blocks during a conversion. Each call opens a handle
 * scope, passes code and language as strings, and sorts the result by type; failures leave as C++
 * exceptions.
 */
#include "addon/js_highlighter.h"

#include "addon/internal_failure.h"
#include "addon/js_objects.h"
#include "addon/js_values.h"
#include "addon/node_api_table.h"

namespace tessaline::addon {
namespace {

// Every call's handles are released when it returns, so a document of many
// code blocks does not pile them up until the conversion ends.
class HandleScope {
 public:
  // If opening fails, the constructor throws and the destructor does not run, so only an opened
  // scope is closed.
  explicit HandleScope(napi_env env) : env_(env) {
    check_script_status(env_, node_api().open_handle_scope(env, &scope_), "napi_open_handle_scope");
  }
  ~HandleScope() { node_api().close_handle_scope(env_, scope_); }
  HandleScope(const HandleScope&) = delete;
  HandleScope& operator=(const HandleScope&) = delete;

 private:
  napi_env env_;
  napi_handle_scope scope_ = nullptr;
};

}  // namespace

bool JsHighlighter::highlight(std::string_view code, std::string_view language, std::string& out) {
  HandleScope scope(env_);
  const napi_value arguments[2] = {js_string(env_, code), js_string(env_, language)};
  napi_value result;
  check_script_status(
      env_, node_api().call_function(env_, js_undefined(env_), function_, 2, arguments, &result),
      "napi_call_function");
  switch (type_of(env_, result)) {
    case napi_undefined:
      return false;
    case napi_string:
      // Copied into out before the scope ends and releases the handle. An empty string still
      // counts as highlighted.
      out += string_value(env_, result);
      return true;
    default:
      throw_error(env_, ErrorClass::TypeError,
                  "tessaline: highlight must return a string or undefined, got " +
                      describe_value(result, env_));
      // The TypeError is pending now; raising stops the conversion from calling into JavaScript
      // again.
      throw ScriptThrew{};
  }
}

}  // namespace tessaline::addon
