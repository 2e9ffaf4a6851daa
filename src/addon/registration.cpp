/*
 * Puts the add-on's functions on the exports object and supplies the error handling around their
 * calls. The host enters at napi_register_module_v1, which fills the function table before main
 * creates the functions through it. Later calls arrive at a trampoline and reach run_body,
 * directly for processMarkdown and by way of run_call where the extra table entries are needed;
 * there the C++ exceptions it knows end the call or become JavaScript ones. Where a failed
 * Node-API call can be neither returned as a status nor thrown, require_success ends the process.
 */
#include "addon/registration.h"

#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "addon/async_conversion.h"
#include "addon/call_context.h"
#include "addon/fatal.h"
#include "addon/html_conversion.h"
#include "addon/node_api_table.h"
#include "addon/process_markdown.h"
#include "addon/render_markdown.h"

namespace tessaline::addon {
namespace {

constexpr std::string_view kFunctionName = "tessaline::process_markdown";
constexpr std::string_view kPropertyName = "processMarkdown";

// Outside the trampoline's catch a failed call cannot be reported to
// JavaScript, so it ends the process.
void require_success(napi_status status, const char* call) {
  if (status != napi_ok) {
    end_process(std::string(call) + " answered with status " +
                std::to_string(static_cast<int>(status)));
  }
}

// Stores a function named `name` on `exports`, for the helpers beside
// processMarkdown.
napi_status add_function(napi_env env, napi_value exports, std::string_view name,
                         napi_callback callback) {
  const NodeApiTable& api = node_api();
  napi_value function;
  napi_status status =
      api.create_function(env, name.data(), name.size(), callback, nullptr, &function);
  // The first failing status goes back as it is, and `function` or `key` is not used after a
  // failed call, which need not have set it.
  if (status != napi_ok) return status;
  napi_value key;
  status = api.create_string_utf8(env, name.data(), name.size(), &key);
  if (status != napi_ok) return status;
  return api.set_property(env, exports, key, function);
}

}  // namespace

napi_status main(napi_env env, napi_value exports) {
  const NodeApiTable& api = node_api();
  napi_value function;
  napi_status status = api.create_function(env, kFunctionName.data(), kFunctionName.size(),
                                           call_trampoline, nullptr, &function);
  // A pending exception has to be let through before the next line, which would end the process
  // for it; the caller gets the status instead.
  if (status == napi_pending_exception) return status;
  require_success(status, "napi_create_function");

  napi_value key;
  status = api.create_string_utf8(env, kPropertyName.data(), kPropertyName.size(), &key);
  if (status != napi_ok) return status;
  status = api.set_property(env, exports, key, function);
  if (status != napi_ok) return status;
  status = add_function(env, exports, "htmlOfFile", html_of_file_trampoline);
  if (status != napi_ok) return status;
  status = add_function(env, exports, "htmlBytesOfFile", html_bytes_of_file_trampoline);
  if (status != napi_ok) return status;
  status = add_function(env, exports, "htmlOfText", html_of_text_trampoline);
  if (status != napi_ok) return status;
  // The string API with options.
  static constexpr struct {
    std::string_view name;
    napi_callback callback;
  } kConversions[] = {
      {"markdownToHtml", markdown_to_html_trampoline},
      {"renderMarkdownParts", render_markdown_trampoline},
      {"markdownToHtmlAsync", markdown_to_html_async_trampoline},
      {"renderMarkdownPartsAsync", render_markdown_async_trampoline},
  };
  for (const auto& conversion : kConversions) {
    status = add_function(env, exports, conversion.name, conversion.callback);
    if (status != napi_ok) return status;
  }
  return napi_ok;
}

namespace {

napi_value run_body(napi_env env, napi_callback_info info, Outcome (*body)(CallContext&)) noexcept {
  void* data = nullptr;
  require_success(node_api().get_cb_info(env, info, nullptr, nullptr, nullptr, &data),
                  "napi_get_cb_info");
  CallContext context(env, info);
  // The function is noexcept, so an exception that none of these handlers takes ends the process.
  try {
    Outcome outcome = body(context);
    return outcome.is_thrown() ? nullptr : outcome.handle();
  } catch (const EnvironmentClosing&) {
    return nullptr;
  } catch (const InternalFailure& failure) {
    throw_internal_failure(env, failure);
    return nullptr;
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the steps that report it themselves (a few
    // bytes for a message): still an error for the caller, not an abort.
    throw_internal_failure(env, InternalFailure::with_message("out of memory"));
    return nullptr;
  }
}

}  // namespace

// processMarkdown needs none of the functions that ensure_node_api_extras
// finds.
napi_value call_trampoline(napi_env env, napi_callback_info info) noexcept {
  return run_body(env, info, process_markdown);
}

napi_value run_call(napi_env env, napi_callback_info info, Outcome (*body)(CallContext&)) noexcept {
  // Has to come before the body: until it has run, the extra entries still hold the placeholder
  // that ends the process, or null for the optional ones. Later calls find the work done and go
  // straight on.
  ensure_node_api_extras();
  return run_body(env, info, body);
}

void throw_internal_failure(napi_env env, const InternalFailure& failure) {
  // Reported first, so that the line is written even when an environment that is shutting down
  // takes no exception.
  std::fprintf(stderr, "tessaline: internal failure: %s\n", failure.report().c_str());

  // With the message "out of memory" this becomes "An internal error occurred in tessaline: out of
  // memory"; without one the prefix stands alone.
  std::string message = kInternalFailurePrefix;
  if (failure.message()) {
    message += ": ";
    message += *failure.message();
  }
  // An environment that is shutting down can take no error: the call ends
  // without one. Any other failure here ends the process.
  auto proceed = [](napi_status status, const char* call) {
    if (is_shutting_down(status)) return false;
    require_success(status, call);
    return true;
  };
  const NodeApiTable& api = node_api();
  bool pending = false;
  if (!proceed(api.is_exception_pending(env, &pending), "napi_is_exception_pending")) return;
  napi_value discarded;
  // An exception left pending would make napi_throw answer napi_pending_exception, and `proceed`
  // would then end the process, so the old one is taken off first and dropped.
  if (pending && !proceed(api.get_and_clear_last_exception(env, &discarded),
                          "napi_get_and_clear_last_exception")) {
    return;
  }
  napi_value text;
  if (!proceed(api.create_string_utf8(env, message.data(), message.size(), &text),
               "napi_create_string_utf8")) {
    return;
  }
  napi_value error;
  if (!proceed(api.create_error(env, nullptr, text, &error), "napi_create_error")) return;
  proceed(api.throw_error(env, error), "napi_throw");
}

}  // namespace tessaline::addon

napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  // main calls through the table, so the entries must be in place before it runs; a second
  // environment in the process finds them already set.
  tessaline::addon::ensure_node_api_setup(env);
  tessaline::addon::main(env, exports);
  return exports;
}
