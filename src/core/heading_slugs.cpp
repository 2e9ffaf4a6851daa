#include "core/heading_slugs.h"

#include <algorithm>

#include "html/slug_tables.h"
#include "markdown/common/unicode.h"

namespace tessaline {
namespace {

using markdown::append_utf8;
using markdown::decode_utf8;
using markdown::DecodedChar;
using markdown::kMalformedBase;

bool is_kept(std::uint32_t cp) {
  const auto* end = slug_tables::kKept + slug_tables::kKeptCount;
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
    if (lowered == 0) break;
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
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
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
    const DecodedChar decoded = decode_utf8(text, i);
    // A byte that starts no valid sequence is left out.
    if (decoded.code_point < kMalformedBase) append_non_ascii(decoded.code_point, out);
    i += decoded.length;
  }
}

void HeadingSlugs::reserve(std::string_view id) {
  if (!taken_.contains(id)) taken_.emplace(id);
}

std::string HeadingSlugs::unique_slug(std::string_view text) {
  std::string base;
  append_slug(text, base);
  if (base.empty()) return base;
  if (!taken_.contains(base)) {
    taken_.insert(base);
    return base;
  }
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
