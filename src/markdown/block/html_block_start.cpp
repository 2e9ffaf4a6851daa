#include "markdown/block/html_block_start.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "markdown/common/char_classes.h"
#include "markdown/common/raw_html.h"

namespace tessaline::markdown {

namespace {

// Whether `text` at `pos` starts with `word` (given in lower case), ignoring case.
bool starts_with_ci(std::string_view text, std::size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (ascii_lower(text[pos + i]) != word[i]) return false;
  return true;
}

// The names that open a block of kind 6, sorted.
constexpr std::array<std::string_view, 62> kBlockNames = {
    "address",  "article",  "aside",    "base",       "basefont", "blockquote", "body",   "caption",
    "center",   "col",      "colgroup", "dd",         "details",  "dialog",     "dir",    "div",
    "dl",       "dt",       "fieldset", "figcaption", "figure",   "footer",     "form",   "frame",
    "frameset", "h1",       "h2",       "h3",         "h4",       "h5",         "h6",     "head",
    "header",   "hr",       "html",     "iframe",     "legend",   "li",         "link",   "main",
    "menu",     "menuitem", "nav",      "noframes",   "ol",       "optgroup",   "option", "p",
    "param",    "search",   "section",  "summary",    "table",    "tbody",      "td",     "tfoot",
    "th",       "thead",    "title",    "tr",         "track",    "ul",
};

bool is_block_name(std::string_view name) {
  if (name.size() > 10) return false;
  char buffer[10];
  for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = ascii_lower(name[i]);
  const std::string_view key(buffer, name.size());
  std::size_t lo = 0, hi = kBlockNames.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (kBlockNames[mid] < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < kBlockNames.size() && kBlockNames[lo] == key;
}

bool is_tag_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '-'; }

bool only_spaces_from(std::string_view text, std::size_t pos) {
  for (; pos < text.size(); ++pos)
    if (text[pos] != ' ' && text[pos] != '\t') return false;
  return true;
}

// A complete open or closing tag at the start of `text` followed only by
// spaces and tabs: the start condition of kind 7. The tag is read with the
// grammar of inline raw HTML; `text` is one line, so the line ending that
// grammar allows inside a tag never occurs.
bool is_kind7(std::string_view text) {
  const bool closing = text.size() > 1 && text[1] == '/';
  std::size_t i = closing ? 2 : 1;
  const std::size_t name_start = i;
  while (i < text.size() && is_tag_char(text[i])) ++i;
  const std::string_view name = text.substr(name_start, i - name_start);
  // These four names are excluded for open tags only; a closing tag of any
  // name qualifies.
  if (!closing && name.size() <= 8) {
    char buffer[8];
    for (std::size_t k = 0; k < name.size(); ++k) buffer[k] = ascii_lower(name[k]);
    const std::string_view key(buffer, name.size());
    if (key == "pre" || key == "script" || key == "style" || key == "textarea") return false;
  }
  RawHtmlMemo memo;
  const std::size_t end = scan_html_tag(text, 0, memo);
  return end != std::string_view::npos && only_spaces_from(text, end);
}

bool contains_ci(std::string_view line, std::string_view needle) {
  if (line.size() < needle.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= line.size(); ++i) {
    if (line[i] == '<' && starts_with_ci(line, i, needle)) return true;
  }
  return false;
}

}  // namespace

int html_block_start(std::string_view text, bool allow_kind7) {
  if (text.size() < 2 || text[0] != '<') return 0;
  const char c1 = text[1];
  if (c1 == '!') {
    if (text.substr(0, 4) == "<!--") return 2;
    if (text.substr(0, 9) == "<![CDATA[") return 5;
    if (text.size() > 2 && is_ascii_letter(text[2])) return 4;
    return 0;
  }
  if (c1 == '?') return 3;
  if (is_ascii_letter(c1)) {
    for (std::string_view word : {std::string_view("pre"), std::string_view("script"),
                                  std::string_view("style"), std::string_view("textarea")}) {
      if (starts_with_ci(text, 1, word)) {
        const std::size_t after = 1 + word.size();
        if (after == text.size() || text[after] == ' ' || text[after] == '\t' || text[after] == '>')
          return 1;
      }
    }
  }
  {
    std::size_t i = 1;
    if (text[i] == '/') ++i;
    const std::size_t name_start = i;
    while (i < text.size() && (is_ascii_letter(text[i]) || is_ascii_digit(text[i]))) ++i;
    if (i > name_start && is_block_name(text.substr(name_start, i - name_start))) {
      if (i == text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == '>' ||
          (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '>'))
        return 6;
    }
  }
  if (allow_kind7 && is_kind7(text)) return 7;
  return 0;
}

namespace {

// The end of a block of kind 2 to 5; none for the others.
std::string_view ending_of_kind(int kind) {
  switch (kind) {
    case 2:
      return "-->";
    case 3:
      return "?>";
    case 4:
      return ">";
    case 5:
      return "]]>";
    default:
      return {};
  }
}

}  // namespace

bool html_block_ends(int kind, std::string_view line) {
  if (kind == 1) {
    return contains_ci(line, "</pre>") || contains_ci(line, "</script>") ||
           contains_ci(line, "</style>") || contains_ci(line, "</textarea>");
  }
  return find_html_block_end(kind, line, 0) != std::string_view::npos;
}

// The search is for the ">", which the lines of a comment hold fewer of
// than they hold "-" (the lines of a YAML list, say).
std::size_t find_html_block_end(int kind, std::string_view text, std::size_t from) {
  const std::string_view end = ending_of_kind(kind);
  if (end.empty()) return std::string_view::npos;
  const std::size_t lead = end.size() - 1;
  const char* const data = text.data();
  std::size_t at = from + lead;
  while (at < text.size()) {
    const void* found = std::memchr(data + at, '>', text.size() - at);
    if (found == nullptr) return std::string_view::npos;
    at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    if (std::memcmp(data + at - lead, end.data(), lead) == 0) return at;
    ++at;
  }
  return std::string_view::npos;
}

}  // namespace tessaline::markdown
