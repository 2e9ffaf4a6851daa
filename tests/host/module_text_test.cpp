#include "source/module_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "source/utf16_text.h"

namespace {

using tessaline::source::build_module_text;
using tessaline::source::check_result_length;
using tessaline::source::escape_template_literal;
using tessaline::source::finish_module_text_in_place;
using tessaline::source::kModuleTextStart;
using tessaline::source::measure_module_text;
using tessaline::source::utf8_to_utf16;
using tessaline::source::utf8_to_utf16_in_place;
using tessaline::source::utf8_to_utf16_template_escaped;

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

// The UTF-16 units of `utf8`, which is valid.
std::u16string utf16(std::string_view utf8) {
  auto out = std::make_unique<char16_t[]>(utf8.size());
  return std::u16string(out.get(), utf8_to_utf16(utf8, out.get()).value());
}

// The module text of `html` made as UTF-16 over the bytes of its UTF-8
// text, or nothing when the transcoder refuses; `units` as measured.
std::optional<std::u16string> in_place_utf16(std::string_view html, std::size_t units) {
  std::string text(kModuleTextStart);
  text.append(html);
  const std::size_t size = text.size();
  text.resize(std::max(size, 2 * units));
  const std::u16string end = u"`;";
  std::memcpy(text.data() + 2 * (units - end.size()), end.data(), 2 * end.size());
  if (!utf8_to_utf16_in_place(text.data(), size, kModuleTextStart.size(), units - end.size())) {
    return std::nullopt;
  }
  std::u16string units_text(units, u'\0');
  std::memcpy(units_text.data(), text.data(), 2 * units);
  return units_text;
}

// The other ways to the module text of `html` agree with the forward pass:
// escaping in place from the back, the measure of it, escaping while
// transcoding to UTF-16 in the room the measure gives (and no further), and
// transcoding over the UTF-8 bytes where the measure says it fits.
void expect_forms_agree(std::string_view html) {
  const std::string forward = build_module_text(html);
  EXPECT_EQ(in_place(html), forward) << testing::PrintToString(html);
  const auto shape = measure_module_text(html);
  const std::string escaped_html = escaped(html);
  EXPECT_EQ(shape.escapes, escaped_html.size() - html.size()) << testing::PrintToString(html);
  const bool ascii = std::none_of(html.begin(), html.end(), [](char c) { return (c & 0x80) != 0; });
  EXPECT_EQ(shape.ascii, ascii) << testing::PrintToString(html);
  const std::size_t room = html.size() + shape.escapes;
  auto out = std::make_unique<char16_t[]>(room + 1);
  out[room] = u'#';
  const auto length = utf8_to_utf16_template_escaped(html, out.get());
  EXPECT_EQ(out[room], u'#') << "wrote past its room: " << testing::PrintToString(html);
  ASSERT_TRUE(length) << testing::PrintToString(html);
  EXPECT_TRUE(std::u16string(out.get(), *length) == utf16(escaped_html))
      << testing::PrintToString(html);
  const std::u16string module = utf16(forward);
  EXPECT_EQ(shape.units, module.size()) << testing::PrintToString(html);
  if (shape.fits_in_place) {
    EXPECT_EQ(in_place_utf16(html, shape.units), module) << testing::PrintToString(html);
  }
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

// Escaping in place, from the back, and escaping while transcoding give
// the module text that the forward pass builds: for the cases above and
// for a backslash, a backtick, a "${", a lone "$", a carriage return and a
// two- and a three-byte character at every pair of positions in texts up
// to 40 bytes (both sides of the 16-byte blocks of the scans).
TEST(ModuleText, InPlaceAndTranscodedEqualTheForwardPass) {
  for (const std::string_view html :
       {"", "<p>plain</p>\n", "a\\b", "`code`", "${x}", "$x $ {x} $", "$${", "\\${", "\\`",
        "\r\n\r", "0123456789abcdef`x${y}\\z", "0123456789abcdef$", "$", "${", "`", "x$",
        "0123456789abcdef\xC3\xA9$", "\xF0\x9F\x98\x80`\xE2\x82\xAC${\r"}) {
    expect_forms_agree(html);
  }
  const std::string_view specials[] = {"\\", "`", "${", "$", "\r", "\xC3\xA9", "\xE2\x82\xAC"};
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t first = 0; first < length; ++first) {
      for (std::size_t second = first; second < length; ++second) {
        for (const std::string_view a : specials) {
          for (const std::string_view b : specials) {
            std::string html;
            // Filler bytes one above the specials ("]", "a", "%"), which a
            // word scan that is not exact byte by byte would take for them.
            for (std::size_t i = 0; i < length; ++i) html.push_back("a]%x"[i % 4]);
            if (second != first) html.replace(second, 1, b);
            html.replace(first, 1, a);
            expect_forms_agree(html);
          }
        }
      }
    }
  }
}

// Three-byte characters give fewer bytes of UTF-16 than of UTF-8: a text
// that starts with many of them does not fit in place, and the transcoder
// refuses it rather than overwrite what it has still to read. Later, after
// enough ASCII, they fit.
TEST(ModuleText, TranscodingInPlaceOnlyWhereItFits) {
  std::string cjk;
  for (int i = 0; i < 40; ++i) cjk += "\xE4\xB8\xAD";
  const auto early = measure_module_text(cjk + "<p>x</p>");
  EXPECT_FALSE(early.fits_in_place);
  EXPECT_EQ(in_place_utf16(cjk + "<p>x</p>", early.units), std::nullopt);
  const std::string late = "<p>" + std::string(100, 'a') + "</p>" + cjk;
  const auto shape = measure_module_text(late);
  EXPECT_TRUE(shape.fits_in_place);
  EXPECT_EQ(in_place_utf16(late, shape.units), utf16(build_module_text(late)));
  // Long texts, measured in runs of blocks: a mix of everything, and one
  // whose first run cannot be judged as a whole.
  std::string mixed;
  for (int i = 0; i < 300; ++i)
    mixed += "<p>a`b${c}\\d\r \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 $</p>\n";
  std::string cjk_first;
  for (int i = 0; i < 1500; ++i) cjk_first += i < 5 ? "\xE4\xB8\xAD" : "ab\xE4\xB8\xAD";
  for (const std::string& text : {mixed, cjk_first, cjk + mixed}) expect_forms_agree(text);
  EXPECT_TRUE(measure_module_text(mixed).fits_in_place);
  EXPECT_TRUE(measure_module_text(cjk_first).fits_in_place);
  EXPECT_FALSE(measure_module_text(cjk + mixed).fits_in_place);
  // A count that does not match the text is refused too.
  EXPECT_EQ(in_place_utf16(late, shape.units + 1), std::nullopt);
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
