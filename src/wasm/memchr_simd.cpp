// memchr 16 bytes at a time, in place of the C library's word loop; the
// parser looks for line endings and markers with it. Compiled outside
// link-time optimisation and without builtins (see CMakeLists.txt), so
// that the compiler neither turns it back into a call to itself nor drops it
// before the calls to the C function are made.
#include <cstddef>

#include "simd/bytes16.h"

extern "C" void* memchr(const void* source, int value, std::size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(source);
  const unsigned char target = static_cast<unsigned char>(value);
  const tessaline::simd::Bytes16 wanted = tessaline::simd::splat16(static_cast<char>(target));
  std::size_t i = 0;
  while (i + 16 <= size) {
    const unsigned found = tessaline::simd::lane_bits(tessaline::simd::load16(p + i) == wanted);
    if (found != 0) return const_cast<unsigned char*>(p + i + __builtin_ctz(found));
    i += 16;
  }
  for (; i < size; ++i) {
    if (p[i] == target) return const_cast<unsigned char*>(p + i);
  }
  return nullptr;
}
