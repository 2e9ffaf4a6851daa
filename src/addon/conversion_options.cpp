/*
 * Turns the two JavaScript arguments, source and options, into a checked ConversionRequest.
 * read_conversion_request() has read_options() check the options object first and then copies the
 * source into the request it returned. An empty optional means that a JavaScript error has been
 * thrown, and callers must stop there without making further calls into JavaScript. An exception
 * from a getter leaves as ScriptThrew instead.
 */
#include "addon/conversion_options.h"

#include <array>

#include "addon/internal_failure.h"
#include "addon/js_objects.h"
#include "addon/js_values.h"
#include "addon/node_api_table.h"
#include "source/utf8.h"

namespace tessaline::addon {
namespace {

// The accepted keys. A new option has to be listed here as well as read in read_options(), or it
// is rejected as unknown.
constexpr std::array<std::string_view, 6> kOptionNames = {"extensions", "headingIds", "frontmatter",
                                                          "rawHtml",    "safeUrls",   "highlight"};

// Returns nullopt so that a function with any optional result can throw and leave in one return
// statement.
std::nullopt_t type_error(napi_env env, const std::string& message) {
  throw_error(env, ErrorClass::TypeError, "tessaline: " + message);
  return std::nullopt;
}

// A boolean option: true or false, or its default when absent.
std::optional<bool> boolean_option(napi_env env, napi_value options, const char* name,
                                   bool fallback) {
  napi_value value = get_named(env, options, name);
  const napi_valuetype type = type_of(env, value);
  // A missing property and one set to undefined both read as undefined and take the default. null
  // does not: it ends in "must be a boolean, got null".
  if (type == napi_undefined) return fallback;
  if (type != napi_boolean) {
    type_error(env, std::string("option ") + name + " must be a boolean, got " +
                        describe_value(value, env));
    return std::nullopt;
  }
  bool flag = false;
  check_status(node_api().get_value_bool(env, value, &flag), "napi_get_value_bool");
  return flag;
}

std::optional<RawHtmlMode> raw_html_option(napi_env env, napi_value options) {
  napi_value value = get_named(env, options, "rawHtml");
  const napi_valuetype type = type_of(env, value);
  if (type == napi_undefined) return RawHtmlMode::Keep;
  // The match is exact and case-sensitive. A string such as "Keep" falls through to the same error
  // as a value of another type.
  if (type == napi_string) {
    const std::string mode = string_value(env, value);
    if (mode == "keep") return RawHtmlMode::Keep;
    if (mode == "escape") return RawHtmlMode::Escape;
    if (mode == "omit") return RawHtmlMode::Omit;
  }
  type_error(
      env, "option rawHtml must be 'keep', 'escape' or 'omit', got " + describe_value(value, env));
  return std::nullopt;
}

}  // namespace

std::optional<ConversionRequest> read_options(napi_env env, napi_value options,
                                              std::string_view function_name, CallForm form) {
  ConversionRequest request;
  // Without options the request keeps the defaults of its own types; the fallbacks passed below
  // apply only when an object is given. The two sets must agree for an absent object and an empty
  // one to convert alike.
  if (type_of(env, options) == napi_undefined) return request;
  // null has a type of its own and fails the first test, but an array counts as an object and
  // needs the second.
  if (type_of(env, options) != napi_object || is_array(env, options)) {
    return type_error(env, std::string(function_name) + " options must be an object, got " +
                               describe_value(options, env));
  }
  // Unknown keys are refused even when their value is undefined, so a misspelling such as
  // headingIDs is reported instead of being ignored.
  for (const std::string& key : property_names(env, options)) {
    bool known = false;
    for (std::string_view name : kOptionNames) known = known || key == name;
    if (!known) return type_error(env, "unknown " + std::string(function_name) + " option " + key);
  }
  std::optional<bool> extensions = boolean_option(env, options, "extensions", true);
  // This tests whether a value was read, not the value itself: an option set to false passes. Each
  // read returns at once on failure, because an error is then already pending.
  if (!extensions) return std::nullopt;
  std::optional<bool> heading_ids = boolean_option(env, options, "headingIds", false);
  if (!heading_ids) return std::nullopt;
  std::optional<bool> front_matter = boolean_option(env, options, "frontmatter", false);
  if (!front_matter) return std::nullopt;
  std::optional<RawHtmlMode> raw_html = raw_html_option(env, options);
  if (!raw_html) return std::nullopt;
  std::optional<bool> safe_urls = boolean_option(env, options, "safeUrls", false);
  if (!safe_urls) return std::nullopt;

  napi_value highlight = get_named(env, options, "highlight");
  const napi_valuetype highlight_type = type_of(env, highlight);
  if (highlight_type != napi_undefined) {
    if (highlight_type != napi_function) {
      return type_error(
          env, "option highlight must be a function, got " + describe_value(highlight, env));
    }
    // Checked after the type, so a highlight that is no function gets the type error in both
    // forms. An undefined highlight is accepted in the asynchronous form too.
    if (form == CallForm::Async) {
      return type_error(env,
                        "option highlight is not supported by " + std::string(function_name) +
                            ": it must run on the JavaScript thread; use the synchronous form");
    }
    // A plain handle, not a reference: it is valid only while the current native call lasts.
    request.highlight = highlight;
  }

  request.options.dialect = MarkdownOptions::for_extensions(*extensions);
  request.options.heading_ids = *heading_ids;
  request.options.front_matter = *front_matter;
  request.options.render.raw_html = *raw_html;
  request.options.render.safe_urls = *safe_urls;
  return request;
}

std::optional<ConversionRequest> read_conversion_request(CallContext& context,
                                                         std::string_view function_name,
                                                         CallForm form) {
  napi_env env = context.env();
  const std::optional<napi_value> source = context.argument(0);
  const std::optional<napi_value> options = context.argument(1);
  // The options are checked first: they say nothing about the source, and
  // a wrong option is worth reporting even for a source of the wrong type.
  std::optional<ConversionRequest> request =
      read_options(env, options ? *options : js_undefined(env), function_name, form);
  if (!request) return std::nullopt;

  std::string_view bytes;
  // The source is examined only after the options have been read. Their getters can run JavaScript
  // that changes or detaches the array, so the byte view must not be taken earlier.
  if (source && type_of(env, *source) == napi_string) {
    request->source = long_string_value(env, *source);
  } else if (source && uint8_array_bytes(env, *source, &bytes)) {
    // Checked before copying, which keeps the rule that a request's source is valid UTF-8.
    if (!source::is_valid_utf8(bytes)) {
      throw_error(env, ErrorClass::Error, "stream did not contain valid UTF-8");
      return std::nullopt;
    }
    request->source.append(bytes);
  } else {
    return type_error(env, std::string(function_name) +
                               " source must be a string or a Uint8Array, got " +
                               (source ? describe_value(*source, env) : std::string("undefined")));
  }
  return request;
}

}  // namespace tessaline::addon
