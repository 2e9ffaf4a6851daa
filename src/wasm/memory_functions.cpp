// memcpy, memmove and memset as single bulk-memory instructions, in place
// of the byte loops of the C library. Only this file is compiled with the
// bulk-memory feature (see CMakeLists.txt): elsewhere it would keep
// thread_local variables as thread-local storage.
#include <cstddef>

extern "C" {

void* memcpy(void* dest, const void* src, std::size_t n) { return __builtin_memcpy(dest, src, n); }

void* memmove(void* dest, const void* src, std::size_t n) {
  return __builtin_memmove(dest, src, n);
}

void* memset(void* dest, int c, std::size_t n) { return __builtin_memset(dest, c, n); }
}
