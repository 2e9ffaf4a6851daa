// The in-process converters measured side by side: our core in both
// dialects, md4c and cmark. Each appends the HTML of a Markdown text to a
// string that the caller clears between runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaline::bench {

struct Converter {
  const char* name;
  void (*convert)(std::string_view markdown, std::string& html);
};

// Our core in the plain dialect comes first: the ratios are taken against it.
const std::vector<Converter>& in_process_converters();

}  // namespace tessaline::bench
