// Registration with the Node.js host and the trampoline every call of
// processMarkdown passes through.
#pragma once

#include "addon/call_context.h"
#include "addon/internal_failure.h"
#include "addon/node_api.h"
#include "addon/process_markdown.h"

namespace tessaline::addon {

// The text of every internal-failure error; the failure's message, when it
// has one, follows after ": ".
inline constexpr const char* kInternalFailurePrefix = "An internal error occurred in tessaline";

// Creates processMarkdown for `env` and stores it on `exports`.
napi_status main(napi_env env, napi_value exports);

// The Node-API callback of processMarkdown.
napi_value call_trampoline(napi_env env, napi_callback_info info) noexcept;

// What every function of the add-on does around its `body`: builds the
// call's context, hands the outcome back to the host, turns an internal
// failure into a thrown Error and ends the call quietly when the
// environment is shutting down.
napi_value run_call(napi_env env, napi_callback_info info, Outcome (*body)(CallContext&)) noexcept;

// Replaces any pending exception with an Error for `failure`.
void throw_internal_failure(napi_env env, const InternalFailure& failure);

}  // namespace tessaline::addon

extern "C" __attribute__((visibility("default"))) napi_value napi_register_module_v1(
    napi_env env, napi_value exports);
