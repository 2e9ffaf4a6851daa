// A host without the optional string functions: the add-on loads without a
// warning and copies every result as UTF-8. A host with UTF-16 strings but
// no external ones is given long non-ASCII results in UTF-16 to copy.
#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"

namespace {

TEST(ResultStringFallback, CopiesEveryResultAndWarnsOfNothing) {
  auto result = fake_host::run_in_child([] {
    auto register_module = fake_host::load_addon();
    napi_env__ env;
    napi_value exports = env.object();
    register_module(&env, exports);
    napi_value function = exports->properties["htmlOfText"];
    for (const std::string& text : {std::string(5000, 'a'), std::string(5000, 'a') + "\xC3\xA9"}) {
      const std::string outcome =
          fake_host::call(&env, function, {env.string(text), env.boolean(false)});
      fake_host::log_line((outcome == "string <p>" + text + "</p>\n" ? "same string" : outcome) +
                          " from " + env.values.back().made_by);
    }
  });
#ifdef FAKE_HOST_WITHOUT_EXTERNAL_STRINGS
  const char* wide_from = "napi_create_string_utf16";
#else
  const char* wide_from = "napi_create_string_utf8";
#endif
  EXPECT_EQ(result.log, std::string("same string from napi_create_string_utf8\n") +
                            "same string from " + wide_from + "\n");
  EXPECT_EQ(result.stderr_text, "");
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
