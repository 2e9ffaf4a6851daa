// A host that lacks napi_get_value_bool: the add-on still loads, warns about
// the missing function, and works until that function would be needed.
#include <gtest/gtest.h>
#include <signal.h>

#include "fake_host.h"

namespace {

using fake_host::call;
using fake_host::log_line;
using fake_host::run_in_child;

// Registers the add-on, logs the export and makes one call whose second argument decides whether
// napi_get_value_bool is needed. A string is turned away by the type check before that, while a
// boolean has to be read. Both tests run this in a child process and check its log, stderr and
// ending.
void register_and_call(bool pass_a_boolean) {
  auto register_module = fake_host::load_addon();
  napi_env__ env;
  napi_value exports = env.object();
  register_module(&env, exports);
  log_line(fake_host::describe_export(exports));
  napi_value function = exports->properties["processMarkdown"];
  std::string empty = fake_host::temp_file("");
  log_line(call(&env, function,
                {env.string(empty), pass_a_boolean ? env.boolean(true) : env.string("yes")}));
}

TEST(MissingFunction, WarnsAndLoads) {
  auto result = run_in_child([] { register_and_call(false); });
  EXPECT_EQ(result.log,
            "function tessaline::process_markdown\n"
            "threw TypeError failed to downcast any to boolean\n");
  EXPECT_TRUE(result.stderr_text.starts_with("WARN: ")) << result.stderr_text;
  EXPECT_NE(result.stderr_text.find("napi_get_value_bool"), std::string::npos);
  // The first newline must also be the last character, so a second line of output would fail this.
  EXPECT_EQ(result.stderr_text.find('\n'), result.stderr_text.size() - 1)
      << "expected exactly one line: " << result.stderr_text;
  EXPECT_EQ(result.exit_code, 0);
}

TEST(MissingFunction, CallingItEndsTheProcess) {
  auto result = run_in_child([] { register_and_call(true); });
  EXPECT_EQ(result.log, "function tessaline::process_markdown\n");
  // The leading newline requires an earlier line, here the load warning, before the fatal message.
  EXPECT_NE(result.stderr_text.find("\nNode-API symbol has not been loaded\n"), std::string::npos)
      << result.stderr_text;
  EXPECT_EQ(result.signal, SIGABRT);
}

}  // namespace
