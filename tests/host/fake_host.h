// A stand-in for the Node.js host: it exports its own Node-API functions
// (the add-on finds them in this program's symbol table), keeps JavaScript
// values in plain structs, and can be told to answer a call with a failure.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "addon/node_api.h"

struct napi_value__ {
  enum class Kind { Undefined, Boolean, String, Object, Function, Error, TypeError };
  Kind kind = Kind::Undefined;
  bool boolean = false;
  std::string text;  // a string's bytes, a function's name, an error's message
  std::map<std::string, napi_value> properties;  // of an object
  napi_callback callback = nullptr;              // of a function
  void* data = nullptr;                          // of a function
  bool has_code = false;                         // of an error
  // Of a string: the function that made it, e.g. "napi_create_string_utf8".
  std::string made_by;
};

struct napi_env__ {
  std::deque<napi_value__> values;  // a deque keeps handles stable
  napi_value pending_exception = nullptr;

  // The finalisers of external strings still alive, and the balance of the
  // add-on's reports of external memory.
  struct Finaliser {
    napi_finalize callback;
    void* data;
    void* hint;
    std::string text;  // what the buffer held when it was handed over
    std::size_t length;
    bool utf16;
  };
  std::vector<Finaliser> finalisers;
  std::int64_t external_memory = 0;
  int damaged_buffers = 0;  // buffers that changed while the host held them
  // Collects every external string: checks each buffer, then runs and
  // forgets the finalisers. As a dying environment does, Node.js passes no
  // environment to finalisers that run while it is torn down.
  void collect(bool environment_gone = false);

  napi_value make(napi_value__ value) {
    values.push_back(std::move(value));
    return &values.back();
  }
  napi_value string(std::string text);
  napi_value boolean(bool value);
  napi_value undefined();
  napi_value object();
};

struct napi_callback_info__ {
  std::vector<napi_value> arguments;
  void* data = nullptr;
};

namespace fake_host {

// What the host does differently from a well-behaved Node.js. Set it before
// the add-on is loaded; it is shared by every environment.
struct Behaviour {
  std::uint32_t version = 8;
  // The named function answers `failure_status` instead of doing its work;
  // with `failure_throws` it also leaves an exception pending first.
  std::string failing_call;
  napi_status failure_status = napi_generic_failure;
  bool failure_throws = false;
  // napi_create_string_utf8 fails for strings that start with this text.
  std::string refused_string_prefix;
  // What the external-string functions do with the buffer they are given:
  // keep it until collect(); copy it and run the finaliser at once, saying
  // so; or run the finaliser at once without copying (as for an empty
  // string, which needs no buffer).
  enum class ExternalStrings { Keep, Copy, FinaliseAtOnce };
  ExternalStrings external_strings = ExternalStrings::Keep;
};

Behaviour& behaviour();
std::atomic<int>& get_version_calls();

// The add-on's registration entry, loaded with dlopen on first use.
using RegisterModule = napi_value (*)(napi_env, napi_value);
RegisterModule load_addon();

// Calls `function` with `arguments` the way Node.js would and describes the
// outcome: "string TEXT", "threw Error MESSAGE", "threw TypeError MESSAGE",
// with " (code)" appended when the error carries a code.
std::string call(napi_env env, napi_value function, std::vector<napi_value> arguments);

// Describes exports.processMarkdown: "function NAME" or "absent".
std::string describe_export(napi_value exports);

// The result of running a scenario in a child process.
struct ChildResult {
  std::string log;  // what the scenario wrote with `log_line`
  std::string stdout_text;
  std::string stderr_text;
  int exit_code = -1;  // -1 when a signal ended the child
  int signal = 0;
};

// Runs `scenario` in a fresh child process, so that the add-on's once-only
// setup happens anew, and collects what it wrote.
template <typename Scenario>
ChildResult run_in_child(Scenario scenario);

void log_line(const std::string& line);

// A temporary file holding `content`; its path.
std::string temp_file(const std::string& content);

ChildResult run_in_child_impl(void (*body)(void*), void* context);

template <typename Scenario>
ChildResult run_in_child(Scenario scenario) {
  return run_in_child_impl([](void* context) { (*static_cast<Scenario*>(context))(); }, &scenario);
}

}  // namespace fake_host
