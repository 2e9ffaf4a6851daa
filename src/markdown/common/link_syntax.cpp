#include "markdown/common/link_syntax.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "markdown/common/entities.h"
#include "markdown/common/replacement_character.h"
#include "markdown/common/unicode.h"
#include "simd/bytes16.h"
#include "simd/nibble_set.h"

namespace tessaline::markdown {

namespace {

// NUL is not among them: it reads as U+FFFD.
bool is_ascii_control(unsigned char c) { return (c < 0x20 && c != 0) || c == 0x7F; }

constexpr bool is_label_whitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes the scan of a destination without "<" must look at: what ends
// it, what escapes, the parentheses and what resolution would change. NUL
// is among them although it does not end the destination; the byte loop
// lets it pass.
constexpr bool destination_stop(unsigned char c) {
  return c <= ' ' || c == 0x7F || c == '\\' || c == '(' || c == ')' || c == '&';
}
constexpr simd::NibbleSet kDestinationStops = simd::make_nibble_set(destination_stop);
static_assert(simd::nibble_set_exact(kDestinationStops, destination_stop));

// The bytes of a label that count as one character each and need no other
// look once the label has content: ASCII but for the brackets and the
// backslash.
constexpr bool plain_label_byte(unsigned char c) {
  return c < 0x80 && c != '[' && c != ']' && c != '\\';
}
// The bytes of a normalised label that go in as they are but lowered:
// ASCII but for NUL and white space.
constexpr bool word_byte(unsigned char c) {
  return c != 0 && c < 0x80 && !is_label_whitespace(static_cast<char>(c));
}
constexpr simd::NibbleSet kWordBytes = simd::make_nibble_set(word_byte);
static_assert(simd::nibble_set_exact(kWordBytes, word_byte));

constexpr simd::NibbleSet kPlainLabelBytes = simd::make_nibble_set(plain_label_byte);
static_assert(simd::nibble_set_exact(kPlainLabelBytes, plain_label_byte));

}  // namespace

std::size_t skip_link_whitespace(std::string_view text, std::size_t pos, bool* saw_line_ending) {
  const std::size_t n = text.size();
  while (pos < n && is_space_or_tab(text[pos])) ++pos;
  if (pos < n && is_line_ending(text[pos])) {
    if (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') ++pos;
    ++pos;
    if (saw_line_ending) *saw_line_ending = true;
    while (pos < n && is_space_or_tab(text[pos])) ++pos;
  }
  return pos;
}

std::size_t scan_link_label(std::string_view text, std::size_t pos) {
  const std::size_t n = text.size();
  std::size_t i = pos + 1;
  std::size_t characters = 0;
  bool has_content = false;
  while (i < n) {
#if TESSALINE_BYTES16
    if (has_content && simd::kHaveLookup16) {
      // Plain bytes in one go, but never further than the label may reach,
      // so that each bracket costs at most a label's length.
      const std::size_t reach = std::min(n, i + (kMaxLabelCharacters + 1 - characters));
      const std::size_t next = simd::find_by_set<false>(text.data(), i, reach, kPlainLabelBytes);
      characters += next - i;
      if (characters > kMaxLabelCharacters) return kNoMatch;
      i = next;
      if (i == n) break;
    }
#endif
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t step = 1;
    if (c == ']') return has_content ? i + 1 : kNoMatch;
    if (c == '[') return kNoMatch;
    if (c == '\\' && i + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(text[i + 1]))) {
      step = 2;
      characters += 2;
      has_content = true;
    } else {
      if (c >= 0x80) {
        step = decode_utf8(text, i).length;
        has_content = true;
      } else if (!has_content && !is_label_whitespace(static_cast<char>(c))) {
        has_content = true;
      }
      ++characters;
    }
    if (characters > kMaxLabelCharacters) return kNoMatch;
    i += step;
  }
  return kNoMatch;
}

std::size_t scan_link_destination(std::string_view text, std::size_t pos, std::string_view& raw,
                                  bool* resolvable) {
  const std::size_t n = text.size();
  bool seen = false;  // a backslash or an ampersand
  if (pos < n && text[pos] == '<') {
    std::size_t i = pos + 1;
    while (i < n) {
      const char c = text[i];
      if (c == '>') {
        raw = text.substr(pos + 1, i - pos - 1);
        if (resolvable) *resolvable = seen;
        return i + 1;
      }
      if (c == '<' || is_line_ending(c)) return kNoMatch;
      if (c == '&' || c == '\\') seen = true;
      if (c == '\\' && i + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(text[i + 1]))) {
        i += 2;
      } else {
        ++i;
      }
    }
    return kNoMatch;
  }
  int depth = 0;
  std::size_t i = pos;
  while (i < n) {
#if TESSALINE_BYTES16
    if (simd::kHaveLookup16) {
      i = simd::find_by_set<true>(text.data(), i, n, kDestinationStops);
      if (i == n) break;
    }
#endif
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || is_ascii_control(c)) break;
    if (c == '&' || c == '\\') seen = true;
    if (c == '\\' && i + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(text[i + 1]))) {
      i += 2;
      continue;
    }
    if (c == '(') {
      if (depth == kMaxDestinationParentheses) return kNoMatch;
      ++depth;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
    }
    ++i;
  }
  if (i == pos || depth != 0) return kNoMatch;
  raw = text.substr(pos, i - pos);
  if (resolvable) *resolvable = seen;
  return i;
}

std::size_t scan_link_title(std::string_view text, std::size_t pos, std::string_view& raw,
                            TitleScanMemo* memo) {
  const std::size_t n = text.size();
  if (pos >= n) return kNoMatch;
  const char open = text[pos];
  char close;
  std::size_t* memo_slot = nullptr;
  if (open == '"') {
    close = '"';
    if (memo) memo_slot = &memo->no_double_quote_after;
  } else if (open == '\'') {
    close = '\'';
    if (memo) memo_slot = &memo->no_single_quote_after;
  } else if (open == '(') {
    close = ')';
    if (memo) memo_slot = &memo->no_parenthesis_after;
  } else {
    return kNoMatch;
  }
  if (memo_slot && *memo_slot != kNoMatch && pos >= *memo_slot) return kNoMatch;
  std::size_t i = pos + 1;
  while (i < n) {
    const char c = text[i];
    if (c == close) {
      raw = text.substr(pos + 1, i - pos - 1);
      return i + 1;
    }
    if (open == '(' && c == '(') return kNoMatch;
    if (c == '\\' && i + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(text[i + 1]))) {
      i += 2;
    } else {
      ++i;
    }
  }
  // No closing delimiter anywhere after `pos`: neither after any later one.
  if (memo_slot) *memo_slot = pos;
  return kNoMatch;
}

bool has_escapes_or_references(std::string_view raw) {
  const char* const s = raw.data();
  const std::size_t n = raw.size();
  std::size_t i = 0;
#if TESSALINE_BYTES16
  const simd::Bytes16 backslash = simd::splat16('\\');
  const simd::Bytes16 ampersand = simd::splat16('&');
  for (; i + 16 <= n; i += 16) {
    const simd::Bytes16 v = simd::load16(s + i);
    if (simd::lane_bits((v == backslash) | (v == ampersand)) != 0) return true;
  }
#endif
  for (; i < n; ++i) {
    if (s[i] == '\\' || s[i] == '&') return true;
  }
  return false;
}

void append_resolved(std::string& out, std::string_view raw) {
  const std::size_t n = raw.size();
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < n) {
    const char c = raw[i];
    if (c == '\\' && i + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(raw[i + 1]))) {
      out.append(raw.substr(run, i - run));
      run = i + 1;  // the escaped character starts the next run
      i += 2;
      continue;
    }
    if (c == '&') {
      const CharacterReference ref = scan_character_reference(raw, i);
      if (ref.length != 0) {
        out.append(raw.substr(run, i - run));
        append_character_reference(out, ref);
        i += ref.length;
        run = i;
        continue;
      }
    }
    ++i;
  }
  out.append(raw.substr(run));
}

namespace {

#if TESSALINE_BYTES16
// Sixteen label bytes: the bits of those below 0x20 or from 0x80 on, and
// with `bracket_free` of "[", "]" and "\\" too (`odd`), the bits of the
// spaces, and the bytes with "A" to "Z" lowered.
struct LabelChunk {
  unsigned odd;
  unsigned spaces;
  simd::Bytes16 lowered;
};

template <bool bracket_free>
LabelChunk read_label_chunk(simd::Bytes16 v) {
  using namespace simd;
  // As signed bytes, those from 0x80 on are below 0x20 too.
  Bytes16 odd_lanes = less_signed(v, splat16(' '));
  if constexpr (bracket_free) {
    odd_lanes = odd_lanes | (v == splat16('[')) | (v == splat16(']')) | (v == splat16('\\'));
  }
  const unsigned odd = lane_bits(odd_lanes);
  const unsigned spaces = lane_bits(v == splat16(' '));
  // "A" to "Z" moved to the bottom of the signed range: -128 to -103.
  const Bytes16 upper = less_signed(v - splat16(static_cast<char>('A' + 0x80)),
                                    splat16(static_cast<char>(-128 + 26)));
  return {odd, spaces, v | (upper & splat16(0x20))};
}

// lower_label for labels of eight bytes or more.
template <bool bracket_free>
bool lower_label_in_vectors(const char* from, std::size_t n, char* to) {
  if (n < 16) {
    // Two overlapping halves in one vector: bytes [0, 8) and [n - 8, n).
    // A pair of spaces lies within one half, but for bits 7 and 8, which
    // are not neighbours in the label.
    std::uint64_t low;
    std::uint64_t high;
    std::memcpy(&low, from, 8);
    std::memcpy(&high, from + n - 8, 8);
    const LabelChunk chunk = read_label_chunk<bracket_free>(simd::make16(low, high));
    if (chunk.odd != 0 || (chunk.spaces & (chunk.spaces >> 1) & ~0x80u) != 0) return false;
    char lowered[16];
    simd::store16(lowered, chunk.lowered);
    std::memcpy(to, lowered, 8);
    std::memcpy(to + n - 8, lowered + 8, 8);
    return true;
  }
  unsigned space_before = 0;  // 1 when the byte before the chunk is a space
  for (std::size_t i = 0;; i += 16) {
    // The last chunk ends at the end of the label, over bytes seen before:
    // then a pair of spaces across its start lies within the chunk before.
    const bool last = i + 16 >= n;
    if (last) {
      if (i != n - 16) space_before = 0;
      i = n - 16;
    }
    const LabelChunk chunk = read_label_chunk<bracket_free>(simd::load16(from + i));
    if (chunk.odd != 0 || (chunk.spaces & (chunk.spaces >> 1 | space_before)) != 0) return false;
    space_before = chunk.spaces >> 15;
    simd::store16(to + i, chunk.lowered);
    if (last) return true;
  }
}
#else
constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// For eight printable ASCII bytes (0x20 to 0x7F): the high bit of each byte
// that is a space.
std::uint64_t space_bytes(std::uint64_t word) {
  const std::uint64_t x = word ^ (' ' * kEachByte);  // zero where a space is
  return ~((x + 0x7F * kEachByte) | x) & kHighBits;
}

// Eight printable ASCII bytes with "A" to "Z" lowered.
std::uint64_t lowered(std::uint64_t word) {
  const std::uint64_t from_a = word + (0x80 - 'A') * kEachByte;      // high bit: >= "A"
  const std::uint64_t past_z = word + (0x80 - 'Z' - 1) * kEachByte;  // high bit: > "Z"
  return word | ((from_a & ~past_z & kHighBits) >> 2);
}
#endif

// lower_plain_label, and with `bracket_free` lower_bracket_free_label.
template <bool bracket_free>
bool lower_label(std::string_view label, char* to) {
  const std::size_t n = label.size();
  if (n == 0 || label.front() == ' ' || label.back() == ' ') return false;
  const char* from = label.data();
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(from[i]);
      if (c < ' ' || c >= 0x80 || (c == ' ' && from[i - 1] == ' ')) return false;
      if (bracket_free && (c == '[' || c == ']' || c == '\\')) return false;
      to[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 32 : 0));
    }
    return true;
  }
#if TESSALINE_BYTES16
  return lower_label_in_vectors<bracket_free>(from, n, to);
#else
  if (bracket_free && label.find_first_of("[]\\") != std::string_view::npos) return false;
  std::uint64_t previous_spaces = 0;
  for (std::size_t i = 0;; i += 8) {
    // The last word ends at the end of the label, over bytes seen before:
    // then a pair of spaces across its start lies within the word before.
    const bool last = i + 8 >= n;
    const std::uint64_t space_before = last && i != n - 8 ? 0 : previous_spaces >> 56;
    if (last) i = n - 8;
    std::uint64_t word;
    std::memcpy(&word, from + i, 8);
    // Any byte below 0x20 or from 0x80 on.
    const std::uint64_t odd = ((word - ' ' * kEachByte) & ~word) | word;
    const std::uint64_t spaces = space_bytes(word);
    if ((odd & kHighBits) != 0 || (spaces & (spaces >> 8 | space_before)) != 0) {
      return false;
    }
    previous_spaces = spaces;
    word = lowered(word);
    std::memcpy(to + i, &word, 8);
    if (last) return true;
  }
#endif
}

}  // namespace

bool lower_plain_label(std::string_view label, char* to) { return lower_label<false>(label, to); }

bool lower_bracket_free_label(std::string_view label, char* to) {
  return lower_label<true>(label, to);
}

void append_normalized_label(std::string& out, std::string_view label) {
  const std::size_t n = label.size();
  const std::size_t start_size = out.size();
  out.resize(start_size + n);
  if (lower_plain_label(label, out.data() + start_size)) return;
  out.resize(start_size);
  bool pending_space = false;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(label[i]);
    if (is_label_whitespace(static_cast<char>(c))) {
      pending_space = true;
      ++i;
      continue;
    }
    if (pending_space && out.size() != start_size) out.push_back(' ');
    pending_space = false;
    if (c == 0) {
      out.append(kReplacementCharacter);
      ++i;
      continue;
    }
    if (c < 0x80) {
      // A run of ASCII up to the next white space goes in with one append
      // and is lowered in place.
      std::size_t end = i + 1;
#if TESSALINE_BYTES16
      if (simd::kHaveLookup16) end = simd::find_by_set<false>(label.data(), end, n, kWordBytes);
#endif
      while (end < n && word_byte(static_cast<unsigned char>(label[end]))) ++end;
      // Lowered on the way in, through plain pointers: a loop the compiler
      // turns into vector code.
      const std::size_t at = out.size();
      out.resize(at + (end - i));
      const unsigned char* from = reinterpret_cast<const unsigned char*>(label.data()) + i;
      unsigned char* to = reinterpret_cast<unsigned char*>(out.data()) + at;
      for (std::size_t k = 0; k < end - i; ++k) {
        const unsigned char b = from[k];
        to[k] = static_cast<unsigned char>(b + (static_cast<unsigned char>(b - 'A') < 26 ? 32 : 0));
      }
      i = end;
      continue;
    }
    const std::size_t length = decode_utf8(label, i).length;
    append_case_folded(out, label.substr(i, length));
    i += length;
  }
}

}  // namespace tessaline::markdown
