// Hashes of texts from the input, for tables keyed by them (link labels,
// footnote labels, heading identifiers). Each hash mixes in a seed fixed
// for the life of the process and unknown to whoever wrote the input:
// without it, texts can be made in bulk that all share one hash, and every
// lookup then walks all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tessaline {

// The seed; on first use it is drawn from the platform (where it offers
// nothing, as in WebAssembly, it is what set_hash_seed gave, or a constant).
std::uint64_t hash_seed();

// Replaces the seed for tables made from now on; for hosts that have a
// source of randomness the core lacks.
void set_hash_seed(std::uint64_t seed);

// Eight bytes at a time, each word mixed in by a multiplication; keys are
// short and tables need only a spread of the low bits. The seed comes
// first, so that what any word does to the hash depends on it.
inline std::uint64_t seeded_hash(std::string_view key, std::uint64_t seed) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = seed ^ (key.size() * kMultiplier);
  std::size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, key.data() + i, 8);
    h = (h ^ word) * kMultiplier;
    h ^= h >> 29;
  }
  if (i < key.size()) {
    // The last bytes as the low ones of a word: read from the word that
    // ends at the end of the key when there is one.
    const std::size_t rest = key.size() - i;
    std::uint64_t word = 0;
    if (key.size() >= 8) {
      std::memcpy(&word, key.data() + key.size() - 8, 8);
      word >>= 8 * (8 - rest);
    } else {
      for (std::size_t k = 0; k < rest; ++k) {
        word |= std::uint64_t{static_cast<unsigned char>(key[i + k])} << (8 * k);
      }
    }
    h = (h ^ word) * kMultiplier;
    h ^= h >> 29;
  }
  return h ^ (h >> 32);
}

// The hasher of the standard unordered containers keyed by texts, with the
// seed taken when the container is made; transparent, so that a view finds
// a key kept as a string.
struct SeededTextHash {
  using is_transparent = void;
  std::uint64_t seed = hash_seed();
  std::size_t operator()(std::string_view text) const noexcept {
    return static_cast<std::size_t>(seeded_hash(text, seed));
  }
};

}  // namespace tessaline
