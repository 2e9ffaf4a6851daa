/*
 * Decodes UTF-8 into code points, then classifies or case folds them by binary search in sorted
 * tables. The slow flank functions decode the character beside a position and hand its code point
 * to flank_class_of(), which tries white space and then punctuation. append_case_folded() decodes
 * forward through a whole text, taking ASCII runs in bulk. Malformed bytes travel through all this
 * as values from kMalformedBase up, beyond every valid code point, so they cannot be mistaken for
 * real characters.
 */
#include "markdown/common/unicode.h"

#include <algorithm>

#include "markdown/common/replacement_character.h"

namespace tessaline::markdown {

namespace {

bool in_ranges(const CodePointRange* ranges, std::size_t size, std::uint32_t cp) {
  const CodePointRange* end = ranges + size;
  // Finds the first range that starts beyond `cp`, so only the range before it can hold `cp`. This
  // needs ranges in ascending order without overlap. With 10-20 and 30-40, the value 25 steps back
  // to 10-20 and fails against its end.
  const CodePointRange* it = std::upper_bound(
      ranges, end, cp,
      [](std::uint32_t value, const CodePointRange& r) { return value < r.first; });
  if (it == ranges) return false;
  --it;
  return cp <= it->last;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC, for example, splits into 2, 2 and 0x2C and is written as E2 82 AC.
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

DecodedChar decode_utf8(std::string_view text, std::size_t pos) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  // The byte is read before any length check, so `pos` must lie inside the text.
  const unsigned char c = s[pos];
  if (c == 0) return {kReplacementCodePoint, 1};
  if (c < 0x80) return {c, 1};
  const DecodedChar malformed{kMalformedBase + c, 1};
  std::uint32_t length;
  std::uint32_t cp;
  std::uint32_t min;
  // C0 and C1 are left out because they could only start overlong forms of ASCII; a continuation
  // byte cannot lead either.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return malformed;
  }
  if (pos + length > n) return malformed;
  for (std::uint32_t i = 1; i < length; ++i) {
    // Only the lead byte is given up here, so the bytes after it are decoded afresh by the next
    // call.
    if (!is_continuation(s[pos + i])) return malformed;
    cp = (cp << 6) | (s[pos + i] & 0x3F);
  }
  // `min` is the smallest value that needs this length. E0 80 AF yields 0x2F, below 0x800, and is
  // refused as overlong; surrogates and values past U+10FFFF are refused too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return malformed;
  }
  return {cp, length};
}

DecodedChar decode_utf8_before(std::string_view text, std::size_t pos) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  if (s[pos - 1] == 0) return {kReplacementCodePoint, 1};
  if (s[pos - 1] < 0x80) return {s[pos - 1], 1};
  // Step back over at most three continuation bytes to a lead byte, and
  // accept it only if it decodes to exactly the bytes up to `pos`.
  std::size_t start = pos - 1;
  while (start > 0 && pos - start < 4 && is_continuation(s[start])) --start;
  DecodedChar decoded = decode_utf8(text, start);
  // In C3 A9 A9 with `pos` at 3, the step back reaches C3, but its character ends at 2, so the
  // last A9 counts as a malformed byte of its own.
  if (start + decoded.length == pos && decoded.code_point < kMalformedBase) {
    return decoded;
  }
  return {kMalformedBase + s[pos - 1], 1};
}

bool is_unicode_whitespace(std::uint32_t cp) {
  // Tab, line feed, form feed and carriage return are control characters outside category Zs, so
  // they are compared directly.
  if (cp < 0x80) {
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\f' || cp == '\r';
  }
  return in_ranges(unicode_data::kSpaceSeparators, unicode_data::kSpaceSeparators_size, cp);
}

bool is_unicode_punctuation(std::uint32_t cp) {
  if (cp < 0x80) return is_ascii_punctuation(static_cast<unsigned char>(cp));
  return in_ranges(unicode_data::kPunctuationOrSymbol, unicode_data::kPunctuationOrSymbol_size, cp);
}

FlankClass flank_class_of(std::uint32_t cp) {
  if (is_unicode_whitespace(cp)) return FlankClass::Whitespace;
  if (is_unicode_punctuation(cp)) return FlankClass::Punctuation;
  return FlankClass::Other;
}

namespace detail {

// flank_class_before() answers for `pos` 0 itself; here a byte before `pos` must exist.
FlankClass flank_class_before_slow(std::string_view text, std::size_t pos) {
  return flank_class_of(decode_utf8_before(text, pos).code_point);
}

FlankClass flank_class_at_slow(std::string_view text, std::size_t pos) {
  return flank_class_of(decode_utf8(text, pos).code_point);
}

}  // namespace detail

void append_case_folded(std::string& out, std::string_view text) {
  const CaseFoldEntry* table = unicode_data::kCaseFolds;
  const CaseFoldEntry* table_end = table + unicode_data::kCaseFolds_size;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A NUL has to be caught ahead of the ASCII run, which would copy it unchanged.
    if (text[pos] == '\0') {
      out.append(kReplacementCharacter);
      ++pos;
      continue;
    }
    // A run of ASCII folds by lowering its letters, in one append.
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\0' && static_cast<unsigned char>(text[end]) < 0x80)
      ++end;
    if (end > pos) {
      const std::size_t at = out.size();
      out.append(text.substr(pos, end - pos));
      // Lowering starts at `at` because `out` may already hold text of the caller's, which must
      // stay as it is.
      for (std::size_t i = at; i < out.size(); ++i) {
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
      }
      pos = end;
      continue;
    }
    const DecodedChar decoded = decode_utf8(text, pos);
    const CaseFoldEntry* it = std::lower_bound(
        table, table_end, decoded.code_point,
        [](const CaseFoldEntry& e, std::uint32_t cp) { return e.code_point < cp; });
    // A full folding may be longer than one character, as "ß" becomes "ss", so an entry refers to
    // a stretch of text and not to a code point.
    if (it != table_end && it->code_point == decoded.code_point) {
      out.append(unicode_data::kCaseFoldText + it->offset, it->length);
    } else {
      // Copying the source bytes keeps a malformed byte as it was; its code point has no valid
      // encoding.
      out.append(text.substr(pos, decoded.length));
    }
    pos += decoded.length;
  }
}

}  // namespace tessaline::markdown
