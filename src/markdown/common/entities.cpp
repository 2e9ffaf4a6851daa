/*
 * Recognises a character reference at an ampersand and yields its text. The scan leaves the length
 * at 0 unless the whole form matches through its semicolon. A numeric reference then carries a
 * code point and a named one a view into the static tables; the append step tells them apart by
 * whether that view is empty.
 */
#include "markdown/common/entities.h"

#include <algorithm>

#include "markdown/common/unicode.h"

namespace tessaline::markdown {

namespace {

constexpr std::size_t kLongestEntityName = 31;

std::string_view entry_name(const EntityEntry& e) {
  return {entity_data::kEntityNames + e.name_offset, e.name_length};
}

bool is_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c |= 0x20;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// A binary search: the entries must be sorted by name in byte order, upper case before lower, or
// existing names would be missed.
std::string_view lookup_named_entity(std::string_view name) {
  const EntityEntry* begin = entity_data::kEntities;
  const EntityEntry* end = begin + entity_data::kEntityCount;
  const EntityEntry* it = std::lower_bound(
      begin, end, name, [](const EntityEntry& e, std::string_view n) { return entry_name(e) < n; });
  if (it == end || entry_name(*it) != name) return {};
  return {entity_data::kEntityValues + it->value_offset, it->value_length};
}

CharacterReference scan_character_reference(std::string_view text, std::size_t pos) {
  CharacterReference ref;
  const std::size_t n = text.size();
  std::size_t i = pos + 1;
  if (i >= n) return ref;
  if (text[i] == '#') {
    ++i;
    const bool hex = i < n && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t digits_start = i;
    // Seven decimal digits reach at most 9999999 and six hexadecimal ones 0xFFFFFF, so the value
    // cannot overflow; one digit more fails the semicolon test below.
    const std::size_t max_digits = hex ? 6 : 7;
    std::uint32_t value = 0;
    while (i < n && i - digits_start < max_digits) {
      const int d = hex ? hex_value(static_cast<unsigned char>(text[i]))
                        : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
      if (d < 0) break;
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      ++i;
    }
    if (i == digits_start || i >= n || text[i] != ';') return ref;
    // Such a number still counts as a reference: "&#xD800;" takes 8 bytes and gives U+FFFD.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      value = 0xFFFD;
    }
    ref.length = i + 1 - pos;
    ref.code_point = value;
    return ref;
  }
  const std::size_t name_start = i;
  // The bound keeps a long alphanumeric run after "&" from being read to its end.
  while (i < n && i - name_start <= kLongestEntityName &&
         is_alnum(static_cast<unsigned char>(text[i]))) {
    ++i;
  }
  if (i == name_start || i >= n || text[i] != ';') return ref;
  const std::string_view value = lookup_named_entity(text.substr(name_start, i - name_start));
  if (value.empty()) return ref;
  ref.length = i + 1 - pos;
  ref.named = value;
  return ref;
}

void append_character_reference(std::string& out, const CharacterReference& ref) {
  if (!ref.named.empty()) {
    out.append(ref.named);
  } else {
    append_utf8(out, ref.code_point);
  }
}

}  // namespace tessaline::markdown
