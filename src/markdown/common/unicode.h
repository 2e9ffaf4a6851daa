// The Unicode character data the inline pass needs: white space (category
// Zs plus the ASCII blanks) and punctuation (categories P and S) for
// delimiter flanking, UTF-8 decoding around a position, and full case
// folding for matching labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaline::markdown {

struct CodePointRange {
  std::uint32_t first;
  std::uint32_t last;
};

struct CaseFoldEntry {
  std::uint32_t code_point;
  std::uint16_t offset;  // into kCaseFoldText
  std::uint8_t length;   // bytes of UTF-8
};

namespace unicode_data {
extern const CodePointRange kSpaceSeparators[];
extern const std::size_t kSpaceSeparators_size;
extern const CodePointRange kPunctuationOrSymbol[];
extern const std::size_t kPunctuationOrSymbol_size;
extern const CaseFoldEntry kCaseFolds[];
extern const std::size_t kCaseFolds_size;
extern const char kCaseFoldText[];
}  // namespace unicode_data

// A decoded character: its code point and the number of bytes it takes.
// Malformed UTF-8 decodes as one byte whose code point is the byte value
// plus 0x110000, which belongs to no category and folds to itself. A NUL
// byte decodes as U+FFFD, the character it stands for.
struct DecodedChar {
  std::uint32_t code_point;
  std::uint32_t length;
};

inline constexpr std::uint32_t kMalformedBase = 0x110000;
inline constexpr std::uint32_t kReplacementCodePoint = 0xFFFD;

DecodedChar decode_utf8(std::string_view text, std::size_t pos);
// The character that ends just before `pos` (pos > 0).
DecodedChar decode_utf8_before(std::string_view text, std::size_t pos);

constexpr bool is_ascii_punctuation(unsigned char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// Appends the UTF-8 encoding of the valid code point `cp`.
void append_utf8(std::string& out, std::uint32_t cp);

// Unicode white space as emphasis flanking reads it: Zs, tab, line feed,
// form feed and carriage return.
bool is_unicode_whitespace(std::uint32_t cp);
// Unicode punctuation: general categories P and S.
bool is_unicode_punctuation(std::uint32_t cp);

// What decides whether a delimiter run may open or close: whether the
// character next to it is Unicode white space, punctuation, or neither.
// The edges of the text count as white space.
enum class FlankClass : std::uint8_t { Other, Whitespace, Punctuation };

FlankClass flank_class_of(std::uint32_t cp);

namespace detail {
FlankClass flank_class_before_slow(std::string_view text, std::size_t pos);
FlankClass flank_class_at_slow(std::string_view text, std::size_t pos);

struct AsciiFlankClasses {
  FlankClass of[128];
};
inline constexpr AsciiFlankClasses kAsciiFlankClasses = [] {
  AsciiFlankClasses table{};
  for (int c = 0; c < 128; ++c) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
      table.of[c] = FlankClass::Whitespace;
    } else if (c == 0 || is_ascii_punctuation(static_cast<unsigned char>(c))) {
      // NUL reads as U+FFFD, a symbol.
      table.of[c] = FlankClass::Punctuation;
    }
  }
  return table;
}();
}  // namespace detail

// The class of the character that ends just before `pos`. ASCII, by far
// the most common neighbour, takes one table lookup.
inline FlankClass flank_class_before(std::string_view text, std::size_t pos) {
  if (pos == 0) return FlankClass::Whitespace;
  const auto c = static_cast<unsigned char>(text[pos - 1]);
  if (c < 0x80) return detail::kAsciiFlankClasses.of[c];
  return detail::flank_class_before_slow(text, pos);
}

// The class of the character that starts at `pos`.
inline FlankClass flank_class_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return FlankClass::Whitespace;
  const auto c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) return detail::kAsciiFlankClasses.of[c];
  return detail::flank_class_at_slow(text, pos);
}

// Appends the full case folding of `text` to `out`.
void append_case_folded(std::string& out, std::string_view text);

}  // namespace tessaline::markdown
