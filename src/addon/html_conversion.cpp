#include "addon/html_conversion.h"

#include <new>
#include <string>
#include <string_view>
#include <variant>

#include "addon/internal_failure.h"
#include "addon/module_text.h"
#include "addon/node_api_table.h"
#include "addon/registration.h"
#include "addon/source_file.h"
#include "core/convert.h"

namespace tessaline::addon {
namespace {

Outcome throw_error(napi_env env, bool type_error, std::string_view message) {
  const NodeApiTable& api = node_api();
  napi_value text;
  check_status(
      api.create_string_utf8(env, message.data(), message.size(), &text),
      "napi_create_string_utf8");
  napi_value error;
  check_status(type_error ? api.create_type_error(env, nullptr, text, &error)
                          : api.create_error(env, nullptr, text, &error),
               "napi_create_error");
  check_status(api.throw_error(env, error), "napi_throw");
  return Outcome::thrown();
}

struct Arguments {
  std::string text;
  bool extensions = false;
};

bool has_type(napi_env env, napi_value value, napi_valuetype wanted) {
  napi_valuetype type;
  check_status(node_api().type_of(env, value, &type), "napi_typeof");
  return type == wanted;
}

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
  text.resize(written < length ? written : length);
  return text;
}

// The two arguments as processMarkdown checks them: a string primitive, then
// a boolean primitive. Nothing when a TypeError has been thrown.
std::optional<Arguments> read_arguments(CallContext& context) {
  napi_env env = context.env();
  std::optional<napi_value> first = context.argument(0);
  std::optional<napi_value> second = context.argument(1);
  if (!first || !second) {
    throw_error(env, true, "not enough arguments");
    return std::nullopt;
  }
  if (!has_type(env, *first, napi_string)) {
    throw_error(env, true, "failed to downcast any to string");
    return std::nullopt;
  }
  if (!has_type(env, *second, napi_boolean)) {
    throw_error(env, true, "failed to downcast any to boolean");
    return std::nullopt;
  }
  Arguments arguments{string_value(env, *first)};
  check_status(node_api().get_value_bool(env, *second, &arguments.extensions),
               "napi_get_value_bool");
  return arguments;
}

// The HTML of `source`, or nothing when memory ran out on the way.
std::optional<std::string> html_of(std::string_view source, bool extensions) {
  try {
    std::string html;
    convert_markdown(source, MarkdownOptions::for_extensions(extensions),
                     html);
    return html;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

Outcome return_html(napi_env env, const std::string& html) {
  if (auto overflow = check_result_length(html.size(), kResultLengthLimit)) {
    throw InternalFailure::with_message(std::move(*overflow));
  }
  napi_value result;
  if (node_api().create_string_utf8(env, html.data(), html.size(), &result) !=
      napi_ok) {
    throw InternalFailure::with_message(result_overflow_text(html.size()));
  }
  return Outcome::value(result);
}

template <Outcome (*body)(CallContext&)>
napi_value trampoline(napi_env env, napi_callback_info info) noexcept {
  CallContext context(env, info);
  try {
    Outcome outcome = Outcome::thrown();
    try {
      outcome = body(context);
    } catch (const std::bad_alloc&) {
      // Copying a huge argument string can fail as well as the conversion.
      outcome = throw_error(env, false, "out of memory");
    }
    return outcome.is_thrown() ? nullptr : outcome.handle();
  } catch (const InternalFailure& failure) {
    throw_internal_failure(env, failure);
    return nullptr;
  }
}

}  // namespace

Outcome html_of_file(CallContext& context) {
  std::optional<Arguments> arguments = read_arguments(context);
  if (!arguments) return Outcome::thrown();
  const std::string& path = arguments->text;
  ReadResult read = read_source_file(path);
  std::optional<std::string> html;
  std::string reason = "out of memory";
  if (auto* error = std::get_if<ReadError>(&read)) {
    reason = error->display_text;
  } else {
    html = html_of(std::get<SourceText>(read).view(), arguments->extensions);
  }
  if (!html) {
    return throw_error(context.env(), false,
                       "Failed to read file " + path + ": " + reason);
  }
  read = ReadError{};  // the source goes before the result string is made
  return return_html(context.env(), *html);
}

Outcome html_of_text(CallContext& context) {
  std::optional<Arguments> arguments = read_arguments(context);
  if (!arguments) return Outcome::thrown();
  std::optional<std::string> html =
      html_of(arguments->text, arguments->extensions);
  if (!html) return throw_error(context.env(), false, "out of memory");
  return return_html(context.env(), *html);
}

napi_value html_of_file_trampoline(napi_env env,
                                   napi_callback_info info) noexcept {
  return trampoline<html_of_file>(env, info);
}

napi_value html_of_text_trampoline(napi_env env,
                                   napi_callback_info info) noexcept {
  return trampoline<html_of_text>(env, info);
}

}  // namespace tessaline::addon
