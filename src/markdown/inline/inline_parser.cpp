#include "markdown/inline/inline_parser.h"

#include <array>
#include <cstdint>

#include "markdown/common/entities.h"
#include "markdown/common/unicode.h"
#include "markdown/inline/autolinks.h"
#include "markdown/inline/code_spans.h"
#include "markdown/inline/inline_scanner.h"
#include "markdown/inline/inline_state.h"
#include "simd/nibble_set.h"

namespace tessaline::markdown {

InlineParserState::InlineParserState(DocumentContext& doc)
    : document(doc),
      strikethrough(doc.options.has(MarkdownFlag::Strikethrough)),
      footnotes(doc.options.has(MarkdownFlag::Footnotes)) {}

void InlineParserState::start(std::string_view content, InlineContainer in) {
  items.clear();
  side_texts.clear();
  uses.clear();
  matches.clear();
  delimiters.clear();
  brackets.clear();
  links.clear();
  removed_backslashes.clear();
  if (backticks_scanned || !backtick_runs.empty()) {
    backtick_runs.clear();
    backticks_scanned = false;
  }
  html_memo = RawHtmlMemo{};
  title_memo = TitleScanMemo{};
  arena.reset();
  where = in;
  original = content;
  text = in == InlineContainer::TableCell ? prepare_cell_text(content) : content;
  run_start = 0;
  closers_counted = false;

  pairing = PairingState{};
  openers.clear();
  paired_to = 0;
  scan();
  pair_rest();
  cursor = EventCursor{};
  batch_begin = batch_end = 0;
  held_back = false;
}

namespace {

struct TableSearch {
  static std::size_t next(std::string_view text, std::size_t pos, bool tilde) {
    return find_special(text, pos, tilde);
  }
};

#if TESSALINE_BYTES16
// With strikethrough on, "~" is searched for as a constant, its tables
// chosen once rather than at every search. Without it the tables stay
// chosen at run time: as a constant there the compiler lays that scan out
// worse (about 4% more instructions in the scans of the small files).
template <bool Tilde>
struct VectorSearch {
  TESSALINE_LOOKUP16_TARGET static std::size_t next(std::string_view text, std::size_t pos,
                                                    bool tilde) {
    return find_special_in_vectors(text, pos, Tilde || tilde);
  }
};
#endif

#if TESSALINE_BYTES32
// The same search thirty-two bytes at a time, where the machine has AVX2.
template <bool Tilde>
struct WideVectorSearch {
  TESSALINE_BYTES32_TARGET static std::size_t next(std::string_view text, std::size_t pos,
                                                   bool tilde) {
    return find_special_in_wide_vectors(text, pos, Tilde || tilde);
  }
};
#endif

}  // namespace

void InlineParserState::scan() {
  // What plain() found for this very text need not be searched again.
  std::size_t pos = 0;
  if (text.data() == searched.data() && text.size() == searched.size()) {
    pos = first_special;
  } else {
    pos = find_special(text, 0, strikethrough);
  }
  searched = {};
#if TESSALINE_BYTES32
  if (simd::kHaveBytes32 && text.size() >= 16) {
    if (strikethrough) {
      scan_with_wide_vectors<true>(pos);
    } else {
      scan_with_wide_vectors<false>(pos);
    }
    return;
  }
#endif
#if TESSALINE_BYTES16
  if (simd::kHaveLookup16 && text.size() >= 16) {
    if (strikethrough) {
      scan_with_vectors<true>(pos);
    } else {
      scan_with_vectors<false>(pos);
    }
    return;
  }
#endif
  scan_with_table(pos);
}

// Apart from scan(), which then saves no registers on its way to the
// vector scan that most texts take.
[[gnu::noinline]] void InlineParserState::scan_with_table(std::size_t pos) {
  scan_from<TableSearch>(pos);
}

#if TESSALINE_BYTES16
// The scan with its search for the next special byte inlined, and with it
// the handlers of this file: the search runs once per piece of syntax, most
// pieces lie a few bytes apart, and two calls per search cost about what
// the search does.
template <bool Tilde>
[[gnu::flatten]] TESSALINE_LOOKUP16_TARGET void InlineParserState::scan_with_vectors(
    std::size_t pos) {
  scan_from<VectorSearch<Tilde>>(pos);
}
#endif

#if TESSALINE_BYTES32
template <bool Tilde>
[[gnu::flatten]] TESSALINE_BYTES32_TARGET void InlineParserState::scan_with_wide_vectors(
    std::size_t pos) {
  scan_from<WideVectorSearch<Tilde>>(pos);
}
#endif

namespace {

// What the scan does at each byte, as dense values: the switch on them is a
// table jump with no range tests, where one on the bytes themselves tested
// the byte's range before its jump.
enum class ScanStep : std::uint8_t {
  Other,
  LineEnding,
  Backslash,
  Backtick,
  Delimiter,
  OpenBracket,
  Bang,
  CloseBracket,
  Angle,
  Ampersand,
};

constexpr std::array<ScanStep, 256> make_scan_steps() {
  std::array<ScanStep, 256> steps{};
  steps['\n'] = steps['\r'] = ScanStep::LineEnding;
  steps['\\'] = ScanStep::Backslash;
  steps['`'] = ScanStep::Backtick;
  steps['*'] = steps['_'] = steps['~'] = ScanStep::Delimiter;
  steps['['] = ScanStep::OpenBracket;
  steps['!'] = ScanStep::Bang;
  steps[']'] = ScanStep::CloseBracket;
  steps['<'] = ScanStep::Angle;
  steps['&'] = ScanStep::Ampersand;
  return steps;
}

constexpr std::array<ScanStep, 256> kScanSteps = make_scan_steps();

}  // namespace

template <typename Search>
[[gnu::always_inline]] inline void InlineParserState::scan_from(std::size_t pos) {
  const std::size_t n = text.size();
  while (true) {
    if (pos >= n) break;
    switch (kScanSteps[static_cast<unsigned char>(text[pos])]) {
      case ScanStep::LineEnding:
        handle_line_ending(pos, false);
        break;
      case ScanStep::Backslash:
        if (pos + 1 < n && is_line_ending(text[pos + 1])) {
          flush_text(pos);
          ++pos;
          handle_line_ending(pos, true);
        } else if (pos + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(text[pos + 1]))) {
          // The escaped character begins the next text run as it stands.
          flush_text(pos);
          run_start = pos + 1;
          pos += 2;
        } else {
          ++pos;
        }
        break;
      case ScanStep::Backtick:
        handle_backticks(pos);
        break;
      case ScanStep::Delimiter:
        handle_delimiter_run(pos);
        break;
      case ScanStep::OpenBracket:
        if (push_bracket(pos, false)) {
          run_start = pos + 1;
        }
        ++pos;
        break;
      case ScanStep::Bang:
        if (pos + 1 < n && text[pos + 1] == '[') {
          if (push_bracket(pos, true)) {
            run_start = pos + 2;
          }
          pos += 2;
        } else {
          ++pos;
        }
        break;
      case ScanStep::CloseBracket:
        handle_close_bracket(pos);
        if (brackets.empty()) pair_ready();
        break;
      case ScanStep::Angle:
        handle_angle_bracket(pos);
        break;
      case ScanStep::Ampersand:
        handle_character_reference(pos);
        break;
      case ScanStep::Other:
        ++pos;
        break;
    }
    pos = Search::next(text, pos, strikethrough);
  }
  flush_text(n);
}

// The number of "]" in text[pos, end), as far as it is known: "]" passed
// over inside other syntax still count, which only keeps brackets longer.
std::size_t InlineParserState::closers_after(std::size_t pos) {
  if (!closers_counted) {
    // Counted from the first bracket on: texts without brackets never pay.
    closers_left = count_byte(text, pos, text.size(), ']');
    closers_counted_to = pos;
    closers_counted = true;
  } else if (pos > closers_counted_to) {
    closers_left -= count_byte(text, closers_counted_to, pos, ']');
    closers_counted_to = pos;
  }
  return closers_left;
}

// A "[" (or "![" with `image`) at `pos`. Returns false when no "]" is left
// to end it: then it is plain text and stays in the pending text run.
bool InlineParserState::push_bracket(std::size_t pos, bool image) {
  const std::size_t length = image ? 2 : 1;
  // Short texts keep all their brackets: what dropping saves is memory,
  // which only long ones need.
  constexpr std::size_t kDropBracketsFrom = 16 * 1024;
  const std::size_t closers =
      text.size() < kDropBracketsFrom ? text.size() : closers_after(pos + length);
  if (closers == 0) return false;
  const bool dropping = brackets.size() >= closers;
  while (brackets.size() >= closers) {
    // The dropped bracket is text from now on; when it is the last item,
    // it joins the text before it.
    const std::uint32_t dropped = brackets[0].item;
    brackets.drop_bottom();
    if (dropped + 1 == items.size() && dropped > 0) {
      const Item& bracket_item = items[dropped];
      Item& before = items[dropped - 1];
      if (before.kind == ItemKind::Text && !before.side && !bracket_item.side &&
          before.offset + before.size == bracket_item.offset) {
        before.size += bracket_item.size;
        items.pop_back();
      }
    }
  }
  if (dropping) pair_ready();
  flush_text(pos);
  brackets.push_back({static_cast<std::uint32_t>(items.size()),
                      static_cast<std::uint32_t>(delimiters.size()), image, true});
  push_source_item(ItemKind::Text, pos, length);
  return true;
}

// `pos` is at a line ending; `hard` when a backslash stood before it.
inline void InlineParserState::handle_line_ending(std::size_t& pos, bool hard) {
  if (!hard) {
    // Spaces at the end of the line are dropped; two or more make the
    // break a hard one.
    std::size_t end = pos;
    while (end > run_start && text[end - 1] == ' ') --end;
    hard = pos - end >= 2;
    flush_text(end);
  }
  push_item(hard ? ItemKind::HardBreak : ItemKind::SoftBreak);
  const std::size_t n = text.size();
  if (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') ++pos;
  ++pos;
  while (pos < n && is_space_or_tab(text[pos])) ++pos;
  run_start = pos;
}

void InlineParserState::handle_character_reference(std::size_t& pos) {
  const CharacterReference ref = scan_character_reference(text, pos);
  if (ref.length == 0) {
    ++pos;
    return;
  }
  flush_text(pos);
  if (!ref.named.empty()) {
    push_item(ItemKind::Text, ref.named);
  } else {
    scratch.clear();
    append_utf8(scratch, ref.code_point);
    push_item(ItemKind::Text, arena.store(scratch));
  }
  pos += ref.length;
  run_start = pos;
}

void InlineParserState::handle_angle_bracket(std::size_t& pos) {
  bool email = false;
  std::size_t end = scan_autolink(text, pos, email);
  if (end != kNoMatch) {
    flush_text(pos);
    const std::string_view address = as_written(pos + 1, end - 1);
    Item open;
    open.kind = ItemKind::LinkOpen;
    open.offset = static_cast<std::uint32_t>(links.size());
    LinkData& link = links.emplace_back();
    link.kind = email ? LinkKind::EmailAutolink : LinkKind::UriAutolink;
    link.detail = EventDetail::for_link(address, {}, {});
    items.push_back(open);
    push_item(ItemKind::Text, address);
    push_item(ItemKind::LinkClose);
    pos = end;
    run_start = pos;
    return;
  }
  end = scan_raw_html(text, pos, html_memo);
  if (end != kNoMatch) {
    flush_text(pos);
    push_item(ItemKind::RawHtml, as_written(pos, end));
    pos = end;
    run_start = pos;
    return;
  }
  ++pos;
}

InlineParser::InlineParser(DocumentContext& document)
    : state_(std::make_unique<InlineParserState>(document)) {}

InlineParser::~InlineParser() = default;

void InlineParser::start(std::string_view content, InlineContainer where) {
  state_->start(content, where);
  batch_ = {};
  batch_pos_ = 0;
}

bool InlineParser::plain(std::string_view content) const {
  const std::size_t first = first_special(content, state_->strikethrough);
  const bool is_plain = first == content.size();
  // Content that is not plain is started next: its scan begins here.
  state_->searched = is_plain ? std::string_view() : content;
  state_->first_special = first;
  return is_plain;
}

bool InlineParser::next(RenderEvent& event) {
  if (batch_pos_ == batch_.size()) {
    batch_ = state_->next_batch();
    batch_pos_ = 0;
    if (batch_.empty()) return false;
  }
  event = batch_[batch_pos_++];
  return true;
}

std::span<const RenderEvent> InlineParser::next_batch() { return state_->next_batch(); }

std::size_t InlineParser::fill(RenderEvent* out, std::size_t room, bool& last) {
  const std::size_t count = state_->fill_events(out, room);
  last = state_->cursor.item == state_->items.size() && !state_->held_back;
  return count;
}

void InlineParser::parse(std::string_view content, InlineContainer where,
                         std::vector<RenderEvent>& out) {
  start(content, where);
  for (auto batch = next_batch(); !batch.empty(); batch = next_batch()) {
    out.insert(out.end(), batch.begin(), batch.end());
  }
}

}  // namespace tessaline::markdown
