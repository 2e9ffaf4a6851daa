// The body of processMarkdown(filePath, extensions).
#pragma once

#include <string>

#include "addon/call_context.h"
#include "addon/node_api.h"
#include "source/source_conversion.h"

namespace tessaline::addon {

// What a call hands back: the result string, or nothing because a
// JavaScript exception is now pending.
class Outcome {
 public:
  static Outcome value(napi_value handle) { return Outcome(handle); }
  static Outcome thrown() { return Outcome(nullptr); }

  bool is_thrown() const { return handle_ == nullptr; }
  napi_value handle() const { return handle_; }

 private:
  explicit Outcome(napi_value handle) : handle_(handle) {}
  napi_value handle_;
};

// Checks the arguments, reads and converts the file and returns the module
// text. Bad arguments and unreadable files end with Outcome::thrown(); a
// broken invariant raises an InternalFailure.
Outcome process_markdown(CallContext& context);

// Reads the file at `path` and returns its HTML or module text as a string;
// a read failure, and memory running out, throw "Failed to read file PATH:
// REASON".
// What the result is handed back as.
enum class ResultValue { String, Bytes };

Outcome convert_file(napi_env env, const std::string& path, bool extensions,
                     source::ResultForm form, ResultValue value = ResultValue::String);

}  // namespace tessaline::addon
