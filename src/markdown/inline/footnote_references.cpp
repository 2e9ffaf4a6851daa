// Footnote labels and the footnote references of the inline pass.
#include "markdown/inline/footnote_references.h"

#include "markdown/common/char_classes.h"
#include "markdown/common/replacement_character.h"
#include "markdown/common/unicode.h"
#include "markdown/inline/inline_state.h"

namespace tessaline::markdown {

namespace {

constexpr std::size_t kMaxFootnoteLabelCharacters = 999;

// ASCII that stands for itself in a label: not a bracket, line ending,
// blank or backslash.
bool is_plain_label_byte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x80 && c != ']' && c != '[' && c != '\n' && c != '\r' && c != '\\' &&
         !is_line_whitespace(c);
}

}  // namespace

std::size_t scan_footnote_label(std::string_view text, std::size_t start, InlineContainer where,
                                std::string& label) {
  label.clear();
  const std::size_t n = text.size();
  std::size_t i = start;
  std::size_t characters = 0;
  bool pending_space = false;
  while (i < n) {
    const char c = text[i];
    if (c == ']') {
      if (label.empty()) return std::string_view::npos;
      return i + 1;
    }
    if (c == '[' || c == '\n' || c == '\r') return std::string_view::npos;
    std::size_t step = 1;
    std::size_t counted = 1;
    if (is_line_whitespace(c)) {
      pending_space = true;
    } else {
      if (pending_space && !label.empty()) label.push_back(' ');
      pending_space = false;
      if (c == '\\' && i + 1 < n && where == InlineContainer::TableCell && text[i + 1] == '|') {
        label.push_back('|');
        step = counted = 2;
      } else if (c == '\\' && i + 1 < n &&
                 is_ascii_punctuation(static_cast<unsigned char>(text[i + 1]))) {
        label.append(text.substr(i, 2));
        step = counted = 2;
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        step = decode_utf8(text, i).length;
        label.append(text.substr(i, step));
      } else {
        // A run of plain ASCII goes in with one append.
        while (i + step < n && is_plain_label_byte(text[i + step])) ++step;
        counted = step;
        append_replacing_nul(label, text.substr(i, step));
      }
    }
    characters += counted;
    if (characters > kMaxFootnoteLabelCharacters) return std::string_view::npos;
    i += step;
  }
  return std::string_view::npos;
}

// Whether the "[" at `bracket` begins a bracketed footnote label ("[^",
// label, "]"). The inline text has had its cell escapes removed already.
bool InlineParserState::is_bracketed_footnote_label(std::size_t bracket, std::size_t* end,
                                                    std::string* label) {
  if (bracket + 1 >= text.size() || text[bracket + 1] != '^') return false;
  std::string& into = label ? *label : scratch;
  const std::size_t e = scan_footnote_label(text, bracket + 2, InlineContainer::Block, into);
  if (e == std::string_view::npos) return false;
  if (end) *end = e;
  return true;
}

// The opener's text, ending at the "]" at `close_pos`, is a bracketed
// footnote label whose normalised form is in `scratch`. With a definition
// for it, replaces everything from the opener on by one reference.
bool InlineParserState::try_footnote_reference(const Bracket& opener, std::size_t close_pos,
                                               std::size_t& pos) {
  if (!document.footnote_labels.contains(scratch)) return false;
  const std::string_view label = arena.store(scratch);
  const std::size_t position = bracket_position(opener);
  // Delimiter items go with the items, so their entries in `uses` go too.
  std::size_t removed_uses = 0;
  for (std::size_t i = opener.item; i < items.size(); ++i) {
    if (items[i].kind == ItemKind::Delimiter) ++removed_uses;
  }
  uses.resize(uses.size() - removed_uses);
  items.resize(opener.item);
  delimiters.resize(opener.delimiters);
  if (opener.image) push_item(ItemKind::Text, text.substr(position - 1, 1));
  push_item(ItemKind::FootnoteRef, label);
  // The openers still pending before the reference stay literal text.
  brackets.clear();
  pos = close_pos + 1;
  run_start = pos;
  return true;
}

}  // namespace tessaline::markdown
