// Local definitions of the glibc symbols that newer headers and the static
// libstdc++ refer to but older glibc releases lack. The add-on's own
// definitions win over libc's at link time and stay local (the version
// script exports nothing else), so the add-on needs no newer glibc.

#include "addon/glibc_compat.h"

#ifdef TESSALINE_GLIBC_FIRST_VERSION

#if __GLIBC_PREREQ(2, 32)
// libstdc++ skips atomic reference counting while this reads non-zero.
// Zero is always correct: the add-on runs inside a host with threads.
extern "C" {
char __libc_single_threaded = 0;
}
#endif

#if __GLIBC_PREREQ(2, 33)
#include <sys/stat.h>

// Before 2.33, fstat was a header wrapper over __fxstat, which takes the
// layout version of struct stat (1 on x86-64, 0 on the generic layout of
// aarch64). __fxstat has kept its first symbol version ever since.
extern "C" int __fxstat(int layout, int fd, struct stat* info);
__asm__(".symver __fxstat,__fxstat@" TESSALINE_GLIBC_FIRST_VERSION);

extern "C" int fstat(int fd, struct stat* info) noexcept {
#if defined(__x86_64__)
  return __fxstat(1, fd, info);
#else
  return __fxstat(0, fd, info);
#endif
}
#endif

#endif
