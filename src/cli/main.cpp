// tessaline [--extensions] [--module] [options] [-o DIR [-j N]] [FILE...]: the conversion of
// the Node.js add-on as a command-line program.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "cli/cli_options.h"
#include "cli/ordered_jobs.h"
#include "cli/output_file.h"
#include "core/convert.h"
#include "core/render_document.h"
#include "source/module_text.h"
#include "source/source_file.h"

namespace tessaline::cli {
namespace {

using source::ReadError;
using source::ReadResult;
using source::SourceText;

void report(std::string_view message) {
  std::fprintf(stderr, "tessaline: %.*s\n", static_cast<int>(message.size()), message.data());
}

// What is written for one source: the HTML stays in the ByteBuffer it was
// rendered into, whose room is never cleared before it is written (a
// std::string's would be); a module text is a string.
struct Output {
  ByteBuffer bytes;
  std::string text;
  bool in_bytes = false;
  std::string_view view() const { return in_bytes ? bytes.view() : std::string_view(text); }
};

// The HTML, or the module text, of the source that `read` holds, or why it
// could not be read.
std::variant<Output, ReadError> output_of(ReadResult read, const CliOptions& options) {
  if (auto* error = std::get_if<ReadError>(&read)) return std::move(*error);
  const SourceText& source = std::get<SourceText>(read);
  Output output;
  if (options.heading_ids || options.front_matter || options.safe_urls ||
      options.raw_html != RawHtmlMode::Keep) {
    DocumentOptions document_options;
    document_options.dialect = MarkdownOptions::for_extensions(options.extensions);
    document_options.heading_ids = options.heading_ids;
    document_options.front_matter = options.front_matter;
    document_options.render.safe_urls = options.safe_urls;
    document_options.render.raw_html = options.raw_html;
    RenderedDocument document;
    render_document(source.view(), document_options, document);
    output.bytes = std::move(document.html);
  } else {
    convert_markdown(source.view(), MarkdownOptions::for_extensions(options.extensions),
                     output.bytes);
  }
  output.in_bytes = true;
  if (options.module) {
    output.text = source::build_module_text(output.view());
    output.bytes = ByteBuffer();
    output.in_bytes = false;
  }
  return output;
}

// Reads and converts one source. Running out of memory for one large input
// is that input's failure, reported like the other reasons it can fail.
template <typename Read>
std::variant<Output, ReadError> convert_source(Read read, const CliOptions& options) {
  try {
    return output_of(read(), options);
  } catch (const std::bad_alloc&) {
    return ReadError{"out of memory"};
  }
}

// Converts standard input, or the single FILE, to standard output.
int convert_to_stdout(const CliOptions& options) {
  bool from_stdin = options.inputs.empty() || options.inputs[0] == "-";
  auto output = convert_source(
      [&] {
        return from_stdin ? source::read_source_descriptor(STDIN_FILENO)
                          : source::read_source_file(options.inputs[0]);
      },
      options);
  if (auto* error = std::get_if<ReadError>(&output)) {
    report(from_stdin ? "Failed to read standard input: " + error->display_text
                      : "Failed to read file " + options.inputs[0] + ": " + error->display_text);
    return 1;
  }
  if (auto error = write_standard_output(std::get<Output>(output).view())) {
    report("Failed to write standard output: " + source::os_error_text(*error));
    return 1;
  }
  return 0;
}

// The inputs that the output paths would replace: two inputs with one
// output name would overwrite each other, and an output that is an input
// would destroy it. Reported before anything is written; false if any.
bool outputs_are_safe(const CliOptions& options) {
  const std::string& dir = *options.output_dir;
  std::set<std::string> outputs;
  for (const std::string& input : options.inputs) {
    std::string output = output_path_for(dir, input, options.module);
    if (!outputs.insert(output).second) {
      report("several inputs would be written to " + output);
      return false;
    }
  }
  // Compared by device and inode, so that other names for the same file
  // (links, "./", symbolic links) are caught as well.
  std::vector<std::pair<FileIdentity, const std::string*>> inputs;
  for (const std::string& input : options.inputs) {
    if (auto identity = identity_of(input)) inputs.emplace_back(*identity, &input);
  }
  for (const std::string& input : options.inputs) {
    std::string output = output_path_for(dir, input, options.module);
    auto identity = identity_of(output);
    if (!identity) continue;
    for (const auto& [input_identity, input_path] : inputs) {
      if (input_identity == *identity) {
        report("output " + output + " is the same file as input " + *input_path +
               "; nothing was written");
        return false;
      }
    }
  }
  return true;
}

// Converts `input` into its file in the output directory; the line to
// report when that fails.
std::optional<std::string> convert_to_file(const std::string& input, const CliOptions& options) {
  auto output = convert_source([&] { return source::read_source_file(input); }, options);
  if (auto* read_error = std::get_if<ReadError>(&output)) {
    return "Failed to read file " + input + ": " + read_error->display_text;
  }
  std::string path = output_path_for(*options.output_dir, input, options.module);
  if (auto write_error = replace_file(path, std::get<Output>(output).view())) {
    return "Failed to write file " + path + ": " + source::os_error_text(*write_error);
  }
  return std::nullopt;
}

// Converts every FILE into its own file inside the output directory. A file
// that fails is reported and the others are still converted.
int convert_to_directory(const CliOptions& options) {
  const std::string& dir = *options.output_dir;
  if (!outputs_are_safe(options)) return 1;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    report("Failed to create directory " + dir + ": " + error.message() + " (os error " +
           std::to_string(error.value()) + ")");
    return 1;
  }
  // Each input is read, converted and written by one of the threads; its
  // failure, if any, is reported once those of the inputs before it are.
  const std::size_t count = options.inputs.size();
  std::vector<std::optional<std::string>> failures(count);
  // Set before a failure's line is made, which itself takes memory.
  std::unique_ptr<std::atomic<bool>[]> failed(new std::atomic<bool>[count]());
  auto convert_one = [&](std::size_t i) {
    try {
      failures[i] = convert_to_file(options.inputs[i], options);
      if (failures[i]) failed[i] = true;
    } catch (const std::bad_alloc&) {
      failed[i] = true;
      try {
        failures[i] = "Failed to read file " + options.inputs[i] + ": out of memory";
      } catch (const std::bad_alloc&) {
      }
    }
  };
  int status = 0;
  run_ordered_jobs(count, options.jobs, convert_one, [&](std::size_t i) {
    if (!failed[i]) return;
    report(failures[i] ? *failures[i] : "out of memory");
    failures[i].reset();
    status = 1;
  });
  return status;
}

// Writes one of the fixed texts (help, version) to standard output.
int print(std::string_view text) {
  if (auto error = write_standard_output(text)) {
    report("Failed to write standard output: " + source::os_error_text(*error));
    return 1;
  }
  return 0;
}

int run(int argc, char** argv) {
  auto parsed = parse_command_line(argc, argv);
  if (auto* usage = std::get_if<UsageError>(&parsed)) {
    report(usage->message);
    std::fputs("Try 'tessaline --help' for more information.\n", stderr);
    return 1;
  }
  const CliOptions& options = std::get<CliOptions>(parsed);
  if (options.help) return print(kUsageText);
  if (options.version) return print("tessaline " TESSALINE_VERSION "\n");
  return options.output_dir ? convert_to_directory(options) : convert_to_stdout(options);
}

}  // namespace
}  // namespace tessaline::cli

int main(int argc, char** argv) {
  // Each input's own allocation failures are reported with that input;
  // this is for the few that can happen around them.
  try {
    return tessaline::cli::run(argc, argv);
  } catch (const std::bad_alloc&) {
    tessaline::cli::report("out of memory");
    return 1;
  }
}
