// The highlight option in the module: each code block goes to the host's
// highlight function, which calls the JavaScript function of the options.
// An exception that function throws leaves the module as a JavaScript
// exception and reaches the caller unchanged.
#pragma once

#include <string>
#include <string_view>

#include "html/render_options.h"

namespace tessaline::wasm {

class HostHighlighter final : public CodeHighlighter {
 public:
  bool highlight(std::string_view code, std::string_view language, std::string& out) override;
};

}  // namespace tessaline::wasm
