// The events the inline pass yields for one inline sequence, including the
// fields the HTML never shows (link kinds, reference labels) and the
// lifetime of texts the parser builds itself.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/document_context.h"
#include "markdown/inline/inline_parser.h"
#include "markdown/markdown_options.h"

namespace tessaline::markdown {
namespace {

const char* element_name(ElementKind e) {
  switch (e) {
    case ElementKind::Emphasis:
      return "em";
    case ElementKind::StrongEmphasis:
      return "strong";
    case ElementKind::Strikethrough:
      return "del";
    case ElementKind::Link:
      return "link";
    case ElementKind::Image:
      return "image";
    default:
      return "block";
  }
}

const char* link_kind_name(LinkKind k) {
  switch (k) {
    case LinkKind::Inline:
      return "inline";
    case LinkKind::FullReference:
      return "full";
    case LinkKind::CollapsedReference:
      return "collapsed";
    case LinkKind::ShortcutReference:
      return "shortcut";
    case LinkKind::UriAutolink:
      return "uri";
    case LinkKind::EmailAutolink:
      return "email";
  }
  return "?";
}

// One line per event; adjacent texts are joined first, since the parser
// may split a text into pieces wherever it likes.
std::string describe(const std::vector<RenderEvent>& events) {
  std::string out;
  std::string pending_text;
  bool has_text = false;
  auto flush = [&] {
    if (has_text) out += "text(" + pending_text + ")\n";
    pending_text.clear();
    has_text = false;
  };
  for (const RenderEvent& e : events) {
    if (e.kind == EventKind::Text) {
      pending_text += e.text;
      has_text = true;
      continue;
    }
    flush();
    switch (e.kind) {
      case EventKind::Open:
        out += std::string("open ") + element_name(e.element);
        if (e.element == ElementKind::Link || e.element == ElementKind::Image) {
          out += std::string(" ") + link_kind_name(e.link_kind) +
                 " dest=" + std::string(e.destination()) + " title=" + std::string(e.title()) +
                 " label=" + std::string(e.reference_label());
        }
        out += "\n";
        break;
      case EventKind::Close:
        out += std::string("close ") + element_name(e.element) + "\n";
        break;
      case EventKind::CodeSpan:
        out += "code(" + std::string(e.text) + ")\n";
        break;
      case EventKind::InlineRawHtml:
        out += "html(" + std::string(e.text) + ")\n";
        break;
      case EventKind::FootnoteRef:
        out += "footnote(" + std::string(e.label()) + ")\n";
        break;
      case EventKind::SoftBreak:
        out += "soft\n";
        break;
      case EventKind::HardBreak:
        out += "hard\n";
        break;
      default:
        out += "other\n";
        break;
    }
  }
  flush();
  return out;
}

struct EventCase {
  const char* name;
  const char* content;
  const char* expected;
};

class InlineEventsTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(InlineEventsTest, YieldsEvents) {
  const EventCase& c = GetParam();
  DocumentContext document(c.content, MarkdownOptions::extended());
  document.references.add("Ref", "/r", "T");
  document.references.add("other", "/o", "");
  document.references.add("A longer label of words", "/l", "");
  document.references.add("x\\]y", "/e", "");
  // Labels no link text can have: the "]" or "[" in a code span still ends
  // or breaks the label.
  document.references.add("a `]` b", "/no", "");
  document.references.add("a `[` b", "/no", "");
  document.footnote_labels.insert("n");
  InlineParser parser(document);
  std::vector<RenderEvent> events;
  parser.parse(c.content, InlineContainer::Block, events);
  EXPECT_EQ(describe(events), c.expected) << "content: " << c.content;
}

INSTANTIATE_TEST_SUITE_P(
    LinkFields, InlineEventsTest,
    ::testing::Values(
        EventCase{"inline", "[a](/u 't')",
                  "open link inline dest=/u title=t label=\ntext(a)\nclose link\n"},
        EventCase{"inline_escapes_resolved", "[a](/&amp;\\* \"&quot;\\\"\")",
                  "open link inline dest=/&* title=\"\" label=\ntext(a)\nclose link\n"},
        EventCase{"full_reference_keeps_written_label", "[a][REF]",
                  "open link full dest=/r title=T label=REF\ntext(a)\nclose link\n"},
        EventCase{"collapsed", "[ref][]",
                  "open link collapsed dest=/r title=T label=ref\ntext(ref)\nclose link\n"},
        EventCase{"shortcut", "[Other]",
                  "open link shortcut dest=/o title= label=Other\ntext(Other)\nclose link\n"},
        EventCase{"collapsed_long_label", "[a LONGER label of Words][]",
                  "open link collapsed dest=/l title= label=a LONGER label of Words\n"
                  "text(a LONGER label of Words)\nclose link\n"},
        EventCase{"shortcut_escaped_bracket", "[X\\]y]",
                  "open link shortcut dest=/e title= label=X\\]y\ntext(X]y)\nclose link\n"},
        EventCase{"shortcut_bracket_in_code_span", "[a `]` b]", "text([a )\ncode(])\ntext( b])\n"},
        EventCase{"shortcut_open_bracket_in_code_span", "[a `[` b]",
                  "text([a )\ncode([)\ntext( b])\n"},
        EventCase{"image_full", "![*x*][ref]",
                  "open image full dest=/r title=T label=ref\nopen em\ntext(x)\n"
                  "close em\nclose image\n"},
        EventCase{"uri_autolink_as_written", "<http://a/&amp;\\*>",
                  "open link uri dest=http://a/&amp;\\* title= label=\n"
                  "text(http://a/&amp;\\*)\nclose link\n"},
        EventCase{"email_autolink_is_bare", "<me@example.com>",
                  "open link email dest=me@example.com title= label=\n"
                  "text(me@example.com)\nclose link\n"},
        EventCase{"footnote_reference", "x[^N] y", "text(x)\nfootnote(N)\ntext( y)\n"},
        EventCase{"breaks", "a  \nb\\\nc\nd",
                  "text(a)\nhard\ntext(b)\nhard\ntext(c)\nsoft\ntext(d)\n"},
        EventCase{"raw_html_and_code", "<b x='1'>`c`</b>",
                  "html(<b x='1'>)\ncode(c)\nhtml(</b>)\n"}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return info.param.name; });

// Texts the parser builds (decoded references, code spans joined from
// several lines) must stay valid until the next parse, however much of them
// one inline sequence needs.
TEST(InlineStorageTest, BuiltTextsSurviveUntilTheNextParse) {
  std::string content;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    content += "&#x263A;`a\nb`";
    expected +=
        "\xE2\x98\xBA"
        "a b";
  }
  DocumentContext document(content, MarkdownOptions::plain());
  InlineParser parser(document);
  std::vector<RenderEvent> events;
  parser.parse(content, InlineContainer::Block, events);
  std::string joined;
  for (const RenderEvent& e : events) joined += e.text;
  EXPECT_EQ(joined, expected);
}

// The event producer clears events with zero stores and then sets the
// kind, which is only right while a default event is all zero bytes apart
// from its kind.
TEST(InlineBatchTest, DefaultEventIsZeroApartFromItsKind) {
  const RenderEvent event{};
  unsigned char bytes[sizeof(RenderEvent)];
  std::memcpy(bytes, &event, sizeof bytes);
  const std::size_t kind_at = offsetof(RenderEvent, kind);
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    if (i >= kind_at && i < kind_at + sizeof(EventKind)) continue;
    ASSERT_EQ(bytes[i], 0) << "byte " << i;
  }
}

// Events taken one at a time are those taken in batches, across many batch
// boundaries; a text is never split where two pieces lie side by side (a
// batch boundary must not cut one); a new start() abandons what was left of
// the previous sequence.
TEST(InlineBatchTest, SingleEventsAndBatchesAgree) {
  std::string content;
  for (int i = 0; i < 500; ++i) content += "*a* `c` [l](/u) **b _d_** ~~s~~\\n&amp;x\n";
  // Three events a line, the first made of two pieces ("*" left unpaired
  // and "a "), so that batch ends fall between those pieces too.
  for (int i = 0; i < 2000; ++i) content += "*a `c`\n";
  DocumentContext document(content, MarkdownOptions::extended());
  InlineParser parser(document);

  parser.start(content, InlineContainer::Block);
  std::vector<RenderEvent> batched;
  std::size_t batches = 0;
  for (auto batch = parser.next_batch(); !batch.empty(); batch = parser.next_batch()) {
    batched.insert(batched.end(), batch.begin(), batch.end());
    ++batches;
  }
  EXPECT_GT(batches, 2u);

  parser.start(content, InlineContainer::Block);
  std::vector<RenderEvent> single;
  RenderEvent event;
  while (parser.next(event)) single.push_back(event);
  ASSERT_EQ(single.size(), batched.size());
  EXPECT_EQ(describe(single), describe(batched));
  for (std::size_t i = 1; i < single.size(); ++i) {
    const RenderEvent& a = single[i - 1];
    const RenderEvent& b = single[i];
    EXPECT_FALSE(a.kind == EventKind::Text && b.kind == EventKind::Text &&
                 a.text.data() + a.text.size() == b.text.data())
        << "text split at event " << i;
  }

  // Events written into a caller's buffer, of any room from two on, are
  // the same; the write that ends the sequence says so, and none before it
  // does; a sequence of no events ends with its first, empty write.
  for (const std::size_t room : {std::size_t{2}, std::size_t{7}, std::size_t{300}}) {
    parser.start(content, InlineContainer::Block);
    std::vector<RenderEvent> written;
    std::vector<RenderEvent> buffer(room);
    for (bool last = false; !last;) {
      const std::size_t count = parser.fill(buffer.data(), room, last);
      ASSERT_TRUE(last || count > 0) << "room " << room;
      written.insert(written.end(), buffer.begin(), buffer.begin() + count);
    }
    EXPECT_EQ(describe(written), describe(batched)) << "room " << room;
  }
  RenderEvent slots[4];
  bool last = false;
  parser.start("", InlineContainer::Block);
  EXPECT_EQ(parser.fill(slots, 4, last), 0u);
  EXPECT_TRUE(last);
  parser.start("*x*", InlineContainer::Block);
  EXPECT_EQ(parser.fill(slots, 4, last), 3u);
  EXPECT_TRUE(last);

  parser.start(content, InlineContainer::Block);
  ASSERT_FALSE(parser.next_batch().empty());
  parser.start("*x*", InlineContainer::Block);
  std::vector<RenderEvent> restarted;
  while (parser.next(event)) restarted.push_back(event);
  EXPECT_EQ(describe(restarted), "open em\ntext(x)\nclose em\n");
}

// Nesting as deep as the input likes must not use the call stack.
TEST(InlineNestingTest, DeepNestingDoesNotExhaustTheStack) {
  constexpr int kDepth = 100000;
  struct Deep {
    std::string content;
    std::size_t opens;
  };
  std::string links;
  for (int i = 0; i < kDepth; ++i) links += "[";
  links += "a";
  for (int i = 0; i < kDepth; ++i) links += "](u)";
  std::string images;
  for (int i = 0; i < kDepth; ++i) images += "![";
  images += "a";
  for (int i = 0; i < kDepth; ++i) images += "](u)";
  std::string emphasis;
  for (int i = 0; i < kDepth; ++i) emphasis += "*a ";
  emphasis += "b";
  for (int i = 0; i < kDepth; ++i) emphasis += " a*";
  std::string tildes;
  for (int i = 0; i < kDepth; ++i) tildes += "~~a ";
  tildes += "b";
  for (int i = 0; i < kDepth; ++i) tildes += " a~~";
  // Links cannot hold links: only the innermost one is made. Images can.
  const Deep cases[] = {{links, 1}, {images, kDepth}, {emphasis, kDepth}, {tildes, kDepth}};
  for (const Deep& c : cases) {
    DocumentContext document(c.content, MarkdownOptions::extended());
    InlineParser parser(document);
    std::vector<RenderEvent> events;
    parser.parse(c.content, InlineContainer::Block, events);
    std::size_t opens = 0;
    std::size_t closes = 0;
    for (const RenderEvent& e : events) {
      opens += e.kind == EventKind::Open;
      closes += e.kind == EventKind::Close;
    }
    EXPECT_EQ(opens, c.opens) << c.content.substr(0, 12);
    EXPECT_EQ(closes, c.opens) << c.content.substr(0, 12);
  }
}

}  // namespace
}  // namespace tessaline::markdown
