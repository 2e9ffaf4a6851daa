/*
 * Gives access to the arguments of one call, fetched together on first use and then served from
 * memory. Up to four handles stay in the inline array; a longer list lives entirely in the vector,
 * so a non-empty vector tells argument() where to look.
 */
#include "addon/call_context.h"

#include "addon/internal_failure.h"
#include "addon/node_api_table.h"

namespace tessaline::addon {

std::optional<napi_value> CallContext::argument(std::size_t index) {
  if (!arguments_.fetched) fetch_arguments();
  if (index >= arguments_.count) return std::nullopt;
  if (!arguments_.spilled_handles.empty()) {
    return arguments_.spilled_handles[index];
  }
  return arguments_.inline_handles[index];
}

void CallContext::fetch_arguments() {
  const NodeApiTable& api = node_api();
  std::size_t count = arguments_.inline_handles.size();
  check_status(
      api.get_cb_info(env_, info_, &count, arguments_.inline_handles.data(), nullptr, nullptr),
      "napi_get_cb_info");
  // The host reports the real argument count, even beyond the capacity given. With 6 arguments,
  // count goes in as 4 and comes back as 6, so a second call fetches all 6 into the vector.
  if (count > arguments_.inline_handles.size()) {
    arguments_.spilled_handles.resize(count);
    std::size_t capacity = count;
    check_status(api.get_cb_info(env_, info_, &capacity, arguments_.spilled_handles.data(), nullptr,
                                 nullptr),
                 "napi_get_cb_info");
    if (capacity < count) count = capacity;
  }
  arguments_.count = count;
  // Set last, so that a failed fetch is not mistaken for a finished one.
  arguments_.fetched = true;
}

}  // namespace tessaline::addon
