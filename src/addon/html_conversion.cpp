/*
 * Implements the calls that return converted HTML directly, from a file or from a string. Each one
 * has read_arguments() check the text and the extensions flag. The two file calls then pass them
 * to convert_file() with the wanted result form, while html_of_text() converts in place and
 * handles running out of memory itself.
 */
#include "addon/html_conversion.h"

#include <new>
#include <optional>
#include <string>

#include "addon/internal_failure.h"
#include "addon/js_values.h"
#include "addon/node_api_table.h"
#include "addon/registration.h"
#include "core/convert.h"

namespace tessaline::addon {
namespace {

struct Arguments {
  // Either a file path or the Markdown itself, depending on the function that reads it.
  std::string text;
  bool extensions = false;
};

// The two arguments as processMarkdown checks them: a string primitive, then
// a boolean primitive. Nothing when a TypeError has been thrown.
std::optional<Arguments> read_arguments(CallContext& context) {
  napi_env env = context.env();
  std::optional<napi_value> first = context.argument(0);
  std::optional<napi_value> second = context.argument(1);
  // The count is checked before the types, so a single argument of the wrong type is still
  // reported as "not enough arguments".
  if (!first || !second) {
    throw_error(env, ErrorClass::TypeError, "not enough arguments");
    return std::nullopt;
  }
  if (type_of(env, *first) != napi_string) {
    throw_error(env, ErrorClass::TypeError, "failed to downcast any to string");
    return std::nullopt;
  }
  if (type_of(env, *second) != napi_boolean) {
    throw_error(env, ErrorClass::TypeError, "failed to downcast any to boolean");
    return std::nullopt;
  }
  // Names only the text; extensions stays false until the next call fills it in.
  Arguments arguments{string_value(env, *first)};
  check_status(node_api().get_value_bool(env, *second, &arguments.extensions),
               "napi_get_value_bool");
  return arguments;
}

}  // namespace

Outcome html_of_file(CallContext& context) {
  std::optional<Arguments> arguments = read_arguments(context);
  if (!arguments) return Outcome::thrown();
  return convert_file(context.env(), arguments->text, arguments->extensions,
                      source::ResultForm::Html);
}

Outcome html_bytes_of_file(CallContext& context) {
  std::optional<Arguments> arguments = read_arguments(context);
  if (!arguments) return Outcome::thrown();
  napi_env env = context.env();
  // Read after the first two have passed, so an error in those is reported ahead of a missing or
  // mistyped third.
  std::optional<napi_value> third = context.argument(2);
  if (!third) return throw_error(env, ErrorClass::TypeError, "not enough arguments");
  if (type_of(env, *third) != napi_boolean) {
    return throw_error(env, ErrorClass::TypeError, "failed to downcast any to boolean");
  }
  bool as_module = false;
  check_status(node_api().get_value_bool(env, *third, &as_module), "napi_get_value_bool");
  // Only the content depends on asModule: true gives the module text, false the HTML. Both come
  // back as bytes.
  return convert_file(env, arguments->text, arguments->extensions,
                      as_module ? source::ResultForm::ModuleText : source::ResultForm::Html,
                      ResultValue::Bytes);
}

Outcome html_of_text(CallContext& context) {
  // Declared outside the try block so that the result outlives it. An empty optional after the
  // block stands for a failed allocation.
  std::optional<ByteBuffer> html;  // a ByteBuffer is not cleared as it grows
  try {
    std::optional<Arguments> arguments = read_arguments(context);
    if (!arguments) return Outcome::thrown();
    html.emplace();
    convert_markdown(arguments->text, MarkdownOptions::for_extensions(arguments->extensions),
                     *html);
  } catch (const std::bad_alloc&) {
    // Copying a huge argument string can fail as well as the conversion.
    html.reset();
  }
  // By now the argument copy is gone as well, so the error is made with that memory available
  // again.
  if (!html) return throw_error(context.env(), ErrorClass::Error, "out of memory");
  return Outcome::value(create_result_string(context.env(), std::move(*html)));
}

napi_value html_of_file_trampoline(napi_env env, napi_callback_info info) noexcept {
  return run_call(env, info, html_of_file);
}

napi_value html_bytes_of_file_trampoline(napi_env env, napi_callback_info info) noexcept {
  return run_call(env, info, html_bytes_of_file);
}

napi_value html_of_text_trampoline(napi_env env, napi_callback_info info) noexcept {
  return run_call(env, info, html_of_text);
}

}  // namespace tessaline::addon
