/*
 * Turns heading text into identifiers and keeps those identifiers distinct. append_slug walks the
 * UTF-8 text, handles ASCII itself and passes the rest through decode and append_non_ascii, which
 * look code points up in sorted tables. unique_slug compares the result with taken_, which reserve
 * also fills, and adds a number on a clash. An identifier must therefore be reserved before a slug
 * that has to avoid it is requested.
 */
#include "html/heading_slugs.h"

#include <algorithm>

#include "html/slug_tables.h"

namespace tessaline {
namespace {

// The code point that starts at `text[i]` and its length; a length of 0 for
// a byte that starts no valid sequence.
struct Decoded {
  std::uint32_t code_point;
  std::size_t length;
};

Decoded decode(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  std::uint32_t cp;
  // Bytes 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong
  // forms, so none of them can lead.
  if (lead < 0xC2) return {0, 0};
  if (lead < 0xE0) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead < 0xF5) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return {0, 0};
  }
  // A sequence cut off by the end of the text is refused before the loop could read past it.
  if (i + length > text.size()) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
    // Each continuation byte adds six bits: C3 89 starts as 3 and becomes (3 << 6) | 9 = 0xC9.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  return {cp, length};
}

void append_utf8(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool is_kept(std::uint32_t cp) {
  const auto* end = slug_tables::kKept + slug_tables::kKeptCount;
  // Finds the first range that starts after cp, so the one before it is the only candidate. This
  // relies on kKept being sorted without overlaps.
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
    if (is_kept(cp)) append_utf8(cp, out);
    return;
  }
  for (std::uint32_t lowered : found->to) {
    // A zero ends a lower-case form shorter than the array.
    if (lowered == 0) break;
    if (lowered < 0x80) {
      const char c = static_cast<char>(lowered);
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') out.push_back(c);
    } else if (is_kept(lowered)) {
      append_utf8(lowered, out);
    }
  }
}

}  // namespace

void append_slug(std::string_view text, std::string& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      // Each space gives its own hyphen and other punctuation gives nothing, so "A & B" becomes
      // "a--b".
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
        out.push_back(c);
      } else if (c >= 'A' && c <= 'Z') {
        out.push_back(static_cast<char>(c - 'A' + 'a'));
      } else if (c == ' ') {
        out.push_back('-');
      }
      ++i;
      continue;
    }
    const Decoded decoded = decode(text, i);
    if (decoded.length == 0) {
      // Only the bad byte is dropped; decoding resumes at the next one.
      ++i;
      continue;
    }
    append_non_ascii(decoded.code_point, out);
    i += decoded.length;
  }
}

void HeadingSlugs::reserve(std::string_view id) {
  if (!taken_.contains(id)) taken_.emplace(id);
}

std::string HeadingSlugs::unique_slug(std::string_view text) {
  std::string base;
  append_slug(text, base);
  // Text with nothing to keep, such as "!?", gives an empty string, which is neither recorded nor
  // numbered.
  if (base.empty()) return base;
  if (!taken_.contains(base)) {
    taken_.insert(base);
    return base;
  }
  // The counter is kept per base, so numbering resumes where it stopped: three headings "Notes"
  // give notes, notes-1 and notes-2. A candidate already taken is stepped over.
  auto [entry, inserted] = suffixes_.try_emplace(base, 0);
  std::string candidate;
  do {
    candidate = base;
    candidate += '-';
    candidate += std::to_string(++entry->second);
  } while (taken_.contains(candidate));
  taken_.insert(candidate);
  return candidate;
}

}  // namespace tessaline
