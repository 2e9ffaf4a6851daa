// tessaline [--extensions] [--module] [-o DIR] [FILE...]: the conversion of
// the Node.js add-on as a command-line program.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "addon/module_text.h"
#include "addon/source_file.h"
#include "cli/cli_options.h"
#include "core/convert.h"

namespace tessaline::cli {
namespace {

using addon::ReadError;
using addon::ReadResult;
using addon::SourceText;

void report(std::string_view message) {
  std::fprintf(stderr, "tessaline: %.*s\n", static_cast<int>(message.size()),
               message.data());
}

// Writes all of `text` to `fd`; false with errno set when a write fails.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t count = ::write(fd, text.data(), text.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// The HTML, or the module text, of one source.
std::string output_of(const SourceText& source, const CliOptions& options) {
  std::string html;
  convert_markdown(source.view(),
                   MarkdownOptions::for_extensions(options.extensions), html);
  return options.module ? addon::build_module_text(html) : html;
}

// Converts standard input, or the single FILE, to standard output.
int convert_to_stdout(const CliOptions& options) {
  bool from_stdin = options.inputs.empty() || options.inputs[0] == "-";
  ReadResult read = from_stdin ? addon::read_source_descriptor(STDIN_FILENO)
                               : addon::read_source_file(options.inputs[0]);
  if (auto* error = std::get_if<ReadError>(&read)) {
    report(from_stdin ? "Failed to read standard input: " + error->display_text
                      : "Failed to read file " + options.inputs[0] + ": " +
                            error->display_text);
    return 1;
  }
  std::string output = output_of(std::get<SourceText>(read), options);
  if (!write_all(STDOUT_FILENO, output)) {
    report("Failed to write standard output: " + addon::os_error_text(errno));
    return 1;
  }
  return 0;
}

bool write_file(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    report("Failed to write file " + path + ": " + addon::os_error_text(errno));
    return false;
  }
  bool written = write_all(fd, text);
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    report("Failed to write file " + path + ": " + addon::os_error_text(error));
  }
  return written;
}

// Converts every FILE into its own file inside the output directory. A file
// that fails is reported and the others are still converted.
int convert_to_directory(const CliOptions& options) {
  const std::string& dir = *options.output_dir;
  // Two inputs with one file name would silently overwrite each other.
  std::set<std::string> outputs;
  for (const std::string& input : options.inputs) {
    std::string output = output_path_for(dir, input, options.module);
    if (!outputs.insert(output).second) {
      report("several inputs would be written to " + output);
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    report("Failed to create directory " + dir + ": " + error.message() +
           " (os error " + std::to_string(error.value()) + ")");
    return 1;
  }
  int status = 0;
  for (const std::string& input : options.inputs) {
    ReadResult read = addon::read_source_file(input);
    if (auto* read_error = std::get_if<ReadError>(&read)) {
      report("Failed to read file " + input + ": " + read_error->display_text);
      status = 1;
      continue;
    }
    std::string text = output_of(std::get<SourceText>(read), options);
    if (!write_file(output_path_for(dir, input, options.module), text)) {
      status = 1;
    }
  }
  return status;
}

int run(int argc, char** argv) {
  auto parsed = parse_command_line(argc, argv);
  if (auto* usage = std::get_if<UsageError>(&parsed)) {
    report(usage->message);
    std::fputs("Try 'tessaline --help' for more information.\n", stderr);
    return 1;
  }
  const CliOptions& options = std::get<CliOptions>(parsed);
  if (options.help) {
    std::fputs(kUsageText, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (options.version) {
    std::fputs("tessaline " TESSALINE_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return options.output_dir ? convert_to_directory(options)
                            : convert_to_stdout(options);
}

}  // namespace
}  // namespace tessaline::cli

int main(int argc, char** argv) { return tessaline::cli::run(argc, argv); }
