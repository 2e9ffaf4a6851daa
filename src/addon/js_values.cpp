#include "addon/js_values.h"

#include "addon/internal_failure.h"
#include "addon/node_api_table.h"
#include "source/module_text.h"

namespace tessaline::addon {

Outcome throw_error(napi_env env, ErrorClass error_class, std::string_view message) {
  const NodeApiTable& api = node_api();
  napi_value text;
  check_creation_status(api.create_string_utf8(env, message.data(), message.size(), &text),
                        "napi_create_string_utf8");
  napi_value error;
  if (error_class == ErrorClass::TypeError) {
    check_creation_status(api.create_type_error(env, nullptr, text, &error),
                          "napi_create_type_error");
  } else {
    check_creation_status(api.create_error(env, nullptr, text, &error), "napi_create_error");
  }
  check_creation_status(api.throw_error(env, error), "napi_throw");
  return Outcome::thrown();
}

napi_valuetype type_of(napi_env env, napi_value value) {
  napi_valuetype type;
  check_status(node_api().type_of(env, value, &type), "napi_typeof");
  return type;
}

std::string string_value(napi_env env, napi_value value) {
  const NodeApiTable& api = node_api();
  std::size_t length = 0;
  check_status(api.get_value_string_utf8(env, value, nullptr, 0, &length),
               "napi_get_value_string_utf8");
  std::string text(length + 1, '\0');
  std::size_t written = 0;
  check_status(api.get_value_string_utf8(env, value, text.data(), text.size(), &written),
               "napi_get_value_string_utf8");
  if (written > length) {
    throw InternalFailure::with_message(
        "napi_get_value_string_utf8 wrote more bytes than it announced");
  }
  text.resize(written);
  return text;
}

napi_value create_result_string(napi_env env, const std::string& text) {
  if (auto overflow = source::check_result_length(text.size(), source::kResultLengthLimit)) {
    throw InternalFailure::with_message(std::move(*overflow));
  }
  napi_value result;
  napi_status status = node_api().create_string_utf8(env, text.data(), text.size(), &result);
  if (is_shutting_down(status)) throw EnvironmentClosing{};
  if (status != napi_ok) throw InternalFailure::with_message(source::result_overflow_text(text.size()));
  return result;
}

}  // namespace tessaline::addon
