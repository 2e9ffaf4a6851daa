#include "addon/module_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tessaline::addon::build_module_text;
using tessaline::addon::check_result_length;
using tessaline::addon::escape_template_literal;

std::string escaped(std::string_view html) {
  std::string out;
  escape_template_literal(html, out);
  return out;
}

TEST(ModuleText, EscapesWhatCouldEndOrSubstituteInATemplateLiteral) {
  struct Case {
    std::string html;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"<p>plain</p>\n", "<p>plain</p>\n"},
      {"a\\b", "a\\\\b"},
      {"`code`", "\\`code\\`"},
      {"${x}", "\\${x}"},
      {"$x $ {x} $", "$x $ {x} $"},  // no brace right after: unchanged
      {"$${", "$\\${"},
      {"\\${", "\\\\\\${"},
      {"\\`", "\\\\\\`"},
      {"\r\n\r", "\r\n\r"},                // carriage returns stay
      {"\\u0041 \\n", "\\\\u0041 \\\\n"},  // no escape sequence can form
      // Past the first eight bytes, where the scan works a word at a time.
      {"0123456789abcdef`x${y}\\z", "0123456789abcdef\\`x\\${y}\\\\z"},
      {"0123456789abcdef$", "0123456789abcdef$"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escaped(c.html), c.expected) << testing::PrintToString(c.html);
  }
}

TEST(ModuleText, AppendsToWhatTheOutputHolds) {
  std::string out = "head:";
  escape_template_literal("`", out);
  EXPECT_EQ(out, "head:\\`");
}

TEST(ModuleText, WrapsTheEscapedHtmlAsTheDefaultExport) {
  EXPECT_EQ(build_module_text(""), "export default ``;");
  EXPECT_EQ(build_module_text("<p>`a`</p>\n"),
            "export default `<p>\\`a\\`</p>\n`;");
}

TEST(ModuleText, ResultLengthLimitRejectsFromTheLimitOn) {
  EXPECT_EQ(check_result_length(9, 10), std::nullopt);
  EXPECT_EQ(check_result_length(10, 10),
            "result string overflowed: the module text is 10 bytes long");
  EXPECT_EQ(check_result_length(11, 10),
            "result string overflowed: the module text is 11 bytes long");
  EXPECT_EQ(
      check_result_length(2147483646, tessaline::addon::kResultLengthLimit),
      std::nullopt);
  EXPECT_NE(
      check_result_length(2147483647, tessaline::addon::kResultLengthLimit),
      std::nullopt);
}

}  // namespace
