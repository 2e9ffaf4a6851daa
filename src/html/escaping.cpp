#include "html/escaping.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "html/output_buffer.h"
#include "simd/bytes16.h"

namespace tessaline {
namespace {

// Replacement texts shared by the two HTML modes; a table entry of 0 means
// "copy the byte", any other entry is an index into this list.
constexpr std::array<std::string_view, 6> kEntities = {
    "", "&amp;", "&lt;", "&gt;", "&quot;", "&#39;",
};

using EntityTable = std::array<std::uint8_t, 256>;

constexpr EntityTable make_entity_table(bool quotes) {
  EntityTable table{};
  table['&'] = 1;
  table['<'] = 2;
  table['>'] = 3;
  if (quotes) {
    table['"'] = 4;
    table['\''] = 5;
  }
  return table;
}

constexpr EntityTable kTextTable = make_entity_table(false);
constexpr EntityTable kAttributeTable = make_entity_table(true);

// The bytes below 128 that a URL keeps as they are.
constexpr std::array<bool, 128> make_url_safe_table() {
  std::array<bool, 128> table{};
  for (char c = 'A'; c <= 'Z'; ++c) table[static_cast<unsigned char>(c)] = true;
  for (char c = 'a'; c <= 'z'; ++c) table[static_cast<unsigned char>(c)] = true;
  for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = true;
  for (char c : std::string_view("!#$%()*+,-./:;=?@^_~")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}

constexpr std::array<bool, 128> kUrlSafe = make_url_safe_table();

#if TESSALINE_BYTES16
// One bit for each of the sixteen bytes at `p` that needs an entity.
template <bool quotes>
unsigned entity_mask(const char* p) {
  using namespace simd;
  const Bytes16 chunk = load16(p);
  Bytes16 hits = ((chunk == splat16('&')) | (chunk == splat16('<'))) | (chunk == splat16('>'));
  if constexpr (quotes) hits = hits | ((chunk == splat16('"')) | (chunk == splat16('\'')));
  return lane_bits(hits);
}
#endif

// Returns the first position at or after `p` whose byte has a non-zero
// entry in `table`, or `end`; `begin` is the start of the whole text. The
// vector path tests sixteen bytes at a time against the characters that
// `quotes` adds to the set, and ends with one load that stops at `end` and
// overlaps bytes already tested, so that the tail costs no byte-wise loop.
// The scalar loop serves texts shorter than sixteen bytes and is the whole
// scan where there are no vectors.
template <bool quotes>
const char* find_next_entity(const char* p, const char* begin, const char* end,
                             const EntityTable& table) {
#if TESSALINE_BYTES16
  if (end - begin >= 16) {
    while (end - p >= 16) {
      const unsigned mask = entity_mask<quotes>(p);
      if (mask != 0) return p + __builtin_ctz(mask);
      p += 16;
    }
    if (p == end) return end;
    const char* last = end - 16;
    const unsigned mask = entity_mask<quotes>(last) >> (p - last);
    return mask != 0 ? p + __builtin_ctz(mask) : end;
  }
#endif
  while (p != end && table[static_cast<unsigned char>(*p)] == 0) ++p;
  return p;
}

template <bool quotes, typename Out>
void escape_with_entities(Out& out, std::string_view text, const EntityTable& table) {
  const char* run = text.data();
  const char* const end = run + text.size();
  for (;;) {
    const char* hit = find_next_entity<quotes>(run, text.data(), end, table);
    if (hit == end) break;
    out.append(run, static_cast<std::size_t>(hit - run));
    out.append(kEntities[table[static_cast<unsigned char>(*hit)]]);
    run = hit + 1;
  }
  out.append(run, static_cast<std::size_t>(end - run));
}

template <typename Out>
void escape_url_into(Out& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t run = 0;  // start of the pending run of safe bytes
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte < 128 && kUrlSafe[byte]) continue;
    out.append(data + run, i - run);
    run = i + 1;
    if (byte == '&') {
      out.append("&amp;");
    } else if (byte == '\'') {
      out.append("&#x27;");
    } else {
      const char triplet[3] = {'%', kHex[byte >> 4], kHex[byte & 15]};
      out.append(triplet, 3);
    }
  }
  out.append(data + run, size - run);
}

}  // namespace

void escape_text(std::string& out, std::string_view text) {
  escape_with_entities<false>(out, text, kTextTable);
}
void escape_text(OutputBuffer& out, std::string_view text) {
  escape_with_entities<false>(out, text, kTextTable);
}

void escape_attribute(std::string& out, std::string_view text) {
  escape_with_entities<true>(out, text, kAttributeTable);
}
void escape_attribute(OutputBuffer& out, std::string_view text) {
  escape_with_entities<true>(out, text, kAttributeTable);
}

void escape_url(std::string& out, std::string_view text) { escape_url_into(out, text); }
void escape_url(OutputBuffer& out, std::string_view text) { escape_url_into(out, text); }

}  // namespace tessaline
