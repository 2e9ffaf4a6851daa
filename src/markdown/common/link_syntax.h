// Scanners for the parts of link syntax that inline links and link
// reference definitions share: labels, destinations and titles, and the
// resolution of backslash escapes and character references in them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "markdown/common/char_classes.h"

namespace tessaline::markdown {

inline constexpr std::size_t kNoMatch = std::string_view::npos;

// The most characters a link label may hold between its brackets.
inline constexpr std::size_t kMaxLabelCharacters = 999;
// The most unescaped parentheses a bare destination may have open at once.
inline constexpr int kMaxDestinationParentheses = 33;

// Skips spaces and tabs, at most one line ending, and spaces and tabs after
// it. Sets `saw_line_ending` when a line ending was skipped.
std::size_t skip_link_whitespace(std::string_view text, std::size_t pos,
                                 bool* saw_line_ending = nullptr);

// A link label starting at text[pos] == '['. Returns the offset just past
// its "]" or kNoMatch. The label's text is text[pos + 1, end - 1).
std::size_t scan_link_label(std::string_view text, std::size_t pos);

// A destination starting at `pos`: "<...>" or a bare destination (which
// must not be empty). On success returns the offset past it and stores the
// text without angle brackets, escapes unresolved, in `raw`, and, given
// `resolvable`, has_escapes_or_references(raw) there, learnt on the way.
std::size_t scan_link_destination(std::string_view text, std::size_t pos, std::string_view& raw,
                                  bool* resolvable = nullptr);

// Remembers, for each kind of title delimiter, a position after which no
// closing delimiter exists, so that repeated unclosed titles are not
// scanned again and again.
struct TitleScanMemo {
  std::size_t no_double_quote_after = kNoMatch;
  std::size_t no_single_quote_after = kNoMatch;
  std::size_t no_parenthesis_after = kNoMatch;
};

// A title starting at text[pos] (one of '"', '\'' or '('). On success
// returns the offset past its closing delimiter and stores the text between
// the delimiters in `raw`.
std::size_t scan_link_title(std::string_view text, std::size_t pos, std::string_view& raw,
                            TitleScanMemo* memo);

// Whether `raw` holds anything that resolution would change.
bool has_escapes_or_references(std::string_view raw);

// Appends `raw` with backslash escapes and character references resolved.
void append_resolved(std::string& out, std::string_view raw);

// Appends the normalised form of a link label (as written between its
// brackets): case folded, whitespace runs collapsed to one space, trimmed.
void append_normalized_label(std::string& out, std::string_view label);

// The normalised form of most labels: printable ASCII, one space between
// words and none at the ends, lowered into to[0, label.size()). Returns
// false, with `to` holding anything, for any other label.
bool lower_plain_label(std::string_view label, char* to);

// lower_plain_label for labels that also hold no "[", "]" or "\\": such a
// label, between a "[" and the "]" right after it, is a link label as it
// stands, with no need to scan it as one.
bool lower_bracket_free_label(std::string_view label, char* to);

}  // namespace tessaline::markdown
