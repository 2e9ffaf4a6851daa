// libFuzzer entry: every input goes through both dialects and every check of
// check_document, then through the conversion options.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/document_checks.h"
#include "fuzz/option_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessaline::fuzz::check_document(std::string_view(reinterpret_cast<const char*>(data), size));
  tessaline::fuzz::check_options(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
