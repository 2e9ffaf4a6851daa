// Ending the process when the add-on cannot go on safely.
#pragma once

#include <string_view>

namespace tessaline::addon {

// Writes `text` and a line feed to standard error, then aborts.
[[noreturn]] void end_process(std::string_view text);

}  // namespace tessaline::addon
