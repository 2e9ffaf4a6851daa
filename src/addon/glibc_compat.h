#pragma once
// Binds the dynamic loader's functions to the symbol versions that every
// glibc since the architecture's first port exports, so that an add-on
// linked on a new glibc still loads on an old one. glibc 2.34 moved these
// functions from libdl into libc under a new default version; the old
// version stays exported for programs linked before. Include this in every
// file that calls dlopen, dlsym, dlerror or dlclose.

#include <dlfcn.h>

#if defined(__GLIBC__)
#if defined(__x86_64__)
#define TESSALINE_GLIBC_FIRST_VERSION "GLIBC_2.2.5"
#elif defined(__aarch64__)
#define TESSALINE_GLIBC_FIRST_VERSION "GLIBC_2.17"
#endif
#endif

#if defined(TESSALINE_GLIBC_FIRST_VERSION) && __GLIBC_PREREQ(2, 34)
__asm__(".symver dlopen,dlopen@" TESSALINE_GLIBC_FIRST_VERSION);
__asm__(".symver dlsym,dlsym@" TESSALINE_GLIBC_FIRST_VERSION);
__asm__(".symver dlerror,dlerror@" TESSALINE_GLIBC_FIRST_VERSION);
__asm__(".symver dlclose,dlclose@" TESSALINE_GLIBC_FIRST_VERSION);
#endif
