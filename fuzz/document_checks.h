// The checks the fuzz target makes on one input: both dialects, each run
// through the event checker and rendered, compared with the plain
// conversion, checked for UTF-8, wrapped as module text and unwrapped again,
// all within a time proportional to the input.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaline::fuzz {

// A fixed allowance for each conversion plus one per input byte. Linear code
// stays far below it even under the sanitizers; work that grows with the
// square of the input crosses it within a few kilobytes.
inline constexpr double kFixedAllowanceSeconds = 0.5;
inline constexpr double kAllowancePerByteSeconds = 10e-6;

// Runs every check on `input`; a failed check ends the process.
void check_document(std::string_view input);

}  // namespace tessaline::fuzz
