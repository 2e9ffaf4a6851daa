#include "html/escaping.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "html/output_buffer.h"
#include "simd/bytes16.h"
#include "simd/nibble_set.h"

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

constexpr bool url_safe(unsigned char c) { return c < 128 && kUrlSafe[c]; }
constexpr simd::NibbleSet kUrlSafeSet = simd::make_nibble_set(url_safe);
static_assert(simd::nibble_set_exact(kUrlSafeSet, url_safe));

#if TESSALINE_BYTES16
// One bit for each of the sixteen bytes of `chunk` that needs an entity.
// '<' and '>' are the two bytes that the bit of value 2 turns into '>', and
// '"' and '&' the two that the bit of value 4 turns into '&'.
template <bool quotes>
unsigned entity_mask(simd::Bytes16 chunk) {
  using namespace simd;
  const Bytes16 angles = (chunk | splat16('\x02')) == splat16('>');
  if constexpr (quotes) {
    return lane_bits((angles | ((chunk | splat16('\x04')) == splat16('&'))) |
                     (chunk == splat16('\'')));
  } else {
    return lane_bits(angles | (chunk == splat16('&')));
  }
}

// Whether any of the `size` bytes at `p`, four to fifteen of them, needs an
// entity: two pieces that overlap cover them and make one vector, so no
// byte loop runs and no byte past the text is read.
template <bool quotes>
bool short_text_has_entity(const char* p, std::size_t size) {
  std::uint64_t low;
  std::uint64_t high = 0;  // a zero byte needs no entity
  if (size >= 8) {
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + size - 8, 8);
  } else {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + size - 4, 4);
    low = first | std::uint64_t{last} << 32;
  }
  return entity_mask<quotes>(simd::make16(low, high)) != 0;
}
#endif

// Appends `text` with each byte that has a non-zero entry in `table`
// replaced by its entity. The vector path tests sixteen bytes at a time
// and replaces every hit of a vector from its mask, without testing those
// bytes again; the last vector ends at the end of the text and overlaps
// bytes already done, which are shifted out of its mask. Texts shorter
// than a vector are tested in one vector first, and most have nothing to
// replace; the byte loop handles the others and is the whole scan where
// there are no vectors.
template <bool quotes, typename Out>
void escape_with_entities(Out& out, std::string_view text, const EntityTable& table) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t run = 0;  // start of the bytes not yet written
  auto replace = [&](std::size_t at) {
    out.append(data + run, at - run);
    out.append(kEntities[table[static_cast<unsigned char>(data[at])]]);
    run = at + 1;
  };
#if TESSALINE_BYTES16
  if (size >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
      for (unsigned mask = entity_mask<quotes>(simd::load16(data + i)); mask != 0;
           mask &= mask - 1) {
        replace(i + static_cast<std::size_t>(__builtin_ctz(mask)));
      }
    }
    if (i < size) {
      const std::size_t last = size - 16;
      for (unsigned mask = entity_mask<quotes>(simd::load16(data + last)) >> (i - last); mask != 0;
           mask &= mask - 1) {
        replace(i + static_cast<std::size_t>(__builtin_ctz(mask)));
      }
    }
    out.append(data + run, size - run);
    return;
  }
  if (size >= 4 && !short_text_has_entity<quotes>(data, size)) {
    out.append(data, size);
    return;
  }
#endif
  for (std::size_t i = 0; i < size; ++i) {
    if (table[static_cast<unsigned char>(data[i])] != 0) replace(i);
  }
  out.append(data + run, size - run);
}

#if TESSALINE_BYTES16
// An entity padded to eight bytes, so that it is written with one store;
// the bytes past its size are overwritten by what follows.
struct PaddedEntity {
  char bytes[8];
  std::uint8_t size;
};
constexpr PaddedEntity kPaddedEntities[6] = {
    {"", 0}, {"&amp;", 5}, {"&lt;", 4}, {"&gt;", 4}, {"&quot;", 6}, {"&#39;", 5},
};
constexpr std::size_t kLongestEntity = 6;

// The padded entity of each byte, straight from the byte: a hit costs one
// lookup rather than two that depend on each other.
struct alignas(16) ByteEntity {
  PaddedEntity entity;
};
using PaddedTable = std::array<ByteEntity, 256>;

constexpr PaddedTable make_padded_table(const EntityTable& entities) {
  PaddedTable table{};
  for (std::size_t b = 0; b < 256; ++b) table[b].entity = kPaddedEntities[entities[b]];
  return table;
}

constexpr PaddedTable kPaddedText = make_padded_table(kTextTable);
constexpr PaddedTable kPaddedAttribute = make_padded_table(kAttributeTable);

template <bool quotes>
constexpr const PaddedTable& padded_table() {
  return quotes ? kPaddedAttribute : kPaddedText;
}

inline char* put_entity(char* to, const PaddedEntity& entity) {
  std::memcpy(to, entity.bytes, 8);
  return to + entity.size;
}

// The escape of the renderer's buffer for texts of sixteen bytes or more,
// writing straight into its room. Each sixteen bytes are stored as they are
// before they are tested, and those without a hit are done; in the others,
// each hit is replaced by its entity and the bytes after it are stored
// again behind the entity. Room for the worst case of a chunk (every byte
// an entity, plus the spill of the stores) is made once per chunk. The
// entities come from the padded table of `quotes`, not from `table`.
template <bool quotes, bool checked>
[[gnu::noinline]] void escape_long_into_buffer(OutputBuffer& out, std::string_view text,
                                               [[maybe_unused]] const EntityTable& table) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  auto entity_of = [&](std::size_t at) -> const PaddedEntity& {
    return padded_table<quotes>()[static_cast<unsigned char>(data[at])].entity;
  };
  constexpr std::size_t kChunkRoom = 16 * kLongestEntity + 16;
  char* to = checked ? out.reserve(kChunkRoom) : out.reserve(0);
  char* limit = out.limit();
  // Replaces the hits of `mask` in the chunk at `base`, whose bytes from
  // `base` on are stored at `out_at`; returns the end of the chunk's output.
  auto replace_hits = [&](char* out_at, std::size_t base, unsigned mask) {
    std::size_t pos = base;  // the first byte not yet in place
    do {
      const std::size_t at = base + static_cast<std::size_t>(__builtin_ctz(mask));
      out_at = put_entity(out_at + (at - pos), entity_of(at));
      pos = at + 1;
      mask &= mask - 1;
      if (pos + 16 <= size) {
        simd::store16(out_at, simd::load16(data + pos));
      } else if (pos < size) {
        OutputBuffer::copy_short(out_at, data + pos, size - pos);
      }
    } while (mask != 0);
    return out_at + (base + 16 - pos);
  };
  std::size_t i = 0;
  // Two chunks a round, with one test of the room and of their hits.
  for (; i + 32 <= size; i += 32) {
    if (checked && static_cast<std::size_t>(limit - to) < 2 * kChunkRoom) [[unlikely]] {
      out.commit(to);
      to = out.reserve(2 * kChunkRoom);
      limit = out.limit();
    }
    const simd::Bytes16 first = simd::load16(data + i);
    const simd::Bytes16 second = simd::load16(data + i + 16);
    simd::store16(to, first);
    simd::store16(to + 16, second);
    const unsigned first_mask = entity_mask<quotes>(first);
    const unsigned second_mask = entity_mask<quotes>(second);
    if ((first_mask | second_mask) == 0) {
      to += 32;
      continue;
    }
    if (first_mask != 0) {
      to = replace_hits(to, i, first_mask);
      simd::store16(to, second);
    } else {
      to += 16;
    }
    to = second_mask == 0 ? to + 16 : replace_hits(to, i + 16, second_mask);
  }
  if (i + 16 <= size) {
    if (checked && static_cast<std::size_t>(limit - to) < kChunkRoom) {
      out.commit(to);
      to = out.reserve(kChunkRoom);
      limit = out.limit();
    }
    const simd::Bytes16 chunk = simd::load16(data + i);
    simd::store16(to, chunk);
    const unsigned mask = entity_mask<quotes>(chunk);
    to = mask == 0 ? to + 16 : replace_hits(to, i, mask);
    i += 16;
  }
  if (i < size) {
    if (checked && static_cast<std::size_t>(limit - to) < kChunkRoom) {
      out.commit(to);
      to = out.reserve(kChunkRoom);
    }
    // The last chunk ends at the end of the text and overlaps `done` bytes
    // already written. Without a hit among those, their output is the
    // bytes themselves, and the chunk is stored over it whole.
    const std::size_t last = size - 16;
    const std::size_t done = i - last;
    const simd::Bytes16 chunk = simd::load16(data + last);
    const unsigned mask = entity_mask<quotes>(chunk);
    if ((mask & ((1u << done) - 1)) == 0) {
      to -= done;
      simd::store16(to, chunk);
      to = mask == 0 ? to + 16 : replace_hits(to, last, mask);
    } else {
      std::size_t pos = i;
      for (unsigned hits = mask >> done; hits != 0; hits &= hits - 1) {
        const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(hits));
        if (at > pos) OutputBuffer::copy_short(to, data + pos, at - pos);
        to = put_entity(to + (at - pos), entity_of(at));
        pos = at + 1;
      }
      if (pos < size) OutputBuffer::copy_short(to, data + pos, size - pos);
      to += size - pos;
    }
  }
  out.commit(to);
}

// The texts of fewer than sixteen bytes that have something to replace,
// or fewer than four bytes: a byte loop.
[[gnu::noinline]] void escape_short_into_buffer(OutputBuffer& out, std::string_view text,
                                                const EntityTable& table) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  if (size == 0) return;
  char* to = out.reserve(size * kLongestEntity + 8);
  for (std::size_t i = 0; i < size; ++i) {
    if (table[static_cast<unsigned char>(data[i])] != 0) {
      to = put_entity(to, kPaddedEntities[table[static_cast<unsigned char>(data[i])]]);
    } else {
      *to++ = data[i];
    }
  }
  out.commit(to);
}

// Short texts, most of them, go without the registers the loops need:
// those with nothing to replace are one append, and every other case is
// handed on whole.
template <bool quotes>
void escape_into_buffer(OutputBuffer& out, std::string_view text, const EntityTable& table) {
  const std::size_t size = text.size();
  if (size >= 16) {
    // Most texts of sixteen to 64 bytes (code lines, code spans, the words
    // between inline elements) have nothing to replace: two or four
    // vectors that overlap cover them, and when none has a hit they are
    // stored as they are, without the call and set-up of the long loop.
    if (size <= 64 && out.room_left() >= size) {
      const char* const data = text.data();
      const std::size_t last = size - 16;
      const simd::Bytes16 head = simd::load16(data);
      const simd::Bytes16 tail = simd::load16(data + last);
      if (size <= 32) {
        if ((entity_mask<quotes>(head) | entity_mask<quotes>(tail)) == 0) {
          char* const to = out.reserve(0);
          simd::store16(to, head);
          simd::store16(to + last, tail);
          return out.commit(to + size);
        }
      } else {
        // The first and the last 32 bytes.
        const std::size_t middle = size - 32;
        const simd::Bytes16 second = simd::load16(data + 16);
        const simd::Bytes16 third = simd::load16(data + middle);
        if ((entity_mask<quotes>(head) | entity_mask<quotes>(second) | entity_mask<quotes>(third) |
             entity_mask<quotes>(tail)) == 0) {
          char* const to = out.reserve(0);
          simd::store16(to, head);
          simd::store16(to + 16, second);
          simd::store16(to + middle, third);
          simd::store16(to + last, tail);
          return out.commit(to + size);
        }
      }
    }
    // With room for the worst case of the whole text, which the add-on's
    // buffer mostly has, the loop tests no room; the form that does is
    // apart, so that this one keeps no registers across a call.
    if (out.room_left() >= size * kLongestEntity + 16) {
      return escape_long_into_buffer<quotes, false>(out, text, table);
    }
    return escape_long_into_buffer<quotes, true>(out, text, table);
  }
  const char* const data = text.data();
  if (size >= 4) {
    if (!short_text_has_entity<quotes>(data, size)) return out.append(data, size);
  } else if (size != 0) {
    // One to three bytes, as the short copy reads them.
    auto entity_of = [&](std::size_t at) { return table[static_cast<unsigned char>(data[at])]; };
    if ((entity_of(0) | entity_of(size / 2) | entity_of(size - 1)) == 0) {
      return out.append(data, size);
    }
  }
  escape_short_into_buffer(out, text, table);
}
#endif

template <typename Out>
void escape_url_into(Out& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t run = 0;  // start of the pending run of safe bytes
  std::size_t i = 0;
  while (i < size) {
#if TESSALINE_BYTES16
    // Destinations are mostly safe bytes: the vectors skip to the next
    // byte that is not, and the loop below finds it in short texts.
    if (simd::kHaveLookup16) i = simd::find_by_set<false>(data, i, size, kUrlSafeSet);
#endif
    while (i < size && url_safe(static_cast<unsigned char>(data[i]))) ++i;
    if (i == size) break;
    const auto byte = static_cast<unsigned char>(data[i]);
    out.append(data + run, i - run);
    run = ++i;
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
#if TESSALINE_BYTES16
  escape_into_buffer<false>(out, text, kTextTable);
#else
  escape_with_entities<false>(out, text, kTextTable);
#endif
}

void escape_attribute(std::string& out, std::string_view text) {
  escape_with_entities<true>(out, text, kAttributeTable);
}
void escape_attribute(OutputBuffer& out, std::string_view text) {
#if TESSALINE_BYTES16
  escape_into_buffer<true>(out, text, kAttributeTable);
#else
  escape_with_entities<true>(out, text, kAttributeTable);
#endif
}

void escape_url(std::string& out, std::string_view text) { escape_url_into(out, text); }
void escape_url(OutputBuffer& out, std::string_view text) { escape_url_into(out, text); }

}  // namespace tessaline
