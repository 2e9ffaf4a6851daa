/*
 * Turns heading text into slugs and keeps those made by one HeadingSlugs object distinct.
 * append_slug maps ASCII through a small table and sends other code points through sorted
 * lower-case and kept-range tables. unique_slug looks the result up with find and, if it is taken,
 * tries numbered suffixes until find gives a free slot, which take fills. Identifiers written in
 * the document have to be reserved before slugs are made, since reserving one that is already
 * taken changes nothing.
 */
#include "core/heading_slugs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "html/slug_tables.h"
#include "markdown/common/unicode.h"

namespace tessaline {
namespace {

using markdown::append_utf8;
using markdown::decode_utf8;
using markdown::DecodedChar;
using markdown::kMalformedBase;

// What each ASCII character becomes in a slug, 0 for one left out.
constexpr std::array<char, 128> kAsciiSlug = [] {
  std::array<char, 128> table{};
  for (char c = 'a'; c <= 'z'; ++c) table[static_cast<unsigned char>(c)] = c;
  for (char c = 'A'; c <= 'Z'; ++c)
    table[static_cast<unsigned char>(c)] = static_cast<char>(c - 'A' + 'a');
  for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = c;
  table['_'] = '_';
  table['-'] = '-';
  table[' '] = '-';
  return table;
}();

bool is_kept(std::uint32_t cp) {
  const auto* end = slug_tables::kKept + slug_tables::kKeptCount;
  // Finds the first range that starts after cp, so the one before it is the only range that can
  // hold cp. This needs kKept sorted and without overlaps.
  const auto* found =
      std::upper_bound(slug_tables::kKept, end, cp,
                       [](std::uint32_t value, const slug_tables::CodePointRange& range) {
                         return value < range.first;
                       });
  return found != slug_tables::kKept && cp <= (found - 1)->last;
}

// Writes what a non-ASCII code point becomes in a slug: its lower-case
// form, without the code points that are not kept.
void append_non_ascii(std::uint32_t cp, std::string& out) {
  const auto* end = slug_tables::kLower + slug_tables::kLowerCount;
  const auto* found = std::lower_bound(
      slug_tables::kLower, end, cp,
      [](const slug_tables::LowerCase& entry, std::uint32_t value) { return entry.from < value; });
  if (found == end || found->from != cp) {
    if (is_kept(cp)) append_utf8(out, cp);
    return;
  }
  for (std::uint32_t lowered : found->to) {
    // A zero ends a mapping shorter than the array.
    if (lowered == 0) break;
    // A character beyond ASCII can lower to ASCII, as U+212A, the Kelvin sign, does to "k" in
    // Unicode.
    if (lowered < 0x80) {
      const char c = static_cast<char>(lowered);
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') out.push_back(c);
    } else if (is_kept(lowered)) {
      append_utf8(out, lowered);
    }
  }
}

}  // namespace

void append_slug(std::string_view text, std::string& out) {
  // ASCII, most of any heading, maps each byte to at most one: room for the
  // whole text is made once and written through a pointer, eight bytes at a
  // time where eight are ASCII, with a table lookup and a store a byte.
  const auto* from = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = from + text.size();
  std::size_t written = out.size();
  out.resize(written + text.size());
  while (from != end) {
    // Taken anew each round, because the resizes below can move the buffer.
    char* to = out.data() + written;
    for (;;) {
      std::uint64_t word = 0;
      if (end - from >= 8) std::memcpy(&word, from, 8);
      // No byte has its high bit set, so all eight are ASCII, whatever the byte order.
      if (end - from >= 8 && (word & 0x8080808080808080) == 0) {
        for (int i = 0; i < 8; ++i) {
          const char mapped = kAsciiSlug[from[i]];
          *to = mapped;
          // A dropped character is stored as 0 without advancing, so the next store overwrites it:
          // "A, b" becomes "a-b".
          to += mapped != 0;
        }
        from += 8;
      } else if (from != end && *from < 0x80) {
        const char mapped = kAsciiSlug[*from++];
        *to = mapped;
        to += mapped != 0;
      } else {
        break;
      }
    }
    written = static_cast<std::size_t>(to - out.data());
    if (from == end) break;
    // A character beyond ASCII may lower to more bytes than it has.
    out.resize(written);
    const DecodedChar decoded = decode_utf8(
        text, static_cast<std::size_t>(from - reinterpret_cast<const unsigned char*>(text.data())));
    // A byte that starts no valid sequence is left out.
    if (decoded.code_point < kMalformedBase) append_non_ascii(decoded.code_point, out);
    from += decoded.length;
    written = out.size();
    // One byte of room for each input byte left keeps the unchecked stores above inside the
    // string.
    out.resize(written + static_cast<std::size_t>(end - from));
  }
  // Cuts off the room that dropped characters left unused.
  out.resize(written);
}

void HeadingSlugs::reserve(std::string_view id) {
  const std::size_t hash = static_cast<std::size_t>(seeded_hash(id, seed_));
  const std::size_t position = find(id, hash);
  if (tags_[position] == kFree) take(position, id, hash);
}

void HeadingSlugs::unique_slug(std::string_view text, std::string& slug) {
  slug.clear();
  append_slug(text, slug);
  if (slug.empty()) return;
  const std::size_t hash = static_cast<std::size_t>(seeded_hash(slug, seed_));
  const std::size_t position = find(slug, hash);
  if (tags_[position] == kFree) return take(position, slug, hash);
  Entry& base = entries_[entry_of_[position]];
  const std::size_t base_size = slug.size();
  for (;;) {
    // The largest 64-bit number has 20 digits, and to_chars adds no terminator.
    char digits[20];
    // The count resumes where the last heading with this slug stopped. With "intro" and "intro-1"
    // reserved, the next "Intro" tries 1, gets "intro-2", and the one after it starts at 3.
    const auto written = std::to_chars(digits, digits + sizeof digits, ++base.last_suffix);
    slug.resize(base_size);
    slug += '-';
    slug.append(digits, written.ptr);
    const std::size_t candidate_hash = static_cast<std::size_t>(seeded_hash(slug, seed_));
    const std::size_t candidate = find(slug, candidate_hash);
    // `base` is not used again: taking may move the entries.
    if (tags_[candidate] == kFree) return take(candidate, slug, candidate_hash);
  }
}

std::size_t HeadingSlugs::find(std::string_view id, std::size_t hash) const {
  // The table starts at 64 slots and only doubles, so masking is the same as taking the remainder.
  const std::size_t mask = tags_.size() - 1;
  const std::uint16_t tag = tag_of(hash);
  for (std::size_t position = hash & mask;; position = (position + 1) & mask) {
    const std::uint16_t slot = tags_[position];
    // Entries are not removed and the table is never full, so the probe reaches a free slot, which
    // proves that the identifier is absent.
    if (slot == kFree) return position;
    if (slot != tag) continue;
    const Entry& entry = entries_[entry_of_[position]];
    if (entry.hash == hash && std::string_view(texts_).substr(entry.offset, entry.size) == id) {
      return position;
    }
  }
}

void HeadingSlugs::take(std::size_t position, std::string_view id, std::size_t hash) {
  entry_of_[position] = static_cast<std::uint32_t>(entries_.size());
  tags_[position] = tag_of(hash);
  entries_.push_back({texts_.size(), id.size(), hash, 0});
  texts_.append(id);
  // With 64 slots the 49th entry makes the table grow (196 > 192), after which positions found
  // earlier no longer hold.
  if (entries_.size() * 4 > tags_.size() * 3) grow();
}

void HeadingSlugs::grow() {
  tags_.assign(tags_.size() * 2, kFree);
  entry_of_.resize(tags_.size());
  const std::size_t mask = tags_.size() - 1;
  // The entries are already distinct, so each goes into the first free slot of its probe without
  // comparing texts.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::size_t hash = entries_[i].hash;
    std::size_t position = hash & mask;
    while (tags_[position] != kFree) position = (position + 1) & mask;
    tags_[position] = tag_of(hash);
    entry_of_[position] = static_cast<std::uint32_t>(i);
  }
}

}  // namespace tessaline
