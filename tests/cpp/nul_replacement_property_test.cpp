// A NUL byte reads as U+FFFD: converting a document gives, byte for byte,
// what converting it with each NUL replaced gives, with every option. The
// documents are made of fragments of every construct, NULs put into them at
// random places.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/render_document.h"

namespace tessaline {
namespace {

using namespace std::string_view_literals;

// "sv" keeps the NULs in the fragments that hold one.
constexpr std::string_view kFragments[] = {
    "# Heading\n"sv,
    "## *a* `b` {#id .cls key=val}\n"sv,
    "Setext\n===\n"sv,
    "---\n"sv,
    "```js title\ncode\n```\n"sv,
    "~~~\n~~~ x\n"sv,
    "    indented\n"sv,
    "> quote\n"sv,
    "- item\n"sv,
    "1. first\n"sv,
    "- [ ] task\n"sv,
    "- [x] done\n"sv,
    "<div>\nhtml\n</div>\n"sv,
    "<!-- c -->\n"sv,
    "<pre>\nx\n</pre>\n"sv,
    "| a | b |\n| - | :-: |\n| c | d |\n"sv,
    "[^n]: note\n"sv,
    "[ref]: /url \"title\"\n"sv,
    "[Ref Label]: <dest x> 'titled'\n"sv,
    "*em*"sv,
    "**strong**"sv,
    "_u_"sv,
    "__uu__"sv,
    "~~del~~"sv,
    "~s~"sv,
    "`code`"sv,
    "``co`de``"sv,
    "[text](/dest \"t\")"sv,
    "[text](<a b> (t))"sv,
    "![alt *x*](/img.png 'ti')"sv,
    "[ref]"sv,
    "[Ref Label][]"sv,
    "[x][ref label]"sv,
    "[^n]"sv,
    "<http://a.b/c>"sv,
    "<me@example.com>"sv,
    "<a href=x y='z'>"sv,
    "</a>"sv,
    "<?pi?>"sv,
    "<!DECL>"sv,
    "<![CDATA[x]]>"sv,
    "&amp;"sv,
    "&#35;"sv,
    "\\*"sv,
    "\\\n"sv,
    "  \n"sv,
    "\n"sv,
    "\n\n"sv,
    " "sv,
    "\t"sv,
    "word"sv,
    "a*b*c"sv,
    "*(*x*)*"sv,
    "**_"sv,
    "["sv,
    "]"sv,
    "("sv,
    ")"sv,
    "|"sv,
    "!"sv,
    "<"sv,
    ">"sv,
    "\""sv,
    "'"sv,
    "="sv,
    "{"sv,
    "}"sv,
    "#"sv,
    "."sv,
    "^"sv,
    "\xC3\xA9"sv,
    "\xE2\x82\xAC"sv,
    "*"sv,
    "_"sv,
    "~"sv,
    "`"sv,
    "\xEF\xBF\xBD"sv,
    "java\0script:"sv,
    "[^\0]: nul\n"sv,
    "[\0]: /n\n"sv,
    "[\0]"sv,
    "[\xEF\xBF\xBD]"sv,
    "[^\xEF\xBF\xBD]"sv,
    "# T {\0 #\0 .\0}\n"sv,
};

// Each NUL grows from one byte to three, so a text holding n of them ends up 2n bytes longer. Byte
// positions in the two documents therefore differ after the first NUL, and only what they convert
// to can be compared.
std::string with_replacement(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\0') {
      out += "\xEF\xBF\xBD";
    } else {
      out += c;
    }
  }
  return out;
}

// Joins 1 to 24 fragments, each with up to two NULs more than it came with. The result depends on
// how many numbers are drawn and in what order, so adding a draw or a fragment changes the
// documents that a given seed produces.
std::string document(std::mt19937& random) {
  std::string text;
  // Added outside the loop, so no NUL is inserted into this block itself, and it stands at the
  // very start of the text.
  if (random() % 8 == 0) text += "---\ntitle: x\n---\n";
  const std::size_t pieces = 1 + random() % 24;
  for (std::size_t i = 0; i < pieces; ++i) {
    std::string_view fragment = kFragments[random() % std::size(kFragments)];
    std::string piece(fragment);
    for (std::size_t k = random() % 3; k > 0; --k) {
      // The "+ 1" lets a NUL land after the last byte as well as before the first. The size is
      // read again for each insertion, because the previous one made the piece longer.
      piece.insert(piece.begin() + static_cast<std::ptrdiff_t>(random() % (piece.size() + 1)),
                   '\0');
    }
    text += piece;
  }
  return text;
}

// Echoes the code and the language it is given, so that a NUL in either
// would show in the HTML.
class EchoHighlighter final : public CodeHighlighter {
 public:
  // Nothing is escaped and no tag is closed: the tests compare bytes, so the output need not be
  // well-formed HTML.
  bool highlight(std::string_view code, std::string_view language, std::string& out) override {
    out.append("<code data-lang=\"").append(language).append("\">").append(code);
    return true;
  }
};

// Flattens a result into one string, so that a single comparison covers the HTML, the headings and
// the front matter, and a failure prints all three. A heading of depth 2 with text "T" and id "t"
// adds the line "#2 T id=t"; one without an id shows "-" in its place.
std::string describe(const RenderedDocument& result) {
  std::string text(result.html.view());
  for (std::size_t i = 0; i < result.headings.size(); ++i) {
    const HeadingView heading = result.headings[i];
    text += "\n#" + std::to_string(heading.depth) + " " + std::string(heading.text) +
            " id=" + std::string(heading.id.value_or("-"));
  }
  // The label is written even when the front matter is empty, so an empty block and an absent one
  // do not compare equal.
  if (result.front_matter) text += "\nfront matter: " + *result.front_matter;
  return text;
}

// Gives 2 * 32 * 3 = 192 combinations: the extensions, five switches held as bits of `flags`, and
// the raw HTML mode. With flags at 19 (16 + 2 + 1), for example, heading ids, heading collection
// and the highlighter are on.
std::vector<DocumentOptions> every_option() {
  std::vector<DocumentOptions> all;
  // Static because the options keep a plain pointer to it and are used after this function has
  // returned.
  static EchoHighlighter highlighter_instance;
  EchoHighlighter* highlighter = &highlighter_instance;
  for (const bool extensions : {false, true}) {
    for (int flags = 0; flags < 32; ++flags) {
      for (const RawHtmlMode mode : {RawHtmlMode::Keep, RawHtmlMode::Escape, RawHtmlMode::Omit}) {
        DocumentOptions options;
        options.dialect = MarkdownOptions::for_extensions(extensions);
        options.heading_ids = (flags & 1) != 0;
        options.collect_headings = (flags & 2) != 0;
        options.front_matter = (flags & 4) != 0;
        options.render.safe_urls = (flags & 8) != 0;
        if ((flags & 16) != 0) options.render.highlighter = highlighter;
        options.render.raw_html = mode;
        all.push_back(options);
      }
    }
  }
  return all;
}

// Places where a byte count decides: a lone NUL in a heading attribute block
// is a three-byte piece, not an ignored one-byte piece.
TEST(NulReplacementProperty, NulCountsAsThreeBytesInHeadingAttributePieces) {
  constexpr std::string_view kCases[] = {
      "# Title {#\t\0}\n"sv,
      "# Title {\0}\n"sv,
      "Title {#t \0=\0}\n===\n"sv,
  };
  DocumentOptions option;
  option.dialect = MarkdownOptions::for_extensions(true);
  for (const std::string_view source : kCases) {
    RenderedDocument ours;
    RenderedDocument expected;
    render_document(source, option, ours);
    render_document(with_replacement(source), option, expected);
    EXPECT_EQ(ours.html.view(), expected.html.view())
        << testing::PrintToString(std::string(source));
    // Equality alone would also hold if both conversions dropped the attribute, so the replacement
    // character must really appear in the HTML.
    EXPECT_NE(ours.html.view().find("\xEF\xBF\xBD"), std::string::npos) << ours.html.view();
  }
}

TEST(NulReplacementProperty, NulConvertsAsTheReplacementCharacterWithEveryOption) {
  const std::vector<DocumentOptions> options = every_option();
  // The fixed seed makes each run build the same documents, so a failure can be repeated.
  std::mt19937 random(20240613);
  std::size_t with_nul = 0;
  for (int n = 0; n < 20000; ++n) {
    const std::string source = document(random);
    // Without a NUL both sources would be identical and the comparison would prove nothing.
    if (source.find('\0') == std::string::npos) continue;
    ++with_nul;
    const std::string replaced = with_replacement(source);
    // Each document under a few of the options; all of them over the run.
    for (int k = 0; k < 4; ++k) {
      // Drawn with repetition, so one document may meet the same options twice.
      const DocumentOptions& option = options[random() % options.size()];
      RenderedDocument ours;
      RenderedDocument expected;
      render_document(source, option, ours);
      render_document(replaced, option, expected);
      ASSERT_EQ(describe(ours), describe(expected))
          << "document: " << testing::PrintToString(source);
      // The two results could still agree on a NUL that conversion itself wrote into both, which
      // the comparison above would let through.
      ASSERT_EQ(ours.html.view().find('\0'), std::string::npos);
    }
  }
  // Keeps the test from passing emptily: over half of the 20000 documents must have held a NUL and
  // been compared.
  EXPECT_GT(with_nul, 10000u);
}

}  // namespace
}  // namespace tessaline
