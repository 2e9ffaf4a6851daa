/*
 * Lets another process fetch the hostile documents in two steps: list the families, then ask for
 * one by its index and size. Results go to standard output and errors to standard error, so the
 * document's bytes stay unmixed.
 */
#include "hostile_export.h"

#include <cstdio>
#include <stdexcept>

#include "pathological.h"

namespace tessaline::bench {

int list_hostile_families(std::size_t size_divisor) {
  const auto& families = pathological_families();
  for (std::size_t i = 0; i < families.size(); ++i) {
    // The index is the position in pathological_families(), the same one write_hostile_text looks
    // up.
    std::printf("%zu\t%s\t%s\t%zu\n", i, families[i].name,
                families[i].extended ? "extended" : "plain", families[i].bytes / size_divisor);
  }
  return 0;
}

int write_hostile_text(const std::string& index, const std::string& bytes) {
  const auto& families = pathological_families();
  std::size_t which = 0, size = 0;
  try {
    which = std::stoul(index);
    size = std::stoul(bytes);
  } catch (const std::exception&) {
    std::fprintf(stderr, "tessaline_bench: --hostile-text INDEX BYTES takes two numbers\n");
    return 2;
  }
  if (which >= families.size()) {
    std::fprintf(stderr, "tessaline_bench: no hostile family %zu\n", which);
    return 2;
  }
  const std::string text = families[which].make(size);
  // A short write returns 1, distinct from the 2 of bad arguments.
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}

}  // namespace tessaline::bench
