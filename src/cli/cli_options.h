// The command line of the tessaline program.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "html/render_options.h"

namespace tessaline::cli {

struct CliOptions {
  bool extensions = false;
  bool module = false;  // write the module text instead of the HTML
  // The conversion options of markdownToHtml.
  bool heading_ids = false;
  bool front_matter = false;  // leave a leading YAML block out
  bool safe_urls = false;
  RawHtmlMode raw_html = RawHtmlMode::Keep;
  bool help = false;
  bool version = false;
  std::optional<std::string> output_dir;  // none: write to standard output
  unsigned jobs = 0;                      // inputs converted at once with -o; 0 before parsing
  // Input paths; "-" (or none at all) stands for standard input.
  std::vector<std::string> inputs;
};

struct UsageError {
  std::string message;
};

std::variant<CliOptions, UsageError> parse_command_line(int argc, char** argv);

// The output path for `input` inside `dir`: its file name with the last
// extension replaced by ".html", or ".js" for module text.
std::string output_path_for(const std::string& dir, const std::string& input, bool module);

extern const char kUsageText[];

}  // namespace tessaline::cli
