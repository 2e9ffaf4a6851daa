#include "hashing/seeded_hash.h"

#include <atomic>
#include <cstdint>

#if !defined(__wasm__)
#include <chrono>
#endif
#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tessaline {

namespace {

// 0 while no seed has been drawn or set.
std::atomic<std::uint64_t> current_seed{0};

#if !defined(__wasm__)
std::uint64_t mix(std::uint64_t h, std::uint64_t value) {
  h = (h ^ value) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 31);
}
#endif

std::uint64_t drawn_seed() {
  std::uint64_t seed = 0x2545F4914F6CDD1Dull;
#if !defined(__wasm__)
  // Where the system places the stack, this code and the heap differs from
  // process to process, as does the time; the kernel's random source, where
  // it answers, adds bits that depend on neither. (getrandom through
  // syscall: the C library's own wrappers are newer than the oldest one
  // the add-on runs with.)
  const int local = 0;
  seed = mix(seed, reinterpret_cast<std::uintptr_t>(&local));
  seed = mix(seed, reinterpret_cast<std::uintptr_t>(&drawn_seed));
  seed =
      mix(seed,
          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
#if defined(__linux__) && defined(SYS_getrandom)
  std::uint64_t random = 0;
  constexpr unsigned kNonBlocking = 1;  // GRND_NONBLOCK
  if (syscall(SYS_getrandom, &random, sizeof random, kNonBlocking) ==
      static_cast<long>(sizeof random)) {
    seed = mix(seed, random);
  }
#endif
#endif
  return seed | 1;
}

}  // namespace

std::uint64_t hash_seed() {
  std::uint64_t seed = current_seed.load(std::memory_order_relaxed);
  if (seed != 0) return seed;
  std::uint64_t expected = 0;
  seed = drawn_seed();
  // A thread that drew first wins; every table then sees one seed.
  if (!current_seed.compare_exchange_strong(expected, seed, std::memory_order_relaxed)) {
    return expected;
  }
  return seed;
}

void set_hash_seed(std::uint64_t seed) { current_seed.store(seed | 1, std::memory_order_relaxed); }

}  // namespace tessaline
