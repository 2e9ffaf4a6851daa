/*
 * Feeds hand-built event streams to the HTML renderer and compares the exact text it writes, with
 * no parser involved. Small builders make the events and put detail records in a static store, so
 * that the pointer inside an event stays valid. A list-backed source then hands the events to
 * render_html, which appends to a string; many tests are tables of named cases run through one
 * shared loop. The strings, spans and heading decorations that events refer to belong to the tests
 * and must live until rendering ends.
 */
#include "html/html_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {
namespace {

// Hands out a fixed list of events, as the parser would.
class VectorSource {
 public:
  explicit VectorSource(std::vector<RenderEvent> events) : events_(std::move(events)) {}
  // The caller's event is assigned only when there is one to give. At the end it keeps its last
  // value, and further calls go on returning false because position_ stops at the size.
  bool next(RenderEvent& event) {
    if (position_ == events_.size()) return false;
    event = events_[position_++];
    return true;
  }

 private:
  std::vector<RenderEvent> events_;
  std::size_t position_ = 0;
};

// Taking the list by value lets a case's const events be copied in, so the same case can be
// rendered alone and then reused inside a longer stream. Each call starts with an empty output
// string.
std::string render(std::vector<RenderEvent> events) {
  VectorSource source(std::move(events));
  std::string out;
  render_html(source, out);
  return out;
}

using E = ElementKind;

// Detail records for the events built here; like the parser's, they outlive
// the events that point at them.
const EventDetail* keep(const EventDetail& detail) {
  static std::deque<EventDetail> details;
  // Adding at the end of a deque leaves references to its earlier elements valid, so pointers
  // already stored in events survive later calls; a vector could move its records when it grows.
  // Nothing is ever removed, so a record lasts until the program ends. Pointers inside the record
  // are copied as pointers, and what they point at is not kept here.
  return &details.emplace_back(detail);
}

// A detail record with one field set, the rest at their defaults.
template <typename Field, typename Value>
EventDetail detail_with(Field BlockDetail::*field, Value value) {
  EventDetail detail;
  // The member pointer chooses the field, so one helper covers values of different types:
  // &BlockDetail::start with 7 gives a record whose start is 7.
  detail.block.*field = value;
  return detail;
}

EventDetail link_detail(std::string_view destination, std::string_view title) {
  return EventDetail::for_link(destination, title, {});
}

RenderEvent open(ElementKind element) { return RenderEvent::open(element); }
RenderEvent close(ElementKind element) { return RenderEvent::close(element); }
RenderEvent text(std::string_view s) { return RenderEvent::leaf(EventKind::Text, s); }
RenderEvent code_span(std::string_view s) { return RenderEvent::leaf(EventKind::CodeSpan, s); }
RenderEvent raw(std::string_view s) { return RenderEvent::leaf(EventKind::RawHtml, s); }
RenderEvent inline_raw(std::string_view s) {
  return RenderEvent::leaf(EventKind::InlineRawHtml, s);
}
RenderEvent soft_break() { return RenderEvent::leaf(EventKind::SoftBreak); }
RenderEvent hard_break() { return RenderEvent::leaf(EventKind::HardBreak); }
RenderEvent thematic_break() { return RenderEvent::leaf(EventKind::ThematicBreak); }
RenderEvent task(bool checked) {
  RenderEvent event = RenderEvent::leaf(EventKind::TaskMarker);
  // The checked state is a field of the event itself, so no detail record is needed. True adds
  // checked="" to the input element, false leaves that attribute out.
  event.checked = checked;
  return event;
}
RenderEvent footnote_ref(std::string_view label) {
  RenderEvent event = RenderEvent::leaf(EventKind::FootnoteRef, label);
  return event;
}
RenderEvent footnote_open(std::string_view label) {
  RenderEvent event = open(E::FootnoteDefinition);
  // The label travels in the text field, the same place footnote_ref passes it. The two must carry
  // equal text for a reference and its definition to share a number.
  event.text = label;
  return event;
}
RenderEvent heading_open(std::uint8_t level, const HeadingDecoration* decoration = nullptr) {
  RenderEvent event = open(E::Heading);
  event.level = level;
  // The record holds the pointer, not a copy of the decoration, so the caller's HeadingDecoration
  // must stay alive until the events have been rendered. With a null pointer the event keeps
  // whatever detail open() gave it.
  if (decoration != nullptr) event.detail = keep(detail_with(&BlockDetail::heading, decoration));
  return event;
}
RenderEvent heading_close(std::uint8_t level) {
  RenderEvent event = close(E::Heading);
  // The closing event carries the level as well, so a test must pass the same number to
  // heading_open and heading_close to describe one heading.
  event.level = level;
  return event;
}
RenderEvent bullet_list() { return open(E::List); }
RenderEvent ordered_list(std::uint64_t start) {
  RenderEvent event = open(E::List);
  // This flag is what sets an ordered list's opening apart from the one bullet_list makes; the
  // number itself sits in the detail record. A start of 7 gives start="7", while 1 gives a plain
  // ol tag.
  event.has_start = true;
  event.detail = keep(detail_with(&BlockDetail::start, start));
  return event;
}
RenderEvent list_close(bool ordered) {
  RenderEvent event = close(E::List);
  // The closing event says for itself whether the list was ordered, so it has to agree with the
  // opening: true after ordered_list, false after bullet_list.
  event.ordered = ordered;
  return event;
}
RenderEvent fenced_code(std::string_view info) {
  RenderEvent event = open(E::CodeBlock);
  // The info string counts only for a fenced block. Without this flag the renderer writes no
  // language class, which the IndentedBlock case checks.
  event.fenced = true;
  event.detail = keep(detail_with(&BlockDetail::info_string, info));
  return event;
}
RenderEvent link_open(std::string_view destination, std::string_view title = {},
                      LinkKind kind = LinkKind::Inline) {
  RenderEvent event = open(E::Link);
  // The kind matters to the HTML for an email autolink, whose destination arrives bare and gets
  // mailto: put in front. A URI autolink's destination gets no such prefix.
  event.link_kind = kind;
  event.detail = keep(link_detail(destination, title));
  return event;
}
RenderEvent image_open(std::string_view destination, std::string_view title = {}) {
  RenderEvent event = open(E::Image);
  event.detail = keep(link_detail(destination, title));
  return event;
}
RenderEvent table_open(std::span<const ColumnAlignment> alignments) {
  RenderEvent event = open(E::Table);
  // The record keeps a span, which is a view of the caller's array. The array must therefore
  // outlive the rendering, and a temporary one would leave the span dangling.
  event.detail = keep(detail_with(&BlockDetail::alignments, alignments));
  return event;
}

struct StreamCase {
  const char* name;
  std::vector<RenderEvent> events;
  // A view is enough here because the expected texts are string literals, which last for the whole
  // program.
  std::string_view expected;
};

void expect_cases(const std::vector<StreamCase>& cases) {
  for (const StreamCase& c : cases) {
    // The trace lasts for one pass of the loop, so a failure names the case it belongs to. The
    // check below is an EXPECT, so a failing case does not stop the ones after it.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render(c.events), c.expected);
  }
}

TEST(HtmlRenderer, DocumentBoundaries) {
  EXPECT_EQ(render({}), "");
  // A block ends with its own line feed, so the output finishes at the start of a line, and no
  // line feed comes before the first block.
  EXPECT_EQ(render({open(E::Paragraph), text("A"), close(E::Paragraph)}), "<p>A</p>\n");
}

// The output string is appended to and never inspected: what it held before
// does not make the first block start with a line feed.
TEST(HtmlRenderer, AppendsWithoutReadingTheOutputBack) {
  VectorSource source({open(E::Paragraph), text("A"), close(E::Paragraph)});
  std::string out = "before";
  render_html(source, out);
  EXPECT_EQ(out, "before<p>A</p>\n");
  // A stream with no events must leave the string exactly as it was, without even a closing line
  // feed.
  VectorSource empty({});
  render_html(empty, out);
  EXPECT_EQ(out, "before<p>A</p>\n");
}

// Each guarded opening, written once at the start of a line and once right
// after text that leaves the output mid-line.
TEST(HtmlRenderer, GuardedOpeningsInBothStates) {
  // This decoration is present but has nothing in it, so the heading must come out the same as one
  // with no decoration at all.
  static const HeadingDecoration no_decoration;
  struct Guarded {
    const char* name;
    std::vector<RenderEvent> events;
    std::string_view html;
  };
  // A guarded opening writes a line feed first if the output is in the middle of a line, and
  // nothing extra if it is already at the start of one. The html given here is the form without
  // that line feed.
  const std::vector<Guarded> blocks = {
      {"Paragraph", {open(E::Paragraph), text("P"), close(E::Paragraph)}, "<p>P</p>\n"},
      {"Heading", {heading_open(2), text("H"), heading_close(2)}, "<h2>H</h2>\n"},
      {"HeadingWithEmptyDecoration",
       {heading_open(3, &no_decoration), text("H"), heading_close(3)},
       "<h3>H</h3>\n"},
      {"BlockQuote", {open(E::BlockQuote), close(E::BlockQuote)}, "<blockquote>\n</blockquote>\n"},
      {"BulletList", {bullet_list(), list_close(false)}, "<ul>\n</ul>\n"},
      {"OrderedList", {ordered_list(1), list_close(true)}, "<ol>\n</ol>\n"},
      {"OrderedListWithStart", {ordered_list(7), list_close(true)}, "<ol start=\"7\">\n</ol>\n"},
      {"ListItem", {open(E::ListItem), text("I"), close(E::ListItem)}, "<li>I</li>\n"},
      {"FootnoteDefinition",
       {footnote_open("n"), close(E::FootnoteDefinition)},
       "<div class=\"footnote-definition\" id=\"n\"><sup "
       "class=\"footnote-definition-label\">1</sup></div>\n"},
      {"ThematicBreak", {thematic_break()}, "<hr />\n"},
  };
  for (const Guarded& block : blocks) {
    SCOPED_TRACE(block.name);
    EXPECT_EQ(render(block.events), block.html);

    // The list item's own tag and the letter leave the line open, so the block has to supply one
    // line feed. For the thematic break the result is <li>A, a line feed, <hr />, a line feed,
    // then </li>. As each block's html ends in a line feed, the item's end must not add another
    // before its tag.
    std::vector<RenderEvent> after_text = {open(E::ListItem), text("A")};
    after_text.insert(after_text.end(), block.events.begin(), block.events.end());
    after_text.push_back(close(E::ListItem));
    EXPECT_EQ(render(after_text), "<li>A\n" + std::string(block.html) + "</li>\n");
  }
}

TEST(HtmlRenderer, ListsAndContainers) {
  // The cases turn on whether the last thing written ended a line. In a tight item the text
  // follows <li> directly, while in a loose item the paragraph's guard puts a line feed after
  // <li>. Text that itself ends in a line feed counts as a finished line, and so does a task
  // marker, which writes its own. The largest start value is the maximum of a 64-bit unsigned
  // integer and must be printed in full.
  expect_cases({
      {"TightList",
       {bullet_list(), open(E::ListItem), text("A"), close(E::ListItem), open(E::ListItem),
        text("B"), close(E::ListItem), list_close(false)},
       "<ul>\n<li>A</li>\n<li>B</li>\n</ul>\n"},
      {"LooseList",
       {bullet_list(), open(E::ListItem), open(E::Paragraph), text("A"), close(E::Paragraph),
        close(E::ListItem), open(E::ListItem), open(E::Paragraph), text("B"), close(E::Paragraph),
        close(E::ListItem), list_close(false)},
       "<ul>\n<li>\n<p>A</p>\n</li>\n<li>\n<p>B</p>\n</li>\n</ul>\n"},
      {"TightItemWithNestedList",
       {bullet_list(), open(E::ListItem), text("A"), bullet_list(), open(E::ListItem), text("B"),
        close(E::ListItem), list_close(false), close(E::ListItem), list_close(false)},
       "<ul>\n<li>A\n<ul>\n<li>B</li>\n</ul>\n</li>\n</ul>\n"},
      {"CodeBlockFirstInItem",
       {open(E::ListItem), open(E::CodeBlock), text("x\n"), close(E::CodeBlock),
        close(E::ListItem)},
       "<li>\n<pre><code>x\n</code></pre>\n</li>\n"},
      {"CodeBlockAfterParagraph",
       {open(E::Paragraph), text("A"), close(E::Paragraph), open(E::CodeBlock), text("x\n"),
        close(E::CodeBlock)},
       "<p>A</p>\n<pre><code>x\n</code></pre>\n"},
      {"ThematicBreakFirstInItem",
       {open(E::ListItem), thematic_break(), close(E::ListItem)},
       "<li>\n<hr />\n</li>\n"},
      {"ThematicBreakAfterParagraph",
       {open(E::Paragraph), text("A"), close(E::Paragraph), thematic_break()},
       "<p>A</p>\n<hr />\n"},
      {"BlockQuote",
       {open(E::BlockQuote), open(E::Paragraph), text("A"), close(E::Paragraph),
        close(E::BlockQuote)},
       "<blockquote>\n<p>A</p>\n</blockquote>\n"},
      {"TextEndingInLineFeedNeedsNoGuard",
       {open(E::ListItem), text("A\n"), open(E::Paragraph), text("B"), close(E::Paragraph),
        close(E::ListItem)},
       "<li>A\n<p>B</p>\n</li>\n"},
      {"OrderedListStarts",
       {ordered_list(0), list_close(true), ordered_list(1), list_close(true),
        ordered_list(18446744073709551615u), list_close(true)},
       "<ol start=\"0\">\n</ol>\n<ol>\n</ol>\n"
       "<ol start=\"18446744073709551615\">\n</ol>\n"},
      {"TaskMarkers",
       {open(E::ListItem), task(false), text("a"), close(E::ListItem), open(E::ListItem),
        task(true), open(E::Paragraph), text("b"), close(E::Paragraph), close(E::ListItem)},
       "<li><input disabled=\"\" type=\"checkbox\"/>\na</li>\n"
       "<li><input disabled=\"\" type=\"checkbox\" checked=\"\"/>\n"
       "<p>b</p>\n</li>\n"},
  });
}

TEST(HtmlRenderer, CodeBlockLanguage) {
  // Built by hand because fenced_code would set the fenced flag. The info string is filled in all
  // the same, to show that the flag decides and not the text.
  RenderEvent indented = open(E::CodeBlock);
  indented.detail = keep(detail_with(
      &BlockDetail::info_string, std::string_view("ignored")));  // indented blocks have no language
  // The language is what stands before the first space: "rust extra words" gives rust. With " x"
  // that part is empty, so no class is written, just as for an empty info string. A tab is not a
  // space here and stays inside the class name.
  expect_cases({
      {"FirstWordOfInfoString",
       {fenced_code("rust extra words"), text("a<b\n"), close(E::CodeBlock)},
       "<pre><code class=\"language-rust\">a&lt;b\n</code></pre>\n"},
      {"TabsDoNotEndTheLanguage",
       {fenced_code("a\tb"), close(E::CodeBlock)},
       "<pre><code class=\"language-a\tb\"></code></pre>\n"},
      {"EmptyInfoString", {fenced_code(""), close(E::CodeBlock)}, "<pre><code></code></pre>\n"},
      {"InfoStringStartingWithSpace",
       {fenced_code(" x"), close(E::CodeBlock)},
       "<pre><code></code></pre>\n"},
      {"IndentedBlock", {indented, close(E::CodeBlock)}, "<pre><code></code></pre>\n"},
      {"LanguageIsAttributeEscaped",
       {fenced_code("c\"&'<"), close(E::CodeBlock)},
       "<pre><code class=\"language-c&quot;&amp;&#39;&lt;\"></code></pre>\n"},
  });
}

TEST(HtmlRenderer, HeadingDecoration) {
  HeadingDecoration full;
  full.id = "I";
  full.classes = {"A", "B"};
  // An attribute without a value is still written with an empty one, so M comes out as M="". The
  // order in the tag is id, then the classes joined by spaces, then the attributes as listed.
  full.attributes = {{"N", "V"}, {"M", std::nullopt}};
  HeadingDecoration quoted;
  quoted.id = "a\"b";
  quoted.classes = {"c'd"};
  // Attributes named id and class are written in addition to the heading's own id and classes.
  // They are neither merged nor dropped, so both names appear twice in the tag.
  quoted.attributes = {{"id", "x&y"}, {"class", ""}};
  expect_cases({
      {"IdClassesAttributes",
       {heading_open(1, &full), text("T"), heading_close(1)},
       "<h1 id=\"I\" class=\"A B\" N=\"V\" M=\"\">T</h1>\n"},
      {"EscapedAndNotDeduplicated",
       {heading_open(6, &quoted), heading_close(6)},
       "<h6 id=\"a&quot;b\" class=\"c&#39;d\" id=\"x&amp;y\" class=\"\">"
       "</h6>\n"},
  });
}

// Notes what each heading gave it and answers with a fixed identifier.
class RecordingObserver final : public HeadingObserver {
 public:
  // The answer is held as a view, and heading_closed returns that same view. Its text must outlive
  // the observer, which the literals in the cases do.
  explicit RecordingObserver(std::string_view answer) : answer_(answer) {}
  std::string_view heading_closed(std::uint8_t level, std::string_view text,
                                  std::optional<std::string_view> written_id) override {
    // The arguments are copied into a string, so an entry in told does not depend on the views
    // after the call. A level 2 heading "T" without a written id gives "2|T|none". Going through
    // std::to_string prints the level as a number; a std::uint8_t appended directly would be taken
    // as a character.
    told.push_back(std::to_string(level) + "|" + std::string(text) + "|" +
                   (written_id ? std::string(*written_id) : "none"));
    return answer_;
  }
  std::vector<std::string> told;

 private:
  std::string_view answer_;
};

TEST(HtmlRenderer, HeadingObserver) {
  // No id is set here, so the observer is told "none" and its answer becomes the id, placed ahead
  // of the class and the attribute.
  HeadingDecoration classes;
  classes.classes = {"k"};
  classes.attributes = {{"data-x", "1"}};
  HeadingDecoration written;
  written.id = "w";
  struct ObserverCase {
    const char* name;
    std::string_view answer;
    std::vector<RenderEvent> events;
    std::string_view html;
    std::vector<std::string> told;
  };
  // The text told to the observer is the heading without its markup: "a ", "b", "c", a space for
  // the soft break, the image's "alt", the raw "<i>", a space for the hard break and "z" make "a
  // bc alt<i> z". The answer is escaped like any attribute value. A heading that never closes is
  // not reported and gets no id, yet its opening tag and text still reach the output.
  const std::vector<ObserverCase> cases = {
      {"TextOfEveryInlineKindBeforeTheClasses",
       "x\"<",
       {heading_open(2, &classes), text("a "), open(E::Emphasis), text("b"), close(E::Emphasis),
        code_span("c"), soft_break(), image_open("i"), text("alt"), close(E::Image),
        inline_raw("<i>"), hard_break(), text("z"), heading_close(2), open(E::Paragraph), text("p"),
        close(E::Paragraph)},
       "<h2 id=\"x&quot;&lt;\" class=\"k\" data-x=\"1\">a <em>b</em><code>c</code>\n"
       "<img src=\"i\" alt=\"alt\" /><i><br />\nz</h2>\n<p>p</p>\n",
       {"2|a bc alt<i> z|none"}},
      {"WrittenIdKeptAndAnswerIgnored",
       "other",
       {heading_open(1, &written), text("T"), heading_close(1)},
       "<h1 id=\"w\">T</h1>\n",
       {"1|T|w"}},
      {"EmptyAnswerWritesNoId",
       "",
       {heading_open(3), text("A"), heading_close(3), heading_open(4), heading_close(4)},
       "<h3>A</h3>\n<h4></h4>\n",
       {"3|A|none", "4||none"}},
      {"EachHeadingStartsAfresh",
       "s",
       {heading_open(1), text("one"), heading_close(1), open(E::Paragraph), text("mid"),
        close(E::Paragraph), heading_open(2), text("two"), heading_close(2)},
       "<h1 id=\"s\">one</h1>\n<p>mid</p>\n<h2 id=\"s\">two</h2>\n",
       {"1|one|none", "2|two|none"}},
      {"SourceExhaustedInsideHeading", "s", {heading_open(1), text("T")}, "<h1>T", {}},
  };
  for (const ObserverCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new observer for each case keeps told from carrying entries over. The options hold a
    // pointer to it, so it has to stay alive until render_html returns.
    RecordingObserver observer(c.answer);
    RenderOptions options;
    options.headings = &observer;
    VectorSource source(c.events);
    std::string out;
    render_html(source, out, options);
    EXPECT_EQ(out, c.html);
    EXPECT_EQ(observer.told, c.told);
  }
}

TEST(HtmlRenderer, RawHtml) {
  // Raw pieces go out unescaped and in order, so a tag split into "<" and "/div>" joins up again.
  // Opening an HTML block has no guard, which is why <li><div> stays on one line. An empty piece
  // must not disturb the line state: after "<b>" and its line feed, the next paragraph starts at
  // once with no blank line.
  expect_cases({
      {"BlockThenParagraph",
       {open(E::HtmlBlock), raw("<div a=\"&\">\n"), raw("<"), raw("/div>\n"), close(E::HtmlBlock),
        open(E::Paragraph), text("A"), close(E::Paragraph)},
       "<div a=\"&\">\n</div>\n<p>A</p>\n"},
      {"BlockWithoutFinalLineFeed",
       {open(E::HtmlBlock), raw("<!-- x -->"), close(E::HtmlBlock), open(E::Paragraph), text("A"),
        close(E::Paragraph)},
       "<!-- x -->\n<p>A</p>\n"},
      {"RestoredSpacesAndEmptyPiece",
       {open(E::HtmlBlock), text("   "), raw("<b>\n"), raw(""), close(E::HtmlBlock),
        open(E::Paragraph), close(E::Paragraph)},
       "   <b>\n<p></p>\n"},
      {"BlockOpeningWritesNothing",
       {open(E::ListItem), open(E::HtmlBlock), raw("<div>\n"), close(E::HtmlBlock),
        close(E::ListItem)},
       "<li><div>\n</li>\n"},
      {"Inline",
       {open(E::Paragraph), text("a"), inline_raw("<span title=\"<&>\">"), text("b"),
        close(E::Paragraph)},
       "<p>a<span title=\"<&>\">b</p>\n"},
  });
}

TEST(HtmlRenderer, InlineElements) {
  // Escaping depends on the place. Text and code spans escape &, < and > but leave quotes alone;
  // titles escape both kinds of quote, with ' as &#39;. Destinations turn a space into %20,
  // non-ASCII bytes into percent escapes such as %C3%A4, and ' into &#x27;, while an existing %41
  // is kept and not encoded again. Inline elements outside a block, such as a bare link, end
  // without a line feed.
  expect_cases({
      {"TextEscaping",
       {open(E::Paragraph), text("a & b < c > \"d\" 'e'"), close(E::Paragraph)},
       "<p>a &amp; b &lt; c &gt; \"d\" 'e'</p>\n"},
      {"EmphasisStrongStrikethrough",
       {open(E::Paragraph), open(E::Emphasis), text("a"), close(E::Emphasis),
        open(E::StrongEmphasis), text("b"), close(E::StrongEmphasis), open(E::Strikethrough),
        text("c"), close(E::Strikethrough), close(E::Paragraph)},
       "<p><em>a</em><strong>b</strong><del>c</del></p>\n"},
      {"CodeSpan",
       {open(E::Paragraph), code_span("<a href=\"x\">&"), close(E::Paragraph)},
       "<p><code>&lt;a href=\"x\"&gt;&amp;</code></p>\n"},
      {"Breaks",
       {open(E::Paragraph), text("a"), soft_break(), text("b"), hard_break(), text("c"),
        close(E::Paragraph)},
       "<p>a\nb<br />\nc</p>\n"},
      {"LinkWithTitle",
       {open(E::Paragraph), link_open("/a b?c=1&d='", "say \"hi\" & 'bye'"), text("x"),
        close(E::Link), close(E::Paragraph)},
       "<p><a href=\"/a%20b?c=1&amp;d=&#x27;\" "
       "title=\"say &quot;hi&quot; &amp; &#39;bye&#39;\">x</a></p>\n"},
      {"LinkWithoutTitle",
       {link_open("https://x.org/%41"), text("x"), close(E::Link)},
       "<a href=\"https://x.org/%41\">x</a>"},
      {"EmailAutolink",
       {link_open("me+you@ex\xc3\xa4mple.com", {}, LinkKind::EmailAutolink),
        text("me+you@ex\xc3\xa4mple.com"), close(E::Link)},
       "<a href=\"mailto:me+you@ex%C3%A4mple.com\">"
       "me+you@ex\xc3\xa4mple.com</a>"},
      {"UriAutolinkHasNoMailto",
       {link_open("irc://x", {}, LinkKind::UriAutolink), text("irc://x"), close(E::Link)},
       "<a href=\"irc://x\">irc://x</a>"},
      {"ParagraphAfterInlineElementStartsOnNewLine",
       {open(E::ListItem), open(E::Emphasis), text("a"), close(E::Emphasis), open(E::Paragraph),
        close(E::Paragraph), close(E::ListItem)},
       "<li><em>a</em>\n<p></p>\n</li>\n"},
  });
}

TEST(HtmlRenderer, Tables) {
  // These arrays are static so that the spans stored in the detail records refer to storage that
  // does not go away.
  static constexpr std::array<ColumnAlignment, 1> left = {ColumnAlignment::Left};
  static constexpr std::array<ColumnAlignment, 3> mixed = {
      ColumnAlignment::Unaligned, ColumnAlignment::Center, ColumnAlignment::Right};
  const auto cell = [](std::string_view content) {
    return std::vector<RenderEvent>{open(E::TableCell), text(content), close(E::TableCell)};
  };
  // Joins the pieces into one flat stream, so that a row can be written as a run of cell() calls
  // between the events that open and close it.
  const auto concat = [](std::initializer_list<std::vector<RenderEvent>> parts) {
    std::vector<RenderEvent> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // The column position starts again with every row, so in the second body row "5" falls under the
  // first, unaligned column and has no style. A cell past the end of the alignment list, such as
  // "d" or "4", gets no style either. Cells are th until the head closes and td after it. A
  // table's opening has no guard, so it follows "A" on the same line.
  expect_cases({
      {"HeaderOnly",
       concat({{table_open(left), open(E::TableHead)},
               cell("A"),
               {close(E::TableHead), close(E::Table)}}),
       "<table><thead><tr><th style=\"text-align: left\">A</th>"
       "</tr></thead><tbody>\n</tbody></table>\n"},
      {"BodyRowsAndCellsBeyondAlignments",
       concat({{table_open(mixed), open(E::TableHead)},
               cell("a"),
               cell("b"),
               cell("c"),
               cell("d"),
               {close(E::TableHead), open(E::TableRow)},
               cell("1"),
               cell("2"),
               cell("3"),
               cell("4"),
               {close(E::TableRow), open(E::TableRow)},
               cell("5"),
               {close(E::TableRow), close(E::Table)}}),
       "<table><thead><tr><th>a</th>"
       "<th style=\"text-align: center\">b</th>"
       "<th style=\"text-align: right\">c</th><th>d</th>"
       "</tr></thead><tbody>\n"
       "<tr><td>1</td><td style=\"text-align: center\">2</td>"
       "<td style=\"text-align: right\">3</td><td>4</td></tr>\n"
       "<tr><td>5</td></tr>\n"
       "</tbody></table>\n"},
      // The second table's head goes back to header cells and its own,
      // shorter alignment list applies.
      {"SecondTableStartsAfresh",
       concat({{table_open(mixed), open(E::TableHead)},
               cell("a"),
               {close(E::TableHead), open(E::TableRow)},
               cell("1"),
               {close(E::TableRow), close(E::Table), table_open(left), open(E::TableHead)},
               cell("x"),
               cell("y"),
               {close(E::TableHead), close(E::Table)}}),
       "<table><thead><tr><th>a</th></tr></thead><tbody>\n"
       "<tr><td>1</td></tr>\n</tbody></table>\n"
       "<table><thead><tr><th style=\"text-align: left\">x</th><th>y</th>"
       "</tr></thead><tbody>\n</tbody></table>\n"},
      {"TableAfterTextGetsNoLineFeed",
       concat({{open(E::ListItem), text("A"), table_open({}), open(E::TableHead)},
               cell("h"),
               {close(E::TableHead), close(E::Table), close(E::ListItem)}}),
       "<li>A<table><thead><tr><th>h</th></tr></thead><tbody>\n"
       "</tbody></table>\n</li>\n"},
  });
}

TEST(HtmlRenderer, FootnoteNumbering) {
  // The inner events are taken by value, since the paragraph's opening and closing are added to
  // the list itself before it is returned.
  const auto paragraph = [](std::vector<RenderEvent> inner) {
    inner.insert(inner.begin(), open(E::Paragraph));
    inner.push_back(close(E::Paragraph));
    return inner;
  };
  std::vector<RenderEvent> reference_then_definition = paragraph({text("X"), footnote_ref("L")});
  for (const RenderEvent& event : {footnote_open("L"), open(E::Paragraph), text("Y"),
                                   close(E::Paragraph), close(E::FootnoteDefinition)}) {
    reference_then_definition.push_back(event);
  }
  // A label gets its number when it is first met, in a reference or a definition alike, and keeps
  // it. Defining a, then referring to b, a and b, gives 1 for the definition and 2, 1, 2 for the
  // references. Labels are compared with case, so Note, note and NOTE are three footnotes. Links
  // and ids use the escaped label, never the number. A definition's label leaves the line open, so
  // a paragraph after it is guarded.
  expect_cases({
      {"ReferenceThenDefinition", reference_then_definition,
       "<p>X<sup class=\"footnote-reference\"><a href=\"#L\">1</a></sup></p>\n"
       "<div class=\"footnote-definition\" id=\"L\"><sup "
       "class=\"footnote-definition-label\">1</sup>\n<p>Y</p>\n</div>\n"},
      {"DefinitionTakesTheNextNumber",
       {footnote_open("a"), close(E::FootnoteDefinition), footnote_ref("b"), footnote_ref("a"),
        footnote_ref("b")},
       "<div class=\"footnote-definition\" id=\"a\"><sup "
       "class=\"footnote-definition-label\">1</sup></div>\n"
       "<sup class=\"footnote-reference\"><a href=\"#b\">2</a></sup>"
       "<sup class=\"footnote-reference\"><a href=\"#a\">1</a></sup>"
       "<sup class=\"footnote-reference\"><a href=\"#b\">2</a></sup>"},
      {"LabelsDifferingInCase",
       {footnote_ref("Note"), footnote_ref("note"), footnote_ref("NOTE"), footnote_ref("note")},
       "<sup class=\"footnote-reference\"><a href=\"#Note\">1</a></sup>"
       "<sup class=\"footnote-reference\"><a href=\"#note\">2</a></sup>"
       "<sup class=\"footnote-reference\"><a href=\"#NOTE\">3</a></sup>"
       "<sup class=\"footnote-reference\"><a href=\"#note\">2</a></sup>"},
      {"LabelIsAttributeEscaped",
       {footnote_ref("a\"&'b"), footnote_open("a\"&'b"), close(E::FootnoteDefinition)},
       "<sup class=\"footnote-reference\"><a href=\"#a&quot;&amp;&#39;b\">1"
       "</a></sup>\n<div class=\"footnote-definition\" "
       "id=\"a&quot;&amp;&#39;b\"><sup class=\"footnote-definition-label\">1"
       "</sup></div>\n"},
  });
}

// Footnote labels are kept by the renderer itself: a label whose text goes
// away after its event still matches later references.
TEST(HtmlRenderer, FootnoteLabelOutlivesItsEvent) {
  std::string first = "label";
  // Equal text in separate storage, so the last reference can match the first only by its
  // characters and not by its address.
  std::string second = "label";
  VectorSource source({footnote_ref(first), footnote_ref("other"), footnote_ref(second)});
  std::string out;
  // The renderer is driven one event at a time here, not through render_html, so that a label's
  // text can change between two writes.
  HtmlRenderer renderer(out);
  RenderEvent event;
  source.next(event);
  renderer.write(event);
  // The replacement is as long as the old text, so a view kept from the first event would now read
  // "xxxxx". The last "label" would then miss it and be numbered 3 instead of 1.
  first.assign("xxxxx");
  while (source.next(event)) renderer.write(event);
  renderer.finish();
  EXPECT_EQ(out,
            "<sup class=\"footnote-reference\"><a href=\"#label\">1</a></sup>"
            "<sup class=\"footnote-reference\"><a href=\"#other\">2</a></sup>"
            "<sup class=\"footnote-reference\"><a href=\"#label\">1</a></sup>");
}

TEST(HtmlRenderer, ImageAltText) {
  // Everything between an image's opening and end is reduced to text for alt: tags vanish, breaks
  // turn into spaces, and raw HTML is kept but escaped. For a nested image or link only the inner
  // text counts, so "in" and "k" give "ink", and the inner destinations and titles are dropped.
  // Normal output resumes after the outermost image ends, as the "+" shows. If the events run out
  // inside a description, the tag is still completed, title included.
  expect_cases({
      {"NestedElementsGiveOnlyTheirText",
       {open(E::Paragraph), image_open("/i.png", "T"), text("X "), open(E::Emphasis), text("Y"),
        close(E::Emphasis), text(" "), code_span("Z"), close(E::Image), text("!"),
        close(E::Paragraph)},
       "<p><img src=\"/i.png\" alt=\"X Y Z\" title=\"T\" />!</p>\n"},
      {"BreaksBecomeSpaces",
       {image_open("a"), text("a"), soft_break(), text("b"), hard_break(), text("c"),
        close(E::Image)},
       "<img src=\"a\" alt=\"a b c\" />"},
      {"NestedImageAndLink",
       {image_open("o", "outer"), image_open("i", "inner"), text("in"), close(E::Image),
        link_open("l"), open(E::StrongEmphasis), text("k"), close(E::StrongEmphasis),
        close(E::Link), close(E::Image), text("+")},
       "<img src=\"o\" alt=\"ink\" title=\"outer\" />+"},
      {"AltTextIsAttributeEscaped",
       {image_open("a b\xc3\xa9", "\"t\" & 'u'"), text("\"q\" & 'r' <s>"), inline_raw("<b>"),
        close(E::Image)},
       "<img src=\"a%20b%C3%A9\" alt=\"&quot;q&quot; &amp; &#39;r&#39; "
       "&lt;s&gt;&lt;b&gt;\" title=\"&quot;t&quot; &amp; &#39;u&#39;\" />"},
      {"EmptyDescription", {image_open("x"), close(E::Image)}, "<img src=\"x\" alt=\"\" />"},
      // A description ending in a line feed does not let the next block
      // skip its guard: the image's end leaves the line open.
      {"ParagraphAfterImageIsGuarded",
       {open(E::ListItem), image_open("x"), text("a\n"), close(E::Image), open(E::Paragraph),
        close(E::Paragraph), close(E::ListItem)},
       "<li><img src=\"x\" alt=\"a\n\" />\n<p></p>\n</li>\n"},
      {"SourceExhaustedInsideDescription",
       {image_open("x", "t"), open(E::Emphasis), text("a")},
       "<img src=\"x\" alt=\"a\" title=\"t\" />"},
  });
}

}  // namespace
}  // namespace tessaline
