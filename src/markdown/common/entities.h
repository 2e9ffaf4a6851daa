// HTML character references: the named ones of HTML5 (each written with its
// semicolon) and the decimal and hexadecimal numeric ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaline::markdown {

struct EntityEntry {
  std::uint16_t name_offset;
  std::uint8_t name_length;
  std::uint16_t value_offset;
  std::uint8_t value_length;
};

namespace entity_data {
extern const std::size_t kEntityCount;
extern const EntityEntry kEntities[];
extern const char kEntityNames[];
extern const char kEntityValues[];
}  // namespace entity_data

// The text of the named reference `name` (without "&" and ";"), or an empty
// view when there is no such name. The text is static.
std::string_view lookup_named_entity(std::string_view name);

// A character reference recognised at a position starting with "&".
struct CharacterReference {
  std::size_t length = 0;        // bytes taken, including "&" and ";"; 0: none
  std::string_view named;        // the text of a named reference (static)
  std::uint32_t code_point = 0;  // for a numeric reference
};

// Recognises "&name;", "&#digits;" or "&#xhex;" at `pos` (text[pos] == '&').
CharacterReference scan_character_reference(std::string_view text, std::size_t pos);

// Appends the text a recognised reference stands for.
void append_character_reference(std::string& out, const CharacterReference& ref);

}  // namespace tessaline::markdown
