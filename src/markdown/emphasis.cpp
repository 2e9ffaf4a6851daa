// Delimiter runs of "*", "_" and "~" and their pairing into emphasis,
// strong emphasis and strikethrough.
#include "markdown/inline_state.h"
#include "markdown/unicode.h"

namespace tessaline::markdown {

namespace {

struct Neighbours {
  bool whitespace_before;
  bool punctuation_before;
  bool whitespace_after;
  bool punctuation_after;
};

// The characters around text[start, end); the edges of the text count as
// white space.
Neighbours neighbours_of(std::string_view text, std::size_t start,
                         std::size_t end) {
  const FlankClass before = flank_class_before(text, start);
  const FlankClass after = flank_class_at(text, end);
  return {before == FlankClass::Whitespace, before == FlankClass::Punctuation,
          after == FlankClass::Whitespace, after == FlankClass::Punctuation};
}

}  // namespace

void InlineParserState::handle_delimiter_run(std::size_t& pos) {
  const std::size_t n = text.size();
  const char ch = text[pos];
  std::size_t end = pos;
  while (end < n && text[end] == ch) ++end;
  bool can_open;
  bool can_close;
  if (ch == '~') {
    if (end - pos >= 3) {
      pos = end;  // never a delimiter: literal text
      return;
    }
    tilde_flanking(pos, end, can_open, can_close);
  } else {
    const Neighbours nb = neighbours_of(text, pos, end);
    const bool left = !nb.whitespace_after &&
                      (!nb.punctuation_after || nb.whitespace_before ||
                       nb.punctuation_before);
    const bool right = !nb.whitespace_before &&
                       (!nb.punctuation_before || nb.whitespace_after ||
                        nb.punctuation_after);
    if (ch == '*') {
      can_open = left;
      can_close = right;
    } else {
      can_open = left && (!right || nb.punctuation_before);
      can_close = right && (!left || nb.punctuation_after);
    }
  }
  if (!can_open && !can_close) {
    pos = end;
    return;
  }
  flush_text(pos);
  const auto length = static_cast<std::uint32_t>(end - pos);
  const auto use = static_cast<std::uint32_t>(uses.size());
  uses.emplace_back();
  delimiters.push_back({use, length, length, ch, can_open, can_close});
  push_item(ItemKind::Delimiter, text.substr(pos, end - pos));
  pos = end;
  run_start = end;
}

void InlineParserState::add_match(std::uint32_t opener, std::uint32_t closer,
                                  ElementKind element) {
  DelimiterUse& open_item = uses[delimiters[opener].use];
  DelimiterUse& close_item = uses[delimiters[closer].use];
  // Later pairs of an opener enclose the earlier ones, so they open first;
  // later pairs of a closer close after the earlier ones. All pairs of one
  // closer are made one after the other, so its previous entry is the one
  // just before this pair's opener entry.
  const auto open_index = static_cast<std::uint32_t>(matches.size());
  matches.push_back({element, open_item.opens});
  open_item.opens = open_index;
  const auto close_index = static_cast<std::uint32_t>(matches.size());
  matches.push_back({element, kNone});
  if (close_item.closes == kNone) {
    close_item.closes = close_index;
  } else {
    matches[open_index - 1].next = close_index;
  }
}

// Pairs the delimiter runs delimiters[bottom..] from left to right. Runs
// that can open wait on the `openers` stack; each run that can close looks
// down the stack for a partner. A failed search records, per kind of
// closer, the first run index it may still look at (for tildes the shared
// floor), so no part of the stack is searched twice in vain and the pairing
// stays linear.
void InlineParserState::process_emphasis(std::size_t bottom) {
  const auto base = static_cast<std::uint32_t>(bottom);
  // Lowest delimiter index a closer may pair with, per closer kind: "*" and
  // "_", whether the closer can also open, and its length modulo 3.
  std::uint32_t lowest[12];
  for (std::uint32_t& l : lowest) l = base;
  std::uint32_t tilde_floor = base;
  openers.clear();

  const auto count = static_cast<std::uint32_t>(delimiters.size());
  for (std::uint32_t d = base; d < count; ++d) {
    Delimiter& closer = delimiters[d];
    if (closer.can_close) {
      if (closer.ch == '~') {
        std::size_t k = openers.size();
        bool found = false;
        while (k > 0) {
          const std::uint32_t o = openers[k - 1];
          if (o < tilde_floor) break;
          const Delimiter& opener = delimiters[o];
          if (opener.ch == '~' && opener.original == closer.original) {
            found = true;
            break;
          }
          --k;
        }
        if (found) {
          const std::uint32_t o = openers[k - 1];
          add_match(o, d, ElementKind::Strikethrough);
          delimiters[o].count = 0;
          closer.count = 0;
          openers.resize(k - 1);
        } else {
          tilde_floor = d;
        }
      } else {
        const std::size_t key = (closer.ch == '*' ? 0 : 6) +
                                (closer.can_open ? 3 : 0) + closer.original % 3;
        while (closer.count > 0) {
          std::size_t k = openers.size();
          bool found = false;
          while (k > 0) {
            const std::uint32_t o = openers[k - 1];
            if (o < lowest[key]) break;
            const Delimiter& opener = delimiters[o];
            if (opener.ch == closer.ch) {
              const bool odd_match =
                  (opener.can_close || closer.can_open) &&
                  closer.original % 3 != 0 &&
                  (opener.original + closer.original) % 3 == 0;
              if (!odd_match) {
                found = true;
                break;
              }
            }
            --k;
          }
          if (!found) {
            lowest[key] = d;
            break;
          }
          const std::uint32_t o = openers[k - 1];
          Delimiter& opener = delimiters[o];
          const std::uint32_t used =
              opener.count >= 2 && closer.count >= 2 ? 2 : 1;
          add_match(o, d, used == 2 ? ElementKind::StrongEmphasis : ElementKind::Emphasis);
          opener.count -= used;
          closer.count -= used;
          // Runs between the pair can no longer pair with anything.
          openers.resize(opener.count == 0 ? k - 1 : k);
        }
      }
    }
    if (closer.count > 0 && closer.can_open) openers.push_back(d);
  }
  openers.clear();
}

}  // namespace tessaline::markdown
