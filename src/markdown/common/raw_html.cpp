/*
 * Reads one inline HTML item and reports the offset just past it, or npos when the characters do
 * not form one. scan_raw_html() looks at the character after "<": letters and "/" lead to
 * scan_html_tag(), while comments, instructions, declarations and CDATA sections come down to a
 * search for their terminator. The caller's RawHtmlMemo passes through those searches and the one
 * for closing quotes, so it must only be reused with the same text.
 */
#include "markdown/common/raw_html.h"

#include <cstring>

#include "markdown/common/char_classes.h"

namespace tessaline::markdown {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Spaces, tabs and at most one line ending. Returns the new offset.
std::size_t skip_tag_whitespace(std::string_view t, std::size_t i) {
  const std::size_t n = t.size();
  while (i < n && (t[i] == ' ' || t[i] == '\t')) ++i;
  // A second line ending stays unread, and the tag scanners then fail on it because no tag part
  // starts with one.
  if (i < n && (t[i] == '\n' || t[i] == '\r')) {
    if (t[i] == '\r' && i + 1 < n && t[i + 1] == '\n') ++i;
    ++i;
    while (i < n && (t[i] == ' ' || t[i] == '\t')) ++i;
  }
  return i;
}

// Finds `terminator` at or after `from`; on failure remembers that none
// follows `start`.
std::size_t find_terminator(std::string_view t, std::size_t start, std::size_t from,
                            std::string_view terminator, std::size_t& memo) {
  // Each memo slot is used with one fixed distance between `start` and `from`, so a failed search
  // has already covered what a later start would look at. After an unclosed "<?" at 10, one at 50
  // fails without a search.
  if (memo != npos && start >= memo) return npos;
  const std::size_t at = t.find(terminator, from);
  if (at == npos) {
    memo = start;
    return npos;
  }
  return at + terminator.size();
}

std::size_t scan_open_tag(std::string_view t, std::size_t pos, RawHtmlMemo& memo) {
  const std::size_t n = t.size();
  std::size_t i = pos + 1;
  if (i >= n || !is_ascii_letter(t[i])) return npos;
  while (i < n && (is_ascii_letter(t[i]) || is_ascii_digit(t[i]) || t[i] == '-')) ++i;
  // At the top of each turn `i` stands just past the tag name or the previous attribute.
  for (;;) {
    const std::size_t after_space = skip_tag_whitespace(t, i);
    if (after_space >= n) return npos;
    const char c = t[after_space];
    if (c == '>') return after_space + 1;
    if (c == '/') {
      return after_space + 1 < n && t[after_space + 1] == '>' ? after_space + 2 : npos;
    }
    // An attribute needs white space before its name.
    if (after_space == i) return npos;
    if (!(is_ascii_letter(c) || c == '_' || c == ':')) return npos;
    i = after_space + 1;
    while (i < n && (is_ascii_letter(t[i]) || is_ascii_digit(t[i]) || t[i] == '_' || t[i] == '.' ||
                     t[i] == ':' || t[i] == '-')) {
      ++i;
    }
    // Optional value specification.
    const std::size_t before_eq = skip_tag_whitespace(t, i);
    // Without "=", `i` stays right after the name, so the next turn sees the white space again and
    // "<a b c>" can go on to "c".
    if (before_eq < n && t[before_eq] == '=') {
      std::size_t v = skip_tag_whitespace(t, before_eq + 1);
      if (v >= n) return npos;
      const char q = t[v];
      if (q == '"' || q == '\'') {
        std::size_t& slot = q == '"' ? memo.no_double_quote_after : memo.no_single_quote_after;
        // The opening quote itself serves as the terminator, so a value may hold the other kind of
        // quote, ">" and line endings.
        const std::size_t end = find_terminator(t, v, v + 1, std::string_view(&t[v], 1), slot);
        if (end == npos) return npos;
        i = end;
      } else {
        const std::size_t start = v;
        // strchr() finds NUL too, which reads as U+FFFD and stays in.
        while (v < n && (t[v] == '\0' || !std::strchr(" \t\n\r\"'=<>`", t[v]))) ++v;
        // An unquoted value needs at least one character: "<a b=>" is no tag.
        if (v == start) return npos;
        i = v;
      }
    }
  }
}

std::size_t scan_closing_tag(std::string_view t, std::size_t pos) {
  const std::size_t n = t.size();
  std::size_t i = pos + 2;
  if (i >= n || !is_ascii_letter(t[i])) return npos;
  while (i < n && (is_ascii_letter(t[i]) || is_ascii_digit(t[i]) || t[i] == '-')) ++i;
  // Only white space may follow the name, so "</a b>" is refused.
  i = skip_tag_whitespace(t, i);
  return i < n && t[i] == '>' ? i + 1 : npos;
}

}  // namespace

std::size_t scan_html_tag(std::string_view t, std::size_t pos, RawHtmlMemo& memo) {
  if (pos + 1 >= t.size()) return npos;
  return t[pos + 1] == '/' ? scan_closing_tag(t, pos) : scan_open_tag(t, pos, memo);
}

std::size_t scan_raw_html(std::string_view t, std::size_t pos, RawHtmlMemo& memo) {
  const std::size_t n = t.size();
  if (pos + 1 >= n) return npos;
  const char c = t[pos + 1];
  if (is_ascii_letter(c) || c == '/') return scan_html_tag(t, pos, memo);
  if (c == '?') {
    return find_terminator(t, pos, pos + 2, "?>", memo.no_instruction_end_after);
  }
  if (c != '!') return npos;
  const std::string_view rest = t.substr(pos + 2);
  if (rest.starts_with("--")) {
    // The search below starts after "<!--" and would run past the ends of "<!-->" and "<!--->", so
    // these two are matched first.
    if (rest.starts_with("-->")) return pos + 5;
    if (rest.starts_with("--->")) return pos + 6;
    return find_terminator(t, pos, pos + 4, "-->", memo.no_comment_end_after);
  }
  if (rest.starts_with("[CDATA[")) {
    return find_terminator(t, pos, pos + 9, "]]>", memo.no_cdata_end_after);
  }
  // A declaration ends at the first ">", even one inside quotes.
  if (!rest.empty() && is_ascii_letter(rest[0])) {
    return find_terminator(t, pos, pos + 3, ">", memo.no_gt_after);
  }
  return npos;
}

}  // namespace tessaline::markdown
