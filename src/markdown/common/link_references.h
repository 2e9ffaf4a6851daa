// Link reference definitions of one document, keyed by matching label
// (whitespace collapsed, trimmed, Unicode full case folding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "markdown/common/pod_vector.h"
#include "markdown/common/text_arena.h"

namespace tessaline::markdown {

struct LinkReference {
  std::string_view destination;  // escapes and character references resolved
  std::string_view title;        // likewise; empty when absent
};

// An open-addressing table of the definitions in the order they came. A
// document of nothing but definitions adds one per line, so an entry is
// small (24 bytes): its key, destination and title each as a 32-bit offset
// and length, either into the texts that last (the source) or into the
// table's own storage of copies, and a slot is four bytes. Texts that last
// are not copied, nor are labels that last and are their own normalised
// form (most labels: lowercase words, one space apart).
class LinkReferences {
 public:
  // A label, destination or title; `lasts`: it stays valid as long as the
  // table, which then keeps the view rather than a copy.
  struct Text {
    std::string_view text;
    bool lasts = false;
  };

  // Adds a definition under `label` (as written between the brackets) unless
  // an equal label is already defined: the first definition wins. A label
  // given as a bare view does not last.
  void add(Text label, Text destination, Text title);
  void add(std::string_view label, Text destination, Text title) {
    add(Text{label}, destination, title);
  }
  void add(std::string_view label, std::string_view destination, std::string_view title) {
    add(Text{label}, Text{destination}, Text{title});
  }

  // The definition whose label matches `label` (as written), or null. The
  // definition returned is rebuilt in the table for each lookup (so one
  // table is searched by one thread at a time): it holds until the next
  // find or add, its texts until the next add.
  const LinkReference* find(std::string_view label) const;
  // The same for a label already normalised (append_normalized_label).
  const LinkReference* find_normalized(std::string_view key) const;

  bool empty() const { return entries_.empty(); }

 private:
  // Where a text lies. A size below kInTable: in the texts that last, at
  // `offset` (signed) from the first of them; from kInTable up, in storage_
  // at `offset`, of size `size - kInTable`; kOutsized: out of reach of
  // either (say, over 2 GiB), in outsized_[offset].
  struct Span {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };
  static constexpr std::uint32_t kInTable = 0x80000000u;
  static constexpr std::uint32_t kOutsized = 0xffffffffu;

  struct Entry {
    Span key;
    Span destination;
    Span title;
  };
  static_assert(sizeof(Entry) == 24);

  std::string_view text_of(Span span) const {
    if (span.size < kInTable) {
      const auto offset = static_cast<std::intptr_t>(static_cast<std::int32_t>(span.offset));
      return {reinterpret_cast<const char*>(base_ + static_cast<std::uintptr_t>(offset)),
              span.size};
    }
    if (span.size != kOutsized) return {storage_.data() + span.offset, span.size - kInTable};
    return outsized_[span.offset];
  }
  [[gnu::always_inline]] Span keep(Text text);
  [[gnu::always_inline]] Span copy(std::string_view text);
  Span copy_outsized(std::string_view text);
  Span outsized(std::string_view text);

  // A slot holds 0 when empty, else the index of its entry plus one in the
  // bits below the table's size and, above them, the same bits of the upper
  // half of the key's hash (the lower half places it), compared before the
  // key. Too few bits are kept to place keys anew: growing hashes them again.
  static std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  // The slot that holds `key`, or the empty slot where it would go.
  [[gnu::always_inline]] std::size_t probe(std::string_view key, std::uint64_t hash) const;
  void grow();

  PodVector<Entry> entries_;
  PodVector<std::uint32_t> slots_;  // a power of two in size, at most three quarters full
  std::uint64_t seed_ = 0;          // of the hashes, taken when the first slots are made
  std::uintptr_t base_ = 0;         // the first text kept by view
  bool has_base_ = false;
  PodVector<char> storage_;  // copies, addressed by offset: it may move as it grows
  PodVector<std::string_view> outsized_;
  TextArena outsized_copies_;
  std::string key_buffer_;
  mutable LinkReference found_;
};

}  // namespace tessaline::markdown
