// NUL bytes of a source. The parser reads each one as U+FFFD and writes
// those three bytes in its place, so the HTML of a source with many NULs is
// longer than its source by two bytes a NUL.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaline::source {

std::size_t count_nul_bytes(std::string_view text);

}  // namespace tessaline::source
