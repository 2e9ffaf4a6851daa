// A host without napi_get_version cannot be checked, so loading ends.
#include <gtest/gtest.h>
#include <signal.h>

#include "fake_host.h"

namespace {

TEST(MissingVersion, LoadingEndsTheProcess) {
  auto result = fake_host::run_in_child([] {
    auto register_module = fake_host::load_addon();
    napi_env__ env;
    register_module(&env, env.object());
    fake_host::log_line("registered");
  });
  EXPECT_EQ(result.log, "");
  EXPECT_TRUE(result.stderr_text.starts_with("Failed to find N-API version")) << result.stderr_text;
  EXPECT_EQ(result.signal, SIGABRT);
}

}  // namespace
