// Registration and the call trampoline, seen from a host that provides its
// own Node-API. Each scenario runs in a fresh child process because the
// add-on's setup runs once per process.
#include <gtest/gtest.h>
#include <signal.h>

#include <barrier>
#include <thread>

#include "fake_host.h"

namespace {

using fake_host::Behaviour;
using fake_host::call;
using fake_host::describe_export;
using fake_host::log_line;
using fake_host::run_in_child;

// Loads the add-on inside child processes, registers it on fake environments, calls the exported
// function and compares what each child logged, printed and ended with. The lambda given to
// run_in_child does the work and writes its findings with log_line; the parent only checks the
// returned result. Faults come from fake_host::behaviour(), and the moment it is assigned decides
// what they hit: before load_addon they reach registration, after register_module only the calls
// that follow. The tables cover the possible endings of a failure: a JavaScript Error, a call that
// returns nothing, exports left without the function, or SIGABRT.
constexpr const char* kVersionWarning =
    "Minimum required Node-API version 8, found 7.\n\n"
    "See the Node-API support matrix for more details: "
    "https://nodejs.org/api/n-api.html#node-api-version-matrix\n";

// Start of the message a JavaScript caller sees for an internal failure. It stands alone when the
// failure has no message text, and is followed by ": " and the text when it has one.
constexpr const char* kPrefix = "An internal error occurred in tessaline";

// A host whose `call` answers `status`, leaving an exception pending first
// when `throws` is set.
Behaviour failing(const char* call, napi_status status = napi_generic_failure,
                  bool throws = false) {
  // With the default status the expected reports read "status 9", the number of
  // napi_generic_failure; napi_pending_exception reads as 10 and napi_invalid_arg as 1.
  Behaviour behaviour;
  behaviour.failing_call = call;
  behaviour.failure_status = status;
  behaviour.failure_throws = throws;
  return behaviour;
}

// A host that cannot create strings starting with `prefix`.
Behaviour refusing_strings(const char* prefix) {
  Behaviour behaviour;
  behaviour.refused_string_prefix = prefix;
  return behaviour;
}

// Gives nullptr when the property is absent. Looking it up with find, not with operator[], keeps
// the lookup from adding an empty entry to the exports under test.
napi_value process_markdown_of(napi_value exports) {
  auto found = exports->properties.find("processMarkdown");
  return found == exports->properties.end() ? nullptr : found->second;
}

TEST(Registration, StoresTheNamedFunctionAndItConverts) {
  auto result = run_in_child([] {
    auto register_module = fake_host::load_addon();
    napi_env__ env;
    napi_value exports = env.object();
    // Both properties exist before registration: the first must be overwritten by the add-on's
    // function, the second must survive untouched.
    exports->properties["processMarkdown"] = env.string("replaced");
    exports->properties["other"] = env.string("kept");
    napi_value returned = register_module(&env, exports);
    log_line(returned == exports ? "exports returned" : "other value returned");
    log_line(describe_export(exports));
    log_line("other: " + exports->properties["other"]->text);

    napi_value function = process_markdown_of(exports);
    // An empty file converts to empty HTML, so each successful call below gives just the wrapper,
    // "export default ``;". The log lines expected further down follow the order of these calls.
    std::string empty = fake_host::temp_file("");
    log_line(call(&env, function, {env.string(empty), env.boolean(false)}));
    log_line(call(&env, function, {env.string(empty), env.boolean(true)}));
    // More arguments than the trampoline keeps inline; the extra are ignored.
    log_line(call(&env, function,
                  {env.string(empty), env.boolean(false), env.undefined(), env.undefined(),
                   env.undefined(), env.undefined()}));
    // No arguments and one argument must give the same error, so the count is judged before any
    // value is converted.
    log_line(call(&env, function, {}));
    log_line(call(&env, function, {env.string(empty)}));
    // The first argument is the wrong one here and the second is valid; the next call reverses
    // this, so each type error is tied to its own position.
    log_line(call(&env, function, {env.boolean(true), env.boolean(true)}));
    log_line(call(&env, function, {env.string(empty), env.string("true")}));
    log_line(call(&env, function, {env.string("/nonexistent/file.md"), env.boolean(true)}));
  });
  EXPECT_EQ(result.log,
            "exports returned\n"
            "function tessaline::process_markdown\n"
            "other: kept\n"
            "string export default ``;\n"
            "string export default ``;\n"
            "string export default ``;\n"
            "threw TypeError not enough arguments\n"
            "threw TypeError not enough arguments\n"
            "threw TypeError failed to downcast any to string\n"
            "threw TypeError failed to downcast any to boolean\n"
            "threw Error Failed to read file /nonexistent/file.md: "
            "No such file or directory (os error 2)\n");
  EXPECT_EQ(result.stderr_text, "");
  EXPECT_EQ(result.stdout_text, "");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(Registration, OldHostVersionWarnsOnceAndTheModuleWorks) {
  auto result = run_in_child([] {
    // Has to be in place before registration, because the add-on asks for the version once per
    // process and would not notice a later change.
    fake_host::behaviour().version = 7;
    auto register_module = fake_host::load_addon();
    napi_env__ main_env, worker_env;
    napi_value main_exports = main_env.object();
    napi_value worker_exports = worker_env.object();
    register_module(&main_env, main_exports);
    register_module(&worker_env, worker_exports);
    log_line(describe_export(main_exports));
    log_line(describe_export(worker_exports));
    // Function values belong to the environment that made them, so sharing the setup must not lead
    // to one environment's function being stored in another's exports.
    log_line(process_markdown_of(main_exports) == process_markdown_of(worker_exports)
                 ? "one function shared"
                 : "one function per environment");
    log_line("version asked " + std::to_string(fake_host::get_version_calls().load()) + " time");
    std::string empty = fake_host::temp_file("");
    log_line(call(&worker_env, process_markdown_of(worker_exports),
                  {worker_env.string(empty), worker_env.boolean(true)}));
  });
  EXPECT_EQ(result.log,
            "function tessaline::process_markdown\n"
            "function tessaline::process_markdown\n"
            "one function per environment\n"
            "version asked 1 time\n"
            "string export default ``;\n");
  // Comparing the whole of stderr, rather than searching in it, is what proves that two
  // registrations print the warning once.
  EXPECT_EQ(result.stderr_text, kVersionWarning);
  EXPECT_EQ(result.exit_code, 0);
}

TEST(Registration, ConcurrentRegistrationsShareOneSetup) {
  auto result = run_in_child([] {
    fake_host::behaviour().version = 7;
    auto register_module = fake_host::load_addon();
    constexpr int kThreads = 8;
    // Each thread builds its environment first and then waits here, so the register_module calls
    // start together and compete for the one-time setup.
    std::barrier start(kThreads);
    // Sized before any thread starts, so each thread writes only its own element and no lock is
    // needed. The elements are read after the joins.
    std::vector<std::string> exported(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      // The index is captured by value because the loop changes it while threads run. The rest can
      // be captured by reference, since every thread is joined before these locals go away.
      threads.emplace_back([&, i] {
        napi_env__ env;
        napi_value exports = env.object();
        start.arrive_and_wait();
        register_module(&env, exports);
        exported[i] = describe_export(exports);
      });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& line : exported) log_line(line);
    log_line("version asked " + std::to_string(fake_host::get_version_calls().load()) + " time");
  });
  std::string expected;
  // The 8 must match kThreads, which is local to the child's lambda and out of reach here.
  for (int i = 0; i < 8; ++i) expected += "function tessaline::process_markdown\n";
  EXPECT_EQ(result.log, expected + "version asked 1 time\n");
  EXPECT_EQ(result.stderr_text, kVersionWarning);
  EXPECT_EQ(result.exit_code, 0);
}

// One row of a table: the fault to set up and the exact log and stderr the child must then
// produce. Both the trampoline and the registration failure tests use it.
struct FailureCase {
  const char* name;
  Behaviour behaviour;
  std::string log;
  std::string stderr_text;
};

// A broken invariant during a call reaches JavaScript as one Error.
TEST(Trampoline, InternalFailuresBecomeOneError) {
  // The caller's Error names no Node-API function or status; that detail goes to stderr only. In
  // the overflow row the length is that of the text for an empty file: "export default " is 15
  // bytes, and "``;" adds 3, making 18.
  const FailureCase cases[] = {
      {"unexpected status, no message text", failing("napi_get_value_bool"),
       std::string("threw Error ") + kPrefix + "\n",
       "tessaline: internal failure: napi_get_value_bool answered with "
       "status 9\n"},
      {"a pending exception is discarded",
       failing("napi_get_value_bool", napi_pending_exception, true),
       std::string("threw Error ") + kPrefix + "\n",
       "tessaline: internal failure: napi_get_value_bool answered with "
       "status 10\n"},
      {"result string refused, with message text", refusing_strings("export default"),
       std::string("threw Error ") + kPrefix +
           ": result string overflowed: the module text is 18 bytes long\n",
       "tessaline: internal failure: result string overflowed: the module "
       "text is 18 bytes long\n"},
      {"a type check fails", failing("napi_typeof", napi_invalid_arg),
       std::string("threw Error ") + kPrefix + "\n",
       "tessaline: internal failure: napi_typeof answered with status 1\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = run_in_child([&c] {
      auto register_module = fake_host::load_addon();
      napi_env__ env;
      napi_value exports = env.object();
      register_module(&env, exports);
      // Assigned after registration, so that setup succeeds and the fault meets only the call
      // below.
      fake_host::behaviour() = c.behaviour;
      std::string empty = fake_host::temp_file("");
      log_line(call(&env, process_markdown_of(exports), {env.string(empty), env.boolean(false)}));
    });
    EXPECT_EQ(result.log, c.log);
    EXPECT_EQ(result.stderr_text, c.stderr_text);
    EXPECT_EQ(result.exit_code, 0);
  }
}

// A terminated worker's environment refuses new values and throws with the
// pending-exception or closing status; the call then ends quietly, with no
// value, no report and no abort.
TEST(Trampoline, AnEnvironmentShuttingDownEndsTheCallQuietly) {
  struct Case {
    const char* name;
    Behaviour behaviour;
    bool missing_file;  // the call throws a read error, else it converts
  };
  // The same function, napi_create_string_utf8, serves the error message and the result, so
  // missing_file selects which of the two is being made when it fails.
  const Case cases[] = {
      {"the error cannot be created", failing("napi_create_error", napi_pending_exception), true},
      {"the error cannot be thrown", failing("napi_throw", napi_closing), true},
      {"the message cannot be created", failing("napi_create_string_utf8", napi_cannot_run_js),
       true},
      {"the result cannot be created", failing("napi_create_string_utf8", napi_pending_exception),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = run_in_child([&c] {
      auto register_module = fake_host::load_addon();
      napi_env__ env;
      napi_value exports = env.object();
      register_module(&env, exports);
      std::string path = c.missing_file ? "/nonexistent" : fake_host::temp_file("# a\n");
      fake_host::behaviour() = c.behaviour;
      log_line(call(&env, process_markdown_of(exports), {env.string(path), env.boolean(false)}));
      // Back to a host without faults: the second call must give its normal outcome, which shows
      // that the quiet ending left nothing behind in the environment or the add-on.
      fake_host::behaviour() = Behaviour();
      log_line(call(&env, process_markdown_of(exports), {env.string(path), env.boolean(false)}));
    });
    EXPECT_EQ(result.log, std::string("returned nothing\n") +
                              (c.missing_file ? "threw Error Failed to read file /nonexistent: No "
                                                "such file or directory (os error 2)\n"
                                              : "string export default `<h1>a</h1>\n`;\n"));
    EXPECT_EQ(result.stderr_text, "");
    EXPECT_EQ(result.exit_code, 0);
  }
}

// Registration that cannot store the function returns exports without it.
TEST(Registration, FailuresLeaveExportsWithoutTheFunction) {
  // Only the first row leaves an exception pending, because only there does the host throw. The
  // same function failing without an exception ends the process instead, as the fatal table below
  // has it.
  const FailureCase cases[] = {
      {"function creation throws", failing("napi_create_function", napi_pending_exception, true),
       "exports returned\nabsent\nexception pending\n", ""},
      {"key cannot be created", refusing_strings("processMarkdown"),
       "exports returned\nabsent\nno exception\n", ""},
      {"property cannot be set", failing("napi_set_property", napi_object_expected),
       "exports returned\nabsent\nno exception\n", ""},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = run_in_child([&c] {
      // Set before loading, since registration itself has to meet the fault.
      fake_host::behaviour() = c.behaviour;
      auto register_module = fake_host::load_addon();
      napi_env__ env;
      napi_value exports = env.object();
      napi_value returned = register_module(&env, exports);
      log_line(returned == exports ? "exports returned" : "other value");
      log_line(describe_export(exports));
      log_line(env.pending_exception ? "exception pending" : "no exception");
    });
    EXPECT_EQ(result.log, c.log);
    EXPECT_EQ(result.stderr_text, c.stderr_text);
    EXPECT_EQ(result.exit_code, 0);
  }
}

struct FatalCase {
  const char* name;
  Behaviour behaviour;
  bool during_call;  // the failure is set up after registration
  std::string stderr_text;
};

// Where no JavaScript caller can receive an error, the process ends.
TEST(Registration, UnrecoverableFailuresEndTheProcess) {
  // In the last row the missing file first calls for an ordinary read error. Creating it fails and
  // is reported as an internal failure, then creating the Error for that fails too, which gives
  // the second line and the abort. With napi_pending_exception in place of status 9, the same
  // function failing ends the call quietly.
  const FatalCase cases[] = {
      {"version cannot be read", failing("napi_get_version"), false,
       "napi_get_version answered with status 9\n"},
      {"function creation fails", failing("napi_create_function"), false,
       "napi_create_function answered with status 9\n"},
      {"callback data cannot be fetched", failing("napi_get_cb_info"), true,
       "napi_get_cb_info answered with status 9\n"},
      {"the internal failure cannot be thrown", failing("napi_create_error"), true,
       "tessaline: internal failure: napi_create_error answered with status "
       "9\nnapi_create_error answered with status 9\n"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = run_in_child([&c] {
      if (!c.during_call) fake_host::behaviour() = c.behaviour;
      auto register_module = fake_host::load_addon();
      napi_env__ env;
      napi_value exports = env.object();
      register_module(&env, exports);
      // Reached only when registration survives, so an empty log places the abort before this
      // point.
      log_line("registered");
      fake_host::behaviour() = c.behaviour;
      log_line(call(&env, process_markdown_of(exports),
                    {env.string("/nonexistent"), env.boolean(false)}));
    });
    EXPECT_EQ(result.log, c.during_call ? "registered\n" : "");
    EXPECT_EQ(result.stderr_text, c.stderr_text);
    EXPECT_EQ(result.signal, SIGABRT);
  }
}

}  // namespace
