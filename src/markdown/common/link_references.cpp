#include "markdown/common/link_references.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "hashing/seeded_hash.h"
#include "markdown/common/link_syntax.h"

namespace tessaline::markdown {

namespace {

// Whether the `size` bytes at `a` and at `b` are the same. Keys are short:
// words compared in place cost less than the call into memcmp, and keep
// the probe free of calls.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t size) {
  auto word = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      if (word(a + i) != word(b + i)) return false;
    }
    // The last word ends at the end of the keys, over bytes compared before.
    return word(a + size - 8) == word(b + size - 8);
  }
  if (size >= 4) {
    std::uint32_t x[2];
    std::uint32_t y[2];
    std::memcpy(&x[0], a, 4);
    std::memcpy(&x[1], a + size - 4, 4);
    std::memcpy(&y[0], b, 4);
    std::memcpy(&y[1], b + size - 4, 4);
    return x[0] == y[0] && x[1] == y[1];
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

inline std::size_t LinkReferences::probe(std::string_view key, std::uint64_t hash) const {
  const std::uint32_t mask = static_cast<std::uint32_t>(slots_.size() - 1);
  const std::uint32_t tag = tag_of(hash) & ~mask;
  std::size_t i = hash & mask;
  for (;;) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0) return i;
    if ((slot & ~mask) == tag) {
      const std::string_view other = text_of(entries_[(slot & mask) - 1].key);
      if (other.size() == key.size() && same_bytes(other.data(), key.data(), key.size())) {
        return i;
      }
    }
    i = (i + 1) & mask;
  }
}

void LinkReferences::grow() {
  if (slots_.empty()) seed_ = hash_seed();
  const std::size_t size = slots_.empty() ? 16 : slots_.size() * 2;
  // Past this the tag would have no bits left; a source within the tree's
  // reach holds far fewer definitions.
  if (size > std::size_t{1} << 31) throw std::bad_alloc();
  // Room first: when it cannot be had, the table stays as it was.
  slots_.reserve(size);
  slots_.clear();
  slots_.resize(size);
  const std::uint32_t mask = static_cast<std::uint32_t>(size - 1);
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    // Keys are distinct: each goes into the first empty slot on its path.
    const std::uint64_t hash = seeded_hash(text_of(entries_[e].key), seed_);
    std::size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = (tag_of(hash) & ~mask) | static_cast<std::uint32_t>(e + 1);
  }
}

LinkReferences::Span LinkReferences::outsized(std::string_view text) {
  if (outsized_.size() >= kOutsized) throw std::bad_alloc();
  outsized_.push_back(text);
  return Span{static_cast<std::uint32_t>(outsized_.size() - 1), kOutsized};
}

LinkReferences::Span LinkReferences::copy_outsized(std::string_view text) {
  return outsized(outsized_copies_.store(text));
}

inline LinkReferences::Span LinkReferences::copy(std::string_view text) {
  const std::size_t size = text.size();
  if (size == 0) return Span{};
  // The storage's offsets and the sizes in it take 32 bits.
  if (size >= kOutsized - kInTable || std::uint64_t{storage_.size()} + size > kOutsized) {
    return copy_outsized(text);
  }
  const auto offset = static_cast<std::uint32_t>(storage_.size());
  char* to = storage_.room(size);
  const char* from = text.data();
  // Most copies are keys of a few words: two overlapping words or halves
  // cost less than the call into memcpy.
  if (size >= 8 && size <= 16) {
    std::uint64_t x[2];
    std::memcpy(&x[0], from, 8);
    std::memcpy(&x[1], from + size - 8, 8);
    std::memcpy(to, &x[0], 8);
    std::memcpy(to + size - 8, &x[1], 8);
  } else if (size >= 4 && size < 8) {
    std::uint32_t x[2];
    std::memcpy(&x[0], from, 4);
    std::memcpy(&x[1], from + size - 4, 4);
    std::memcpy(to, &x[0], 4);
    std::memcpy(to + size - 4, &x[1], 4);
  } else {
    std::memcpy(to, from, size);
  }
  storage_.commit(size);
  return Span{offset, static_cast<std::uint32_t>(size) + kInTable};
}

inline LinkReferences::Span LinkReferences::keep(Text text) {
  if (text.text.empty()) return Span{};
  if (!text.lasts) return copy(text.text);
  // Texts that last lie in one source of less than 2 GiB: any of them is
  // within a signed 32-bit offset of the first. Others are kept whole.
  const auto address = reinterpret_cast<std::uintptr_t>(text.text.data());
  if (!has_base_) {
    base_ = address;
    has_base_ = true;
  }
  const auto offset = static_cast<std::intptr_t>(address - base_);
  if (text.text.size() >= kInTable || offset != static_cast<std::int32_t>(offset)) {
    return outsized(text.text);
  }
  return Span{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(text.text.size())};
}

void LinkReferences::add(Text label, Text destination, Text title) {
  if ((entries_.size() + 1) * 4 > slots_.size() * 3) grow();
  // As in find(): most labels normalise in place on the stack.
  char plain[128];
  std::string_view key;
  if (label.text.size() <= sizeof plain && lower_plain_label(label.text, plain)) {
    key = std::string_view(plain, label.text.size());
  } else {
    key_buffer_.clear();
    append_normalized_label(key_buffer_, label.text);
    key = key_buffer_;
  }
  const std::uint64_t hash = seeded_hash(key, seed_);
  const std::size_t i = probe(key, hash);
  if (slots_[i] != 0) return;
  Entry entry;
  // A label that lasts and is its own key is kept where it lies.
  const bool own_key = label.lasts && key.size() == label.text.size() &&
                       same_bytes(key.data(), label.text.data(), key.size());
  entry.key = own_key ? keep(label) : copy(key);
  entry.destination = keep(destination);
  entry.title = keep(title);
  entries_.push_back(entry);
  const std::uint32_t mask = static_cast<std::uint32_t>(slots_.size() - 1);
  slots_[i] = (tag_of(hash) & ~mask) | static_cast<std::uint32_t>(entries_.size());
}

const LinkReference* LinkReferences::find(std::string_view label) const {
  if (entries_.empty()) return nullptr;
  // Most labels normalise in place on the stack; for the others one key
  // buffer per thread keeps lookups free of allocation.
  char plain[128];
  std::string_view key;
  if (label.size() <= sizeof plain && lower_plain_label(label, plain)) {
    key = std::string_view(plain, label.size());
  } else {
    thread_local std::string normalized;
    normalized.clear();
    append_normalized_label(normalized, label);
    key = normalized;
  }
  return find_normalized(key);
}

const LinkReference* LinkReferences::find_normalized(std::string_view key) const {
  if (entries_.empty()) return nullptr;
  const std::uint32_t slot = slots_[probe(key, seeded_hash(key, seed_))];
  if (slot == 0) return nullptr;
  const Entry& entry = entries_[(slot & (slots_.size() - 1)) - 1];
  found_ = LinkReference{text_of(entry.destination), text_of(entry.title)};
  return &found_;
}

}  // namespace tessaline::markdown
