// Links and images: what a "]" does with the nearest pending "[" or "![".
#include "markdown/inline/inline_state.h"

namespace tessaline::markdown {

std::string_view InlineParserState::resolve(std::string_view raw) {
  return has_escapes_or_references(raw) ? resolved(raw) : raw;
}

std::string_view InlineParserState::resolved(std::string_view raw) {
  scratch.clear();
  append_resolved(scratch, raw);
  return arena.store(scratch);
}

// The part after "](": optional white space, destination, title, ")".
bool InlineParserState::try_inline_link(std::size_t after, std::size_t& end,
                                        std::string_view& destination, std::string_view& title) {
  const std::size_t n = text.size();
  std::size_t i = skip_link_whitespace(text, after);
  std::string_view raw_destination;
  bool resolvable = false;
  std::string_view raw_title;
  if (i < n && text[i] != ')') {
    const std::size_t d = scan_link_destination(text, i, raw_destination, &resolvable);
    if (d == kNoMatch) return false;
    i = skip_link_whitespace(text, d);
    if (i < n && i > d && (text[i] == '"' || text[i] == '\'' || text[i] == '(')) {
      const std::size_t t = scan_link_title(text, i, raw_title, &title_memo);
      if (t == kNoMatch) return false;
      i = skip_link_whitespace(text, t);
    }
  }
  if (i >= n || text[i] != ')') return false;
  end = i + 1;
  destination = resolvable ? resolved(raw_destination) : raw_destination;
  title = raw_title.empty() ? raw_title : resolve(raw_title);
  return true;
}

// The definition of a reference label, or null. Once the document's
// reference budget is spent no lookup takes place.
const LinkReference* InlineParserState::lookup_reference(std::string_view label) {
  if (document.reference_budget == 0 || document.references.empty()) {
    return nullptr;
  }
  return charge_reference(document.references.find(label));
}

// lookup_reference for a label already normalised.
const LinkReference* InlineParserState::lookup_normalized_reference(std::string_view key) {
  if (document.reference_budget == 0 || document.references.empty()) {
    return nullptr;
  }
  return charge_reference(document.references.find_normalized(key));
}

// What `ref`, when found, takes from the reference budget.
const LinkReference* InlineParserState::charge_reference(const LinkReference* ref) {
  if (ref != nullptr) {
    const std::uint64_t cost = ref->destination.size() + ref->title.size();
    document.reference_budget =
        cost >= document.reference_budget ? 0 : document.reference_budget - cost;
  }
  return ref;
}

void InlineParserState::make_link(const Bracket& opener, std::size_t close_pos, LinkKind kind,
                                  std::string_view destination, std::string_view title,
                                  std::string_view reference_label) {
  flush_text(close_pos);
  Item& open = items[opener.item];
  open.kind = ItemKind::LinkOpen;
  open.image = opener.image;
  open.offset = static_cast<std::uint32_t>(links.size());
  open.size = 0;
  open.side = false;
  LinkData& link = links.emplace_back();
  link.kind = kind;
  link.detail = EventDetail::for_link(destination, title, reference_label);
  // Emphasis inside the link text pairs only within it.
  pair_link_text(opener.delimiters);
  delimiters.resize(opener.delimiters);
  Item close;
  close.kind = ItemKind::LinkClose;
  close.image = opener.image;
  items.push_back(close);
  const bool image = opener.image;
  brackets.pop_back();
  if (!image) {
    // No links inside links: every "[" still pending is done for. Those
    // below an inactive one were deactivated with it.
    for (std::size_t k = brackets.size(); k > 0; --k) {
      Bracket& b = brackets[k - 1];
      if (b.image) continue;
      if (!b.active) break;
      b.active = false;
    }
  }
}

void InlineParserState::handle_close_bracket(std::size_t& pos) {
  if (brackets.empty()) {
    ++pos;
    return;
  }
  const Bracket opener = brackets.back();
  if (!opener.active) {
    brackets.pop_back();
    ++pos;
    return;
  }
  const std::size_t n = text.size();
  const std::size_t after = pos + 1;
  const std::size_t position = bracket_position(opener);

  // An inline link or image.
  if (after < n && text[after] == '(') {
    std::size_t end;
    std::string_view destination;
    std::string_view title;
    if (try_inline_link(after + 1, end, destination, title)) {
      make_link(opener, pos, LinkKind::Inline, destination, title, {});
      pos = end;
      run_start = end;
      return;
    }
  }

  // Without definitions no reference can resolve, and labels need not be
  // scanned, except that a second label still keeps brackets that begin
  // with "^" from becoming a footnote reference.
  const bool references = !document.references.empty();
  const bool may_be_footnote = footnotes && text[position + 1] == '^';

  // A full reference on a following label. With footnotes on, a following
  // bracketed footnote label is not taken as the second label.
  if ((references || may_be_footnote) && after < n && text[after] == '[') {
    const std::size_t label_end = scan_link_label(text, after);
    if (label_end != kNoMatch &&
        !(footnotes && is_bracketed_footnote_label(after, nullptr, nullptr))) {
      const std::string_view label = text.substr(after + 1, label_end - after - 2);
      if (const LinkReference* ref = lookup_reference(label)) {
        make_link(opener, pos, LinkKind::FullReference, ref->destination, ref->title, label);
        pos = label_end;
        run_start = label_end;
        return;
      }
      brackets.pop_back();
      ++pos;
      return;
    }
  }

  // A footnote reference, or its literal brackets when the label has no
  // definition: either way no link reading is tried.
  if (may_be_footnote) {
    std::size_t label_end;
    if (is_bracketed_footnote_label(position, &label_end, &scratch) && label_end == after) {
      if (try_footnote_reference(opener, pos, pos)) return;
      brackets.pop_back();
      ++pos;
      return;
    }
  }

  // A collapsed or shortcut reference on the link text itself. Most link
  // texts are plain words without brackets or backslashes, a label as they
  // stand: those are lowered for the lookup without a scan as a label.
  if (references) {
    const std::string_view label = text.substr(position + 1, pos - position - 1);
    char plain[128];
    const LinkReference* ref = nullptr;
    if (label.size() <= sizeof plain && lower_bracket_free_label(label, plain)) {
      ref = lookup_normalized_reference(std::string_view(plain, label.size()));
    } else if (scan_link_label(text, position) == after) {
      ref = lookup_reference(label);
    }
    const bool collapsed = after + 1 < n && text[after] == '[' && text[after + 1] == ']';
    if (ref != nullptr) {
      make_link(opener, pos, collapsed ? LinkKind::CollapsedReference : LinkKind::ShortcutReference,
                ref->destination, ref->title, label);
      pos = collapsed ? after + 2 : after;
      run_start = pos;
      return;
    }
  }
  brackets.pop_back();
  ++pos;
}

}  // namespace tessaline::markdown
