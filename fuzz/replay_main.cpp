// Runs the fuzz checks over the files named on the command line, without
// libFuzzer: for builds with another compiler, under valgrind, and for the
// regression inputs in CI. Directories are read one level deep.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/document_checks.h"
#include "fuzz/option_checks.h"

namespace {

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(2);
  }
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
      }
    } else {
      inputs.push_back(path);
    }
  }
  if (inputs.empty()) {
    std::fputs("usage: markdown_fuzz_replay FILE-OR-DIRECTORY...\n", stderr);
    return 2;
  }
  for (const auto& path : inputs) {
    std::fprintf(stderr, "%s\n", path.c_str());
    const std::string input = read_whole(path);
    tessaline::fuzz::check_document(input);
    tessaline::fuzz::check_options(input);
  }
  std::fprintf(stderr, "%zu inputs passed every check\n", inputs.size());
  return 0;
}
