// The per-call context handed from the call trampoline to process_markdown.
// The arguments are fetched from the host on the first access of any of them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "addon/node_api.h"

namespace tessaline::addon {

class CallContext {
 public:
  CallContext(napi_env env, napi_callback_info info) : info_(info), env_(env) {}
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  napi_env env() const { return env_; }

  // The handle of argument `index` (counting from 0), or nothing when the
  // call passed fewer arguments. May raise an InternalFailure.
  std::optional<napi_value> argument(std::size_t index);

 private:
  // Asks the host for the argument count and the handles of all arguments.
  void fetch_arguments();

  struct ArgumentList {
    bool fetched = false;
    std::size_t count = 0;
    // Calls rarely pass more than a few arguments; the rest spill over.
    std::array<napi_value, 4> inline_handles{};
    std::vector<napi_value> spilled_handles;
  };

  ArgumentList arguments_;
  napi_callback_info info_;
  napi_env env_;
};

}  // namespace tessaline::addon
