/*
 * Turns the argument vector into a CliOptions or the message of a UsageError, and works out where
 * the output for an input goes. parse_command_line reads the arguments once from left to right,
 * stopping at the first one it cannot take, and only then checks how they fit together. When an
 * option with a value is repeated the later one wins, while inputs add up. output_path_for is
 * separate and relies on a directory that is not empty, which the parser sees to.
 */
#include "cli/cli_options.h"

#include <string_view>
#include <thread>

namespace tessaline::cli {

const char kUsageText[] =
    "Usage: tessaline [--extensions] [--module] [-o DIR] [FILE...]\n"
    "\n"
    "Converts Markdown to HTML. With no FILE, or when FILE is -, reads\n"
    "standard input. The HTML goes to standard output, or with -o into\n"
    "DIR/NAME.html for each FILE (NAME being its file name without the\n"
    "last extension).\n"
    "\n"
    "  --extensions   add pipe tables, task lists, strikethrough, footnotes\n"
    "                 and heading attributes to CommonMark\n"
    "  --module       write an ECMAScript module whose default export is the\n"
    "                 HTML (DIR/NAME.js with -o)\n"
    "  --heading-ids  give every heading without a written id the slug of its text\n"
    "  --frontmatter  leave out a leading YAML front matter block\n"
    "  --raw-html=keep|escape|omit\n"
    "                 pass raw HTML through (the default), write it as text,\n"
    "                 or replace it by a comment\n"
    "  --safe-urls    empty destinations for javascript:, vbscript:, file: and\n"
    "                 data: URLs, and no on... heading attributes\n"
    "  -o, --output DIR\n"
    "                 write one file per input into DIR (created if needed)\n"
    "  -j, --jobs N   with -o, convert N files at once (default: one per\n"
    "                 processor); the outputs and messages are the same\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n";

namespace {

// At most this many threads, whatever is asked: more only cost memory.
constexpr unsigned kMostJobs = 256;

// A whole number from 1 on; larger ones than kMostJobs count as kMostJobs.
bool parse_jobs(std::string_view text, unsigned& jobs) {
  // Nine digits at most keep `value` at or below 999999999, which a 32-bit unsigned holds without
  // overflow.
  if (text.empty() || text.size() > 9) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // Zero is refused because parse_command_line takes jobs == 0 to mean that no number was given.
  if (value == 0) return false;
  // "8" gives 8 and "1000" gives 256; `jobs` is left untouched on every failing path.
  jobs = value < kMostJobs ? value : kMostJobs;
  return true;
}

UsageError bad_jobs(std::string_view text) {
  return UsageError{"-j needs a whole number from 1 on, not '" + std::string(text) + "'"};
}

}  // namespace

std::variant<CliOptions, UsageError> parse_command_line(int argc, char** argv) {
  CliOptions options;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A lone - is an input, so it must be caught before the option tests, and after -- even -x.md
    // is one. An empty argument counts as an input too.
    if (options_ended || arg == "-" || !arg.starts_with('-')) {
      options.inputs.emplace_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--extensions") {
      options.extensions = true;
    } else if (arg == "--module") {
      options.module = true;
    } else if (arg == "--heading-ids") {
      options.heading_ids = true;
    } else if (arg == "--frontmatter") {
      options.front_matter = true;
    } else if (arg == "--safe-urls") {
      options.safe_urls = true;
    } else if (arg.starts_with("--raw-html=")) {
      // 11 is the length of "--raw-html=", so "--raw-html=omit" leaves "omit"; the prefix and the
      // number must change together.
      const std::string_view mode = arg.substr(11);
      if (mode == "keep") {
        options.raw_html = RawHtmlMode::Keep;
      } else if (mode == "escape") {
        options.raw_html = RawHtmlMode::Escape;
      } else if (mode == "omit") {
        options.raw_html = RawHtmlMode::Omit;
      } else {
        return UsageError{"--raw-html takes keep, escape or omit, not " + std::string(mode)};
      }
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 == argc) {
        return UsageError{"option " + std::string(arg) + " needs a directory"};
      }
      // The next argument is taken as it stands, even with a leading dash, and `++i` keeps the
      // loop from reading it again as an input.
      options.output_dir = argv[++i];
    } else if (arg.starts_with("--output=")) {
      options.output_dir = std::string(arg.substr(9));
    } else if (arg == "-j" || arg == "--jobs") {
      if (i + 1 == argc) return UsageError{"option " + std::string(arg) + " needs a number"};
      if (!parse_jobs(argv[++i], options.jobs)) return bad_jobs(argv[i]);
    } else if (arg.starts_with("--jobs=") || (arg.starts_with("-j") && arg.size() > 2)) {
      // "--jobs=4" loses 7 characters and "-j4" loses 2, leaving "4" either way.
      std::string_view value = arg.substr(arg.starts_with("--jobs=") ? 7 : 2);
      if (!parse_jobs(value, options.jobs)) return bad_jobs(value);
    } else if (arg.starts_with("-o") && arg.size() > 2) {
      options.output_dir = std::string(arg.substr(2));
    } else {
      return UsageError{"unknown option " + std::string(arg)};
    }
  }
  // Help and version skip the checks below, so --help works beside a -o that has no FILE; an error
  // met in the loop has already been returned, and jobs may still be 0 here.
  if (options.help || options.version) return options;
  if (options.jobs == 0) {
    const unsigned processors = std::thread::hardware_concurrency();
    // hardware_concurrency answers 0 when it cannot tell, which becomes one job; 8 processors give
    // 8 and 512 give 256.
    options.jobs = processors == 0 ? 1 : processors < kMostJobs ? processors : kMostJobs;
  }
  if (options.output_dir) {
    if (options.output_dir->empty()) return UsageError{"-o needs a directory"};
    if (options.inputs.empty()) {
      return UsageError{"-o needs at least one FILE"};
    }
    // A - written after -- is stored the same way and is refused here as well.
    for (const std::string& input : options.inputs) {
      if (input == "-") {
        return UsageError{"standard input cannot be written with -o"};
      }
    }
  } else if (options.inputs.size() > 1) {
    return UsageError{"several FILEs need -o DIR"};
  }
  return options;
}

std::string output_path_for(const std::string& dir, const std::string& input, bool module) {
  std::string_view name = input;
  while (name.size() > 1 && name.ends_with('/')) name.remove_suffix(1);
  if (std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  // A leading dot names a hidden file rather than starting an extension.
  if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
    // Just the last extension goes: "a.b.md" becomes "a.b", while ".notes" keeps its whole name.
    name = name.substr(0, dot);
  }
  std::string path = dir;
  // "out" and "out/" both lead to "out/a.html"; an empty `dir` would give "/a.html", in the root
  // directory.
  if (!path.ends_with('/')) path += '/';
  path += name;
  path += module ? ".js" : ".html";
  return path;
}

}  // namespace tessaline::cli
