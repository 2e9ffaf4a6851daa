// Delimiter runs of "*", "_" and "~" and their pairing into emphasis,
// strong emphasis and strikethrough.
#include "markdown/common/unicode.h"
#include "markdown/inline/inline_state.h"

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
Neighbours neighbours_of(std::string_view text, std::size_t start, std::size_t end) {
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
                      (!nb.punctuation_after || nb.whitespace_before || nb.punctuation_before);
    const bool right = !nb.whitespace_before &&
                       (!nb.punctuation_before || nb.whitespace_after || nb.punctuation_after);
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
  push_source_item(ItemKind::Delimiter, pos, end - pos);
  // Paired in groups, which keeps the list of runs short at little cost.
  if (brackets.empty() && delimiters.size() - paired_to >= kPairingGroup) pair_ready();
  pos = end;
  run_start = end;
}

void InlineParserState::add_match(const Delimiter& opener, const Delimiter& closer,
                                  ElementKind element) {
  DelimiterUse& open_item = uses[opener.use];
  DelimiterUse& close_item = uses[closer.use];
  const std::uint32_t single = kSingleMatch + static_cast<std::uint32_t>(element);
  auto entry = [&](ElementKind kind, std::uint32_t next) {
    const auto index = static_cast<std::uint32_t>(matches.size());
    matches.push_back({kind, next});
    return index;
  };
  // Later pairs of an opener enclose the earlier ones, so they open first.
  if (open_item.opens == kNone) {
    open_item.opens = single;
  } else {
    std::uint32_t rest = open_item.opens;
    if (rest >= kSingleMatch) rest = entry(match_element(rest), kNone);
    open_item.opens = entry(element, rest);
  }
  // Later pairs of a closer close after the earlier ones. All pairs of one
  // closer are made one after the other, so its list's last entry is known.
  if (close_item.closes == kNone) {
    close_item.closes = single;
  } else {
    if (close_item.closes >= kSingleMatch) {
      close_item.closes = close_tail = entry(match_element(close_item.closes), kNone);
    }
    const std::uint32_t added = entry(element, kNone);
    matches[close_tail].next = added;
    close_tail = added;
  }
}

// Pairs the delimiter runs delimiters[from, to) from left to right, after
// the runs paired before with the same `state` and `stack`. Runs that can
// open wait on the stack (as copies, so that the list of runs may be
// cleared); each run that can close looks down the stack for a partner. A
// failed search records, per kind of closer, the first run it may still
// look at (for tildes the shared floor), so no part of the stack is searched
// twice in vain and the pairing stays linear. Runs are told apart by their
// entry in `uses`, which grows with their position.
void InlineParserState::pair_delimiters(std::size_t from, std::size_t to, PairingState& state,
                                        PodVector<Delimiter>& stack) {
  for (std::size_t d = from; d < to; ++d) {
    Delimiter closer = delimiters[d];
    if (closer.can_close) {
      if (closer.ch == '~') {
        std::size_t k = stack.size();
        bool found = false;
        while (k > 0) {
          const Delimiter& opener = stack[k - 1];
          if (opener.use < state.tilde_floor) break;
          if (opener.ch == '~' && opener.original == closer.original) {
            found = true;
            break;
          }
          --k;
        }
        if (found) {
          add_match(stack[k - 1], closer, ElementKind::Strikethrough);
          closer.count = 0;
          stack.resize(k - 1);
        } else {
          state.tilde_floor = closer.use;
        }
      } else {
        const std::size_t key =
            (closer.ch == '*' ? 0 : 6) + (closer.can_open ? 3 : 0) + closer.original % 3;
        while (closer.count > 0) {
          std::size_t k = stack.size();
          bool found = false;
          while (k > 0) {
            const Delimiter& opener = stack[k - 1];
            if (opener.use < state.lowest[key]) break;
            if (opener.ch == closer.ch) {
              const bool odd_match = (opener.can_close || closer.can_open) &&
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
            state.lowest[key] = closer.use;
            break;
          }
          Delimiter& opener = stack[k - 1];
          const std::uint32_t used = opener.count >= 2 && closer.count >= 2 ? 2 : 1;
          add_match(opener, closer,
                    used == 2 ? ElementKind::StrongEmphasis : ElementKind::Emphasis);
          opener.count -= used;
          closer.count -= used;
          // Runs between the pair can no longer pair with anything.
          stack.resize(opener.count == 0 ? k - 1 : k);
        }
      }
    }
    if (closer.count > 0 && closer.can_open) stack.push_back(closer);
  }
}

// Pairs the runs of a link's text, which pair only among themselves.
void InlineParserState::pair_link_text(std::size_t bottom) {
  PairingState state;
  link_openers.clear();
  pair_delimiters(bottom, delimiters.size(), state, link_openers);
  link_openers.clear();
}

// Pairs the runs that no pending bracket can still enclose in a link, and
// forgets the runs once all are paired.
void InlineParserState::pair_ready() {
  const std::size_t limit = brackets.empty() ? delimiters.size() : brackets[0].delimiters;
  if (limit > paired_to) {
    pair_delimiters(paired_to, limit, pairing, openers);
    paired_to = limit;
  }
  if (brackets.empty()) {
    delimiters.clear();
    paired_to = 0;
  }
}

// At the end of the text: the brackets still pending stay text.
void InlineParserState::pair_rest() {
  if (delimiters.empty() && openers.empty()) return;
  pair_delimiters(paired_to, delimiters.size(), pairing, openers);
  delimiters.clear();
  paired_to = 0;
  openers.clear();
}

}  // namespace tessaline::markdown
