/*
 * Appends the host's highlighted code to the output in two calls, size first, then bytes.
 */
#include "wasm/host_highlighter.h"

#include "wasm/host.h"

namespace tessaline::wasm {

bool HostHighlighter::highlight(std::string_view code, std::string_view language,
                                std::string& out) {
  const std::int32_t size =
      tessaline_host_highlight(code.data(), code.size(), language.data(), language.size());
  if (size < 0) return false;
  const std::size_t start = out.size();
  // Growing may move the buffer, so data() is read only afterwards.
  out.resize(start + static_cast<std::size_t>(size));
  tessaline_host_take_highlight(out.data() + start);
  return true;
}

}  // namespace tessaline::wasm
