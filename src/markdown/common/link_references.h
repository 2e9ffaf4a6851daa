// Link reference definitions of one document, keyed by matching label
// (whitespace collapsed, trimmed, Unicode full case folding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "markdown/common/pod_vector.h"
#include "markdown/common/text_arena.h"

namespace tessaline::markdown {

struct LinkReference {
  std::string_view destination;  // escapes and character references resolved
  std::string_view title;        // likewise; empty when absent
};

// An open-addressing table of the definitions in the order they came, over
// texts kept in one arena: a document of nothing but definitions adds one
// per line, so adding costs no allocation of its own and growing the table
// moves only its slots, which keep each key's hash. Such a document holds
// an entry per line, so an entry is only the definition and a pointer to
// its key (40 bytes); the key's length and hash lie in the arena before it.
class LinkReferences {
 public:
  // A destination or title; `lasts`: it stays valid as long as the table,
  // which then keeps the view rather than a copy.
  struct Text {
    std::string_view text;
    bool lasts = false;
  };

  // Adds a definition under `label` (as written between the brackets) unless
  // an equal label is already defined: the first definition wins.
  void add(std::string_view label, Text destination, Text title);
  void add(std::string_view label, std::string_view destination, std::string_view title) {
    add(label, Text{destination}, Text{title});
  }

  // The definition whose label matches `label` (as written), or null.
  const LinkReference* find(std::string_view label) const;
  // The same for a label already normalised (append_normalized_label).
  const LinkReference* find_normalized(std::string_view key) const;

  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    LinkReference reference;
    const char* key;  // after its KeyHeader in the arena
  };
  struct KeyHeader {
    std::uint32_t size;
    std::uint32_t hash;  // as in its slot: growing the table hashes no key again
  };
  struct Slot {
    std::uint32_t hash;   // the low half of the key's hash, compared before the key
    std::uint32_t entry;  // index into entries_ plus one; 0 for an empty slot
  };

  [[gnu::always_inline]] static KeyHeader header_of(const char* key) {
    KeyHeader header;
    std::memcpy(&header, key - sizeof header, sizeof header);
    return header;
  }
  // The slot that holds `key`, or the empty slot where it would go.
  [[gnu::always_inline]] std::size_t probe(std::string_view key, std::uint32_t hash) const;
  void grow();

  PodVector<Entry> entries_;
  PodVector<Slot> slots_;   // a power of two in size, at most three quarters full
  std::uint64_t seed_ = 0;  // of the hashes, taken when the first slots are made
  TextArena texts_;
  std::string key_buffer_;
};

}  // namespace tessaline::markdown
