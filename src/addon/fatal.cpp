/*
 * Writes a last message, flushing it explicitly because abort() need not flush streams.
 */
#include "addon/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace tessaline::addon {

void end_process(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace tessaline::addon
