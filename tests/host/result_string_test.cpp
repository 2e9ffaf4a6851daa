// How the result reaches the host: short results are copied as UTF-8, long
// ASCII ones handed over as Latin-1, long others as UTF-16. Whatever the
// host does with a buffer it is given (keeps it, copies it, lets it go at
// once), the string is the same, each buffer is freed once, and the
// external memory the add-on reports comes back to zero.
#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"

namespace {

using Mode = fake_host::Behaviour::ExternalStrings;
using fake_host::call;
using fake_host::log_line;
using fake_host::run_in_child;

std::string repeated(const std::string& unit, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += unit;
  return out;
}

struct Document {
  const char* name;
  std::string markdown;
  std::string module_text;  // what processMarkdown returns for it
  std::string made_by;      // the function that should make the string
};

std::vector<Document> documents() {
  const std::string ascii = repeated("word ", 1000) + "word";
  const std::string wide = repeated("w\xC3\xA9 \xE2\x82\xAC ", 600) + "\xF0\x9F\x98\x80";
  // Past a MiB of UTF-16, which is written over the UTF-8 bytes.
  const std::string huge = repeated("w\xC3\xA9 \xE2\x82\xAC ", 120000) + "\xF0\x9F\x98\x80";
  return {
      {"empty", "", "export default ``;", "napi_create_string_utf8"},
      {"short", "\xC3\xA9t\xC3\xA9", "export default `<p>\xC3\xA9t\xC3\xA9</p>\n`;",
       "napi_create_string_utf8"},
      {"long ASCII", ascii, "export default `<p>" + ascii + "</p>\n`;",
       "node_api_create_external_string_latin1"},
      {"long ASCII with escapes", "`${`\\" + ascii,
       "export default `<p><code>\\${</code>\\\\" + ascii + "</p>\n`;",
       "node_api_create_external_string_latin1"},
      {"long non-ASCII", wide, "export default `<p>" + wide + "</p>\n`;",
       "node_api_create_external_string_utf16"},
      {"huge non-ASCII", huge, "export default `<p>" + huge + "</p>\n`;",
       "node_api_create_external_string_utf16"},
  };
}

TEST(ResultString, IsTheSameWhateverTheHostDoesWithTheBuffer) {
  for (Mode mode : {Mode::Keep, Mode::Copy, Mode::FinaliseAtOnce}) {
    auto result = run_in_child([mode] {
      fake_host::behaviour().external_strings = mode;
      auto register_module = fake_host::load_addon();
      napi_env__ env;
      napi_value exports = env.object();
      register_module(&env, exports);
      napi_value function = exports->properties["processMarkdown"];
      for (const Document& d : documents()) {
        const std::string file = fake_host::temp_file(d.markdown);
        const std::string outcome = call(&env, function, {env.string(file), env.boolean(false)});
        log_line(std::string(d.name) + ": " +
                 (outcome == "string " + d.module_text ? "same string" : outcome) + " from " +
                 env.values.back().made_by);
      }
      const std::size_t kept = env.finalisers.size();
      const bool reported = env.external_memory > 0;
      env.collect();
      log_line("kept " + std::to_string(kept) + ", reported " + (reported ? "some" : "none") +
               ", balance " + std::to_string(env.external_memory) + ", damaged " +
               std::to_string(env.damaged_buffers));
    });
    std::string expected;
    for (const Document& d : documents()) {
      expected += std::string(d.name) + ": same string from " + d.made_by + "\n";
    }
    expected += mode == Mode::Keep ? "kept 4, reported some, balance 0, damaged 0\n"
                                   : "kept 0, reported none, balance 0, damaged 0\n";
    EXPECT_EQ(result.log, expected) << static_cast<int>(mode);
    EXPECT_EQ(result.stderr_text, "");
    EXPECT_EQ(result.exit_code, 0);
  }
}

TEST(ResultString, BuffersAreFreedWhenTheEnvironmentIsGone) {
  auto result = run_in_child([] {
    auto register_module = fake_host::load_addon();
    napi_env__ env;
    napi_value exports = env.object();
    register_module(&env, exports);
    napi_value function = exports->properties["htmlOfText"];
    call(&env, function, {env.string(repeated("a", 5000)), env.boolean(false)});
    call(&env, function, {env.string(repeated("\xC3\xA9", 3000)), env.boolean(false)});
    log_line("kept " + std::to_string(env.finalisers.size()));
    env.collect(/*environment_gone=*/true);
    log_line("damaged " + std::to_string(env.damaged_buffers));
  });
  EXPECT_EQ(result.log, "kept 2\ndamaged 0\n");
  EXPECT_EQ(result.stderr_text, "");
  EXPECT_EQ(result.exit_code, 0);
}

// A host that cannot make a handed-over string fails the call the way a
// host that cannot make a copied one does.
TEST(ResultString, AFailedHandOverIsTheOverflowFailure) {
  for (const char* failing :
       {"node_api_create_external_string_latin1", "node_api_create_external_string_utf16"}) {
    auto result = run_in_child([failing] {
      fake_host::behaviour().failing_call = failing;
      auto register_module = fake_host::load_addon();
      napi_env__ env;
      napi_value exports = env.object();
      register_module(&env, exports);
      napi_value function = exports->properties["htmlOfText"];
      const std::string text = failing == std::string("node_api_create_external_string_utf16")
                                   ? repeated("\xC3\xA9", 3000)
                                   : repeated("a", 5000);
      log_line(call(&env, function, {env.string(text), env.boolean(false)}));
      log_line("finalisers left " + std::to_string(env.finalisers.size()));
    });
    EXPECT_NE(result.log.find("threw Error An internal error occurred in tessaline: result string "
                              "overflowed: the module text is "),
              std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("finalisers left 0\n"), std::string::npos) << result.log;
  }
}

}  // namespace
