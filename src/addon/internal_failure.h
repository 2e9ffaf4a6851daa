// The add-on's exception for a broken invariant: a Node-API call that answers
// with a status it should not, or a result the host cannot take. Only the
// call trampoline catches it; bad input is never reported this way.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "addon/node_api.h"

namespace tessaline::addon {

class InternalFailure : public std::exception {
 public:
  // A Node-API call answered with `status`. The failure carries no message
  // text for JavaScript; the call and the status go into the report.
  static InternalFailure unexpected_status(const char* call, napi_status status) {
    return InternalFailure(
        std::string(call) + " answered with status " + std::to_string(static_cast<int>(status)),
        std::nullopt);
  }

  // A failure whose `message` becomes part of the thrown error's message.
  static InternalFailure with_message(std::string message) {
    std::string report = message;
    return InternalFailure(std::move(report), std::move(message));
  }

  const std::optional<std::string>& message() const { return message_; }

  // One line for standard error naming what went wrong.
  const std::string& report() const { return report_; }
  const char* what() const noexcept override { return report_.c_str(); }

 private:
  InternalFailure(std::string report, std::optional<std::string> message)
      : report_(std::move(report)), message_(std::move(message)) {}

  std::string report_;
  std::optional<std::string> message_;
};

// Whether `status` says that the environment is shutting down (its worker
// was terminated, or the process is exiting): JavaScript can no longer run
// there, so a call can only end without a value. Not a broken invariant.
inline bool is_shutting_down(napi_status status) {
  return status == napi_pending_exception || status == napi_closing || status == napi_cannot_run_js;
}

// Raises an InternalFailure unless `status` is success.
inline void check_status(napi_status status, const char* call) {
  if (status != napi_ok) throw InternalFailure::unexpected_status(call, status);
}

// Raised where creating or throwing an error, or creating the result, tells
// that the environment is shutting down. The call trampoline ends the call
// quietly with no value, as Node's own functions do then: there is nobody
// left to receive an error.
struct EnvironmentClosing {};

// check_status for the calls that create or throw a value a terminated
// environment can no longer take.
inline void check_creation_status(napi_status status, const char* call) {
  if (is_shutting_down(status)) throw EnvironmentClosing{};
  check_status(status, call);
}

}  // namespace tessaline::addon
