/*
 * Turns each render event into HTML appended to out_, with one function for opening elements, one
 * for closing them and one for the remaining kinds. Flags carry state from event to event:
 * ends_with_newline_ decides whether a block tag needs a line feed before it, capturing_code_
 * holds code text back for the highlighter, and diverted_ reroutes events inside an image
 * description or observed heading. Pieces appended straight to out_ leave ends_with_newline_
 * untouched, so a writer must end with literal or set the flag itself. Table cells depend on the
 * alignments, section and index stored by the table events before them.
 */
#include "html/html_renderer.h"

#include <charconv>

#include "html/escaping.h"

namespace tessaline {
namespace {

bool ends_with_line_feed(std::string_view text) { return !text.empty() && text.back() == '\n'; }

// Level 1 to 6, a level outside that range held to it so the tag stays
// well formed.
std::size_t heading_index(std::uint8_t level) {
  // Opening and closing tags both pass through here, so they match even for odd levels: 0 gives h1
  // both times, and 9 gives h6.
  if (level < 1) level = 1;
  if (level > 6) level = 6;
  return level - 1u;
}

// "\n<h1" to "\n<h6", and the closing tags with their line feed.
std::string_view heading_open_tag(std::uint8_t level) {
  static constexpr std::string_view kTags[] = {"\n<h1", "\n<h2", "\n<h3",
                                               "\n<h4", "\n<h5", "\n<h6"};
  return kTags[heading_index(level)];
}
std::string_view heading_close_tag(std::uint8_t level) {
  static constexpr std::string_view kTags[] = {"</h1>\n", "</h2>\n", "</h3>\n",
                                               "</h4>\n", "</h5>\n", "</h6>\n"};
  return kTags[heading_index(level)];
}

// Each result includes the ">" that completes the tag begun by write_table_cell_open.
std::string_view alignment_suffix(ColumnAlignment alignment) {
  switch (alignment) {
    case ColumnAlignment::Left:
      return " style=\"text-align: left\">";
    case ColumnAlignment::Center:
      return " style=\"text-align: center\">";
    case ColumnAlignment::Right:
      return " style=\"text-align: right\">";
    case ColumnAlignment::Unaligned:
      break;
  }
  return ">";
}

// The language of a fenced code block: its info string up to the first
// space. Other white space does not end it.
std::string_view code_language(std::string_view info_string) {
  // Without a space, find returns npos and substr keeps the whole string. "rust ignore" gives
  // "rust", while a leading space gives an empty language.
  return info_string.substr(0, info_string.find(' '));
}

// onclick, ONLOAD, ...: the attributes through which HTML runs script.
bool is_event_handler_name(std::string_view name) {
  // Only the first two letters are looked at, so a name such as "once" counts as well.
  return name.size() >= 2 && (name[0] == 'o' || name[0] == 'O') &&
         (name[1] == 'n' || name[1] == 'N');
}

}  // namespace

// Every kind but those write_event writes itself. The cases that write
// more than one piece have functions of their own, so that the others
// (which end in one append) go without saving registers on every call.
void HtmlRenderer::write_other(const RenderEvent& event) {
  switch (event.kind) {
    case EventKind::Open:
    case EventKind::Close:
    case EventKind::CodeSpan:
    case EventKind::SoftBreak:
      return;
    case EventKind::Text:  // the text of a code block, for the highlighter
      capture_code_text(event.text);
      return;
    case EventKind::RawHtml:
    case EventKind::InlineRawHtml:
      // Kept HTML is copied without escaping. An empty text skips the block because back() needs a
      // character, and the line-feed state then rightly stays as it was.
      if (options_.raw_html != RawHtmlMode::Keep) {
        write_raw_html(event);
      } else if (!event.text.empty()) {
        ends_with_newline_ = event.text.back() == '\n';
        out_.append(event.text);
      }
      return;
    case EventKind::FootnoteRef:
      write_footnote_reference(event.label());
      return;
    case EventKind::HardBreak:
      literal("<br />\n");
      return;
    case EventKind::ThematicBreak:
      guarded("\n<hr />\n");
      return;
    case EventKind::TaskMarker:
      literal(event.checked ? "<input disabled=\"\" type=\"checkbox\" checked=\"\"/>\n"
                            : "<input disabled=\"\" type=\"checkbox\"/>\n");
      return;
  }
}

[[gnu::noinline]] void HtmlRenderer::capture_code_text(std::string_view text) {
  code_text_.append(text);
}

[[gnu::noinline]] void HtmlRenderer::write_code_span(std::string_view text) {
  out_.append("<code>");
  escape_text(out_, text);
  literal("</code>");
}

[[gnu::noinline]] void HtmlRenderer::write_footnote_reference(std::string_view label) {
  // The link target is the escaped label, the same string open_footnote_definition writes as its
  // id; the number is only what the reader sees.
  out_.append("<sup class=\"footnote-reference\"><a href=\"#");
  escape_attribute(out_, label);
  out_.append("\">");
  write_number(footnote_number(label));
  literal("</a></sup>");
}

// The elements whose opening is more than one literal have functions of
// their own, as in write_other.
void HtmlRenderer::write_open(const RenderEvent& event) {
  switch (event.element) {
    case ElementKind::Paragraph:
      guarded("\n<p>");
      return;
    case ElementKind::Heading:
      open_heading(event);
      return;
    case ElementKind::BlockQuote:
      guarded("\n<blockquote>\n");
      return;
    case ElementKind::CodeBlock:
      open_code_block(event);
      return;
    case ElementKind::HtmlBlock:
      // An HTML block's text is written as it stands, with nothing before
      // it: "- <div>" gives "<li><div>".
      if (options_.raw_html == RawHtmlMode::Omit) guarded("\n<!-- raw HTML omitted -->\n");
      return;
    case ElementKind::List:
      if (!event.has_start) {
        guarded("\n<ul>\n");
      } else if (event.start() == 1) {
        guarded("\n<ol>\n");
      } else {
        // Any start other than 1 is spelled out, 0 included: <ol start="0">.
        open_numbered_list(event.start());
      }
      return;
    case ElementKind::ListItem:
      guarded("\n<li>");
      return;
    case ElementKind::FootnoteDefinition:
      open_footnote_definition(event.label());
      return;
    case ElementKind::Table:
      open_table(event.alignments());
      return;
    case ElementKind::TableHead:
      // The section chooses between th and td for the cells that follow, until the head's Close
      // switches it to Body.
      table_section_ = TableSection::Head;
      cell_index_ = 0;
      literal("<thead><tr>");
      return;
    case ElementKind::TableRow:
      cell_index_ = 0;
      literal("<tr>");
      return;
    case ElementKind::TableCell:
      write_table_cell_open();
      return;
    case ElementKind::Emphasis:
      literal("<em>");
      return;
    case ElementKind::StrongEmphasis:
      literal("<strong>");
      return;
    case ElementKind::Strikethrough:
      literal("<del>");
      return;
    case ElementKind::Link:
      open_link(event);
      return;
    case ElementKind::Image:
      open_image(event);
      return;
  }
}

[[gnu::noinline]] void HtmlRenderer::open_heading(const RenderEvent& event) {
  guarded(heading_open_tag(event.level));
  // This must come straight after the tag name, because it records the current output size as the
  // place where an identifier is inserted later. Attributes written first would end up in front of
  // that identifier.
  if (options_.headings != nullptr) open_observed_heading(event);
  if (event.heading() != nullptr) write_heading_decoration(*event.heading());
  literal(">");
}

[[gnu::noinline]] void HtmlRenderer::open_code_block(const RenderEvent& event) {
  if (!ends_with_newline_) out_.push_back('\n');
  const std::string_view language =
      event.fenced ? code_language(event.info_string()) : std::string_view();
  if (language.empty()) {
    literal("<pre><code>");
  } else {
    out_.append("<pre><code class=\"language-");
    escape_attribute(out_, language);
    literal("\">");
  }
  // From here to the block's Close, Text events are gathered in code_text_ instead of being
  // written. The language is copied because it is needed again at that point, after this event has
  // passed.
  if (options_.highlighter != nullptr) {
    capturing_code_ = true;
    code_text_.clear();
    code_language_.assign(language);
  }
}

[[gnu::noinline]] void HtmlRenderer::open_numbered_list(std::uint64_t start) {
  guarded("\n<ol start=\"");
  write_number(start);
  literal("\">\n");
}

[[gnu::noinline]] void HtmlRenderer::open_footnote_definition(std::string_view label) {
  guarded("\n<div class=\"footnote-definition\" id=\"");
  escape_attribute(out_, label);
  out_.append("\"><sup class=\"footnote-definition-label\">");
  write_number(footnote_number(label));
  literal("</sup>");
}

[[gnu::noinline]] void HtmlRenderer::open_table(std::span<const ColumnAlignment> alignments) {
  // Copied because the cells arrive as later events; assign also drops the columns of the previous
  // table.
  column_alignments_.assign(alignments.begin(), alignments.end());
  literal("<table>");
}

[[gnu::noinline]] void HtmlRenderer::open_link(const RenderEvent& event) {
  // An e-mail autolink has its scheme fixed here, so its destination goes directly to escape_url;
  // other links pass through write_destination, which applies safe_urls.
  out_.append(event.link_kind == LinkKind::EmailAutolink ? "<a href=\"mailto:" : "<a href=\"");
  if (event.link_kind == LinkKind::EmailAutolink) {
    escape_url(out_, event.destination());
  } else {
    write_destination(event, UrlUse::Link);
  }
  if (!event.title().empty()) {
    out_.append("\" title=\"");
    escape_attribute(out_, event.title());
  }
  literal("\">");
}

// Leaves the tag unfinished inside the alt attribute. Setting the depth to 1 and diverted_ sends
// the following events to write_alt_text until close_image completes the tag. The title is held as
// a view, so its text must stay alive until then.
[[gnu::noinline]] void HtmlRenderer::open_image(const RenderEvent& event) {
  out_.append("<img src=\"");
  write_destination(event, UrlUse::Image);
  out_.append("\" alt=\"");
  image_title_ = event.title();
  image_depth_ = 1;
  diverted_ = true;
}

void HtmlRenderer::write_close(const RenderEvent& event) {
  switch (event.element) {
    case ElementKind::Paragraph:
      literal("</p>\n");
      return;
    case ElementKind::Heading:
      literal(heading_close_tag(event.level));
      return;
    case ElementKind::BlockQuote:
      literal("</blockquote>\n");
      return;
    case ElementKind::CodeBlock:
      // The highlighted path writes the closing tags itself, after the code it has held back.
      if (capturing_code_) {
        finish_highlighted_code();
      } else {
        literal("</code></pre>\n");
      }
      return;
    case ElementKind::HtmlBlock:
      return;
    case ElementKind::List:
      literal(event.ordered ? "</ol>\n" : "</ul>\n");
      return;
    case ElementKind::ListItem:
      literal("</li>\n");
      return;
    case ElementKind::FootnoteDefinition:
      literal("</div>\n");
      return;
    case ElementKind::Table:
      literal("</tbody></table>\n");
      return;
    case ElementKind::TableHead:
      // The body is opened here and closed with the table, so a table with a head and no rows
      // still gets an empty tbody.
      table_section_ = TableSection::Body;
      literal("</tr></thead><tbody>\n");
      return;
    case ElementKind::TableRow:
      literal("</tr>\n");
      return;
    case ElementKind::TableCell:
      // Advanced on Close, so during a cell the index is that cell's own column, counted from 0.
      ++cell_index_;
      literal(table_section_ == TableSection::Head ? "</th>" : "</td>");
      return;
    case ElementKind::Emphasis:
      literal("</em>");
      return;
    case ElementKind::StrongEmphasis:
      literal("</strong>");
      return;
    case ElementKind::Strikethrough:
      literal("</del>");
      return;
    case ElementKind::Link:
      literal("</a>");
      return;
    case ElementKind::Image:
      // Only reached for a stray Close: an image's own Close ends its alt
      // text and is taken by write_alt_text.
      return;
  }
}

// Inside an image description only the texts count, written as attribute
// text; the elements around them are counted so that the image's own Close
// can be told from theirs.
void HtmlRenderer::write_alt_text(const RenderEvent& event) {
  switch (event.kind) {
    case EventKind::Open:
      // Every Open only counts, a nested image included: its source and title are not written, and
      // its description joins the outer alt text. For "a *b* c" the depth goes 1, 2, 1, and the
      // image's own Close brings it to 0.
      ++image_depth_;
      return;
    case EventKind::Close:
      if (--image_depth_ == 0) close_image();
      return;
    case EventKind::Text:
    case EventKind::CodeSpan:
    case EventKind::InlineRawHtml:
      // Inline raw HTML arrives here as escaped characters whatever options_.raw_html says, since
      // markup cannot stand in an attribute.
      escape_attribute(out_, event.text);
      ends_with_newline_ = ends_with_line_feed(event.text);
      return;
    case EventKind::SoftBreak:
    case EventKind::HardBreak:
      // A line break becomes a space, so the words on either side stay apart.
      out_.push_back(' ');
      ends_with_newline_ = false;
      return;
    case EventKind::RawHtml:
    case EventKind::FootnoteRef:
    case EventKind::ThematicBreak:
    case EventKind::TaskMarker:
      return;
  }
}

void HtmlRenderer::close_image() {
  // Already 0 after the image's own Close, but finish may call this with elements still open.
  image_depth_ = 0;
  // An image inside an observed heading must leave the diversion on, or the rest of the heading's
  // text would not be gathered.
  diverted_ = in_observed_heading_;
  if (!image_title_.empty()) {
    // The first quote ends the alt attribute, which open_image left open. Without a title, the
    // final literal closes it instead.
    out_.append("\" title=\"");
    escape_attribute(out_, image_title_);
  }
  literal("\" />");
  image_title_ = {};
}

// Runs between the tag name and its ">", so every attribute starts with a space.
void HtmlRenderer::write_heading_decoration(const HeadingDecoration& decoration) {
  if (decoration.id) {
    out_.append(" id=\"");
    escape_attribute(out_, *decoration.id);
    out_.push_back('"');
  }
  if (!decoration.classes.empty()) {
    out_.append(" class=\"");
    bool first = true;
    for (std::string_view name : decoration.classes) {
      if (!first) out_.push_back(' ');
      first = false;
      escape_attribute(out_, name);
    }
    out_.push_back('"');
  }
  for (const HeadingAttribute& attribute : decoration.attributes) {
    // With safe_urls on, event handler attributes are left out entirely, name and value.
    if (options_.safe_urls && is_event_handler_name(attribute.name)) continue;
    out_.push_back(' ');
    escape_attribute(out_, attribute.name);
    out_.append("=\"");
    // An attribute without a value is still written with an empty one: name="".
    if (attribute.value) escape_attribute(out_, *attribute.value);
    out_.push_back('"');
  }
  ends_with_newline_ = false;
}

void HtmlRenderer::write_raw_html(const RenderEvent& event) {
  // Keep never gets this far, as write_other handles it, so whatever is not Omit is written as
  // escaped text.
  if (options_.raw_html == RawHtmlMode::Omit) {
    // An HTML block's comment was written when the block opened.
    if (event.kind == EventKind::InlineRawHtml) literal("<!-- raw HTML omitted -->");
    return;
  }
  if (event.text.empty()) return;
  escape_text(out_, event.text);
  ends_with_newline_ = event.text.back() == '\n';
}

void HtmlRenderer::write_destination(const RenderEvent& event, UrlUse use) {
  // A refused destination leaves the attribute empty, as in href="", and the link or image itself
  // remains.
  if (options_.safe_urls && is_unsafe_url(event.destination(), use)) return;
  escape_url(out_, event.destination());
}

void HtmlRenderer::finish_highlighted_code() {
  // Cleared first, so that Text events after the block are written directly again.
  capturing_code_ = false;
  highlighted_.clear();
  if (options_.highlighter->highlight(code_text_, code_language_, highlighted_)) {
    // The highlighter's result is appended as it stands, so it must already be finished HTML with
    // its own escaping. When highlight returns false, anything it put into highlighted_ is ignored
    // and the gathered text is escaped instead.
    out_.append(highlighted_);
  } else {
    escape_text(out_, code_text_);
  }
  literal("</code></pre>\n");
}

void HtmlRenderer::write_table_cell_open() {
  out_.append(table_section_ == TableSection::Head ? "<th" : "<td");
  // A row may have more cells than the table has alignments: with two columns stored, a third cell
  // has index 2 and gets a plain ">".
  literal(cell_index_ < column_alignments_.size()
              ? alignment_suffix(column_alignments_[cell_index_])
              : std::string_view(">"));
}

void HtmlRenderer::write_number(std::uint64_t number) {
  // The largest 64-bit value, 18446744073709551615, has exactly 20 digits, so to_chars always has
  // room and its error code needs no test.
  char digits[20];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  out_.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

std::uint64_t HtmlRenderer::footnote_number(std::string_view label) {
  if (!footnote_numbers_) footnote_numbers_.emplace();
  FootnoteNumbers& numbers = *footnote_numbers_;
  if (auto found = numbers.find(label); found != numbers.end()) return found->second;
  // Labels are never removed, so the size counts those seen so far. Numbers follow first
  // appearance, whether in a reference or a definition: "b", "a", "b" gives 1, 2, 1.
  const std::uint64_t number = numbers.size() + 1;
  numbers.emplace(std::string(label), number);
  return number;
}

}  // namespace tessaline
