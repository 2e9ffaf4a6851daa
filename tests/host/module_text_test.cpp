#include "source/module_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tessaline::source::build_module_text;
using tessaline::source::check_result_length;
using tessaline::source::escape_template_literal;
using tessaline::source::finish_module_text_in_place;
using tessaline::source::kModuleTextStart;

std::string in_place(std::string_view html) {
  std::string text(kModuleTextStart);
  text.append(html);
  finish_module_text_in_place(text);
  return text;
}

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
      {"\r\n\r", "\\r\n\\r"},              // a template literal would read a raw CR as LF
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
  EXPECT_EQ(build_module_text("<p>`a`</p>\n"), "export default `<p>\\`a\\`</p>\n`;");
}

// Escaping in place, from the back, gives the module text that the
// forward pass builds: for the cases above and for a backslash, a backtick,
// a "${", a lone "$" and a carriage return at every pair of positions in texts up to 40 bytes
// (both sides of the word boundaries of the scan from the back).
TEST(ModuleText, InPlaceEqualsTheForwardPass) {
  for (const std::string_view html :
       {"", "<p>plain</p>\n", "a\\b", "`code`", "${x}", "$x $ {x} $", "$${", "\\${", "\\`",
        "\r\n\r", "0123456789abcdef`x${y}\\z", "0123456789abcdef$", "$", "${", "`", "x$"}) {
    EXPECT_EQ(in_place(html), build_module_text(html)) << testing::PrintToString(html);
  }
  const std::string_view specials[] = {"\\", "`", "${", "$", "\r"};
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t first = 0; first < length; ++first) {
      for (std::size_t second = first; second < length; ++second) {
        for (const std::string_view a : specials) {
          for (const std::string_view b : specials) {
            std::string html;
            // Filler bytes one above the specials ("]", "a", "%"), which a
            // word scan that is not exact byte by byte would take for them.
            for (std::size_t i = 0; i < length; ++i) html.push_back("a]%x"[i % 4]);
            html.replace(second, 1, b);
            html.replace(first, 1, a);
            EXPECT_EQ(in_place(html), build_module_text(html)) << testing::PrintToString(html);
          }
        }
      }
    }
  }
}

TEST(ModuleText, ResultLengthLimitRejectsFromTheLimitOn) {
  EXPECT_EQ(check_result_length(9, 10), std::nullopt);
  EXPECT_EQ(check_result_length(10, 10),
            "result string overflowed: the module text is 10 bytes long");
  EXPECT_EQ(check_result_length(11, 10),
            "result string overflowed: the module text is 11 bytes long");
  EXPECT_EQ(check_result_length(2147483646, tessaline::source::kResultLengthLimit), std::nullopt);
  EXPECT_NE(check_result_length(2147483647, tessaline::source::kResultLengthLimit), std::nullopt);
}

}  // namespace
