#include "addon/process_markdown.h"

#include <new>
#include <string>
#include <string_view>
#include <variant>

#include "addon/internal_failure.h"
#include "addon/module_text.h"
#include "addon/node_api_table.h"
#include "addon/nul_bytes.h"
#include "addon/source_file.h"
#include "core/convert.h"

namespace tessaline::addon {
namespace {

enum class ErrorClass { Error, TypeError };

// Creates an error object of `error_class` with `message` and no code, and
// throws it.
Outcome throw_error(napi_env env, ErrorClass error_class,
                    std::string_view message) {
  const NodeApiTable& api = node_api();
  napi_value text;
  check_creation_status(
      api.create_string_utf8(env, message.data(), message.size(), &text),
      "napi_create_string_utf8");
  napi_value error;
  if (error_class == ErrorClass::TypeError) {
    check_creation_status(api.create_type_error(env, nullptr, text, &error),
                          "napi_create_type_error");
  } else {
    check_creation_status(api.create_error(env, nullptr, text, &error),
                          "napi_create_error");
  }
  check_creation_status(api.throw_error(env, error), "napi_throw");
  return Outcome::thrown();
}

napi_valuetype type_of(napi_env env, napi_value value) {
  napi_valuetype type;
  check_status(node_api().type_of(env, value, &type), "napi_typeof");
  return type;
}

// The UTF-8 bytes of a string value: its length first, then the bytes.
std::string string_value(napi_env env, napi_value value) {
  const NodeApiTable& api = node_api();
  std::size_t length = 0;
  check_status(api.get_value_string_utf8(env, value, nullptr, 0, &length),
               "napi_get_value_string_utf8");
  std::string text(length + 1, '\0');
  std::size_t written = 0;
  check_status(
      api.get_value_string_utf8(env, value, text.data(), text.size(), &written),
      "napi_get_value_string_utf8");
  if (written > length) {
    throw InternalFailure::with_message(
        "napi_get_value_string_utf8 wrote more bytes than it announced");
  }
  text.resize(written);
  return text;
}

// The module text of the Markdown in `source`, or nothing when memory ran
// out on the way. The HTML is written right after the module's opening and
// escaped where it stands, so that the call never holds the HTML and the
// module text at once; the source goes as soon as the HTML exists.
std::optional<std::string> module_text_of(SourceText source, bool extensions) {
  try {
    if (!replace_nul_bytes(source)) return std::nullopt;
    std::string text(kModuleTextStart);
    convert_markdown(source.view(), MarkdownOptions::for_extensions(extensions),
                     text);
    source = SourceText();
    finish_module_text_in_place(text);
    return text;
  } catch (const std::bad_alloc&) {
    // Everything the conversion held is released on the way out.
    return std::nullopt;
  }
}

napi_value create_result_string(napi_env env, const std::string& module_text) {
  if (auto overflow =
          check_result_length(module_text.size(), kResultLengthLimit)) {
    throw InternalFailure::with_message(std::move(*overflow));
  }
  napi_value result;
  napi_status status = node_api().create_string_utf8(
      env, module_text.data(), module_text.size(), &result);
  if (is_shutting_down(status)) throw EnvironmentClosing{};
  if (status != napi_ok) {
    throw InternalFailure::with_message(
        result_overflow_text(module_text.size()));
  }
  return result;
}

}  // namespace

Outcome process_markdown(CallContext& context) {
  napi_env env = context.env();

  std::optional<napi_value> path_argument = context.argument(0);
  if (!path_argument) {
    return throw_error(env, ErrorClass::TypeError, "not enough arguments");
  }
  if (type_of(env, *path_argument) != napi_string) {
    return throw_error(env, ErrorClass::TypeError,
                       "failed to downcast any to string");
  }
  std::string path = string_value(env, *path_argument);

  std::optional<napi_value> extensions_argument = context.argument(1);
  if (!extensions_argument) {
    return throw_error(env, ErrorClass::TypeError, "not enough arguments");
  }
  if (type_of(env, *extensions_argument) != napi_boolean) {
    return throw_error(env, ErrorClass::TypeError,
                       "failed to downcast any to boolean");
  }
  bool extensions = false;
  check_status(
      node_api().get_value_bool(env, *extensions_argument, &extensions),
      "napi_get_value_bool");

  std::optional<std::string> module_text;
  try {
    ReadResult read = read_source_file(path);
    if (auto* error = std::get_if<ReadError>(&read)) {
      return throw_error(
          env, ErrorClass::Error,
          "Failed to read file " + path + ": " + error->display_text);
    }
    module_text = module_text_of(std::get<SourceText>(std::move(read)), extensions);
  } catch (const std::bad_alloc&) {
  }
  if (!module_text) {
    return throw_error(env, ErrorClass::Error,
                       "Failed to read file " + path + ": out of memory");
  }
  return Outcome::value(create_result_string(env, *module_text));
}

}  // namespace tessaline::addon
