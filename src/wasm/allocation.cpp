// Allocation failure without C++ exception support in the module: operator
// new and the throw of an exception hand control to the host, which throws
// a JavaScript exception past every frame of the conversion. The C++
// libraries of the toolchain are built without exceptions, so the
// functions they would have provided for a throw are defined here.
#include <cstdlib>
#include <new>
#include <typeinfo>

#include "wasm/host.h"

namespace {

void* allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) tessaline_host_out_of_memory();
  return p;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  const std::size_t align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
  void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded);
  if (p == nullptr) tessaline_host_out_of_memory();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

extern "C" {

// The exception object is never caught inside the module, so it only needs
// a place to be constructed in; the host drops the whole heap afterwards.
void* __cxa_allocate_exception(std::size_t size) noexcept {
  alignas(16) static unsigned char scratch[256];
  if (size > sizeof scratch) tessaline_host_internal_failure();
  return scratch;
}

[[noreturn]] void __cxa_throw(void*, std::type_info* type, void (*)(void*)) {
  if (*type == typeid(std::bad_alloc) || *type == typeid(std::bad_array_new_length)) {
    tessaline_host_out_of_memory();
  }
  tessaline_host_internal_failure();
}

// Destructors of thread_local objects would run when a thread ends; the
// module has one thread, which ends only with the instance.
int __cxa_thread_atexit(void (*)(void*), void*, void*) noexcept { return 0; }
}
