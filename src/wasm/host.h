// The functions the JavaScript side gives the module (import module
// "tessaline"). Both escape functions throw a JavaScript exception, which
// leaves the module through every frame on the stack: the caller gets its
// error and the wrapper replaces the instance, whose heap is then in an
// unknown state.
#pragma once

#include <cstddef>
#include <cstdint>

#define TESSALINE_HOST(name) __attribute__((import_module("tessaline"), import_name(#name)))

extern "C" {

// Memory ran out: an allocation failed or the core threw std::bad_alloc.
[[noreturn]] TESSALINE_HOST(out_of_memory) void tessaline_host_out_of_memory();

// Any other C++ exception: a broken invariant.
[[noreturn]] TESSALINE_HOST(internal_failure) void tessaline_host_internal_failure();

// Calls the highlight function with the code and the language (UTF-8).
// Returns the length in bytes of the string it gave, or -1 when it gave
// undefined; the string is then copied by tessaline_host_take_highlight.
TESSALINE_HOST(highlight)
std::int32_t tessaline_host_highlight(const char* code, std::size_t code_size, const char* language,
                                      std::size_t language_size);

// Writes the string of the last tessaline_host_highlight call to `out`.
TESSALINE_HOST(take_highlight) void tessaline_host_take_highlight(char* out);
}
