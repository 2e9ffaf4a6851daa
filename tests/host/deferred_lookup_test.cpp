// A host that lacks napi_create_object, which only the functions beside
// processMarkdown use: the add-on looks those functions up on the first call
// that needs them, so loading it and converting files says nothing, and the
// warning comes with the first call of markdownToHtml.
#include <gtest/gtest.h>

#include "fake_host.h"

namespace {

using fake_host::call;
using fake_host::log_line;
using fake_host::run_in_child;

void register_and_convert(bool then_markdown_to_html) {
  auto register_module = fake_host::load_addon();
  napi_env__ env;
  napi_value exports = env.object();
  register_module(&env, exports);
  std::string file = fake_host::temp_file("# a\n");
  log_line(
      call(&env, exports->properties["processMarkdown"], {env.string(file), env.boolean(false)}));
  if (then_markdown_to_html) {
    log_line("markdownToHtml");
    call(&env, exports->properties["markdownToHtml"], {env.string("# a\n")});
  }
}

TEST(DeferredLookup, LoadingAndProcessMarkdownLookNothingElseUp) {
  auto result = run_in_child([] { register_and_convert(false); });
  EXPECT_EQ(result.log, "string export default `<h1>a</h1>\n`;\n");
  EXPECT_EQ(result.stderr_text, "");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(DeferredLookup, TheFirstCallOfTheStringApiWarnsOfTheMissingFunction) {
  auto result = run_in_child([] { register_and_convert(true); });
  EXPECT_TRUE(
      result.log.starts_with("string export default `<h1>a</h1>\n`;\n"
                             "markdownToHtml\n"))
      << result.log;
  EXPECT_TRUE(result.stderr_text.starts_with("WARN: ")) << result.stderr_text;
  EXPECT_NE(result.stderr_text.find("napi_create_object"), std::string::npos) << result.stderr_text;
}

}  // namespace
