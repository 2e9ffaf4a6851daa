#include "markdown/common/link_references.h"

#include <cstring>

#include "hashing/seeded_hash.h"
#include "markdown/common/link_syntax.h"

namespace tessaline::markdown {

namespace {

// Whether the `size` bytes at `a` and at `b` are the same. Keys are short:
// words compared in place cost less than the call into memcmp, and keep
// the probe free of calls.
bool same_bytes(const char* a, const char* b, std::size_t size) {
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

inline std::size_t LinkReferences::probe(std::string_view key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (;;) {
    const Slot& slot = slots_[i];
    if (slot.entry == 0) return i;
    if (slot.hash == hash) {
      const char* other = entries_[slot.entry - 1].key;
      if (header_of(other).size == key.size() && same_bytes(other, key.data(), key.size())) {
        return i;
      }
    }
    i = (i + 1) & mask;
  }
}

void LinkReferences::grow() {
  if (slots_.empty()) seed_ = hash_seed();
  const std::size_t size = slots_.empty() ? 16 : slots_.size() * 2;
  slots_.clear();
  slots_.resize(size);
  const std::size_t mask = size - 1;
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    // Keys are distinct: each goes into the first empty slot on its path.
    // They lie in the arena in the order of the entries.
    const std::uint32_t hash = header_of(entries_[e].key).hash;
    std::size_t i = hash & mask;
    while (slots_[i].entry != 0) i = (i + 1) & mask;
    slots_[i] = Slot{hash, static_cast<std::uint32_t>(e + 1)};
  }
}

void LinkReferences::add(std::string_view label, Text destination, Text title) {
  if ((entries_.size() + 1) * 4 > slots_.size() * 3) grow();
  // As in find(): most labels normalise in place on the stack.
  char plain[128];
  std::string_view key;
  if (label.size() <= sizeof plain && lower_plain_label(label, plain)) {
    key = std::string_view(plain, label.size());
  } else {
    key_buffer_.clear();
    append_normalized_label(key_buffer_, label);
    key = key_buffer_;
  }
  const std::uint32_t hash = static_cast<std::uint32_t>(seeded_hash(key, seed_));
  const std::size_t i = probe(key, hash);
  if (slots_[i].entry != 0) return;
  const KeyHeader header{static_cast<std::uint32_t>(key.size()), hash};
  char* stored = texts_.allocate(sizeof header + key.size());
  std::memcpy(stored, &header, sizeof header);
  std::memcpy(stored + sizeof header, key.data(), key.size());
  Entry entry;
  entry.key = stored + sizeof header;
  entry.reference.destination =
      destination.lasts ? destination.text : texts_.store(destination.text);
  entry.reference.title = title.lasts ? title.text : texts_.store(title.text);
  entries_.push_back(entry);
  slots_[i] = Slot{hash, static_cast<std::uint32_t>(entries_.size())};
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
  const std::uint32_t hash = static_cast<std::uint32_t>(seeded_hash(key, seed_));
  const Slot& slot = slots_[probe(key, hash)];
  return slot.entry == 0 ? nullptr : &entries_[slot.entry - 1].reference;
}

}  // namespace tessaline::markdown
