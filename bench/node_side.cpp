/*
 * Builds command lines for a Node.js script, runs them through the shell and turns the
 * tab-separated lines they print into numbers. The public functions quote the paths they pass,
 * hand the command to run, which blocks until the child ends, and pick out lines by their first
 * field. The exit status decides what a result is worth: the functions returning an optional give
 * nothing on failure, while run_node_speed keeps the timings it read and sets an error beside
 * them.
 */
#include "node_side.h"

#include <cstdio>
#include <sstream>

namespace tessaline::bench {
namespace {

// Single-quotes `word` for the shell.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens a new string: it's becomes 'it'\''s'.
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

std::string script() { return std::string(TESSALINE_SOURCE_DIR) + "/bench/js_peers.mjs"; }

// Runs `command`, returning its standard output and whether it exited with 0.
std::pair<std::string, bool> run(const std::string& command) {
  // The child shares our stderr, so text still in our buffer must go out first to appear ahead of
  // its errors.
  std::fflush(stdout);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", false};
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose waits for the child and returns its wait status, so death by a signal counts as failure
  // just as a nonzero exit does.
  return {output, pclose(pipe) == 0};
}

// An empty line gives no fields and an empty last field is dropped, so callers check the field
// count before indexing.
std::vector<std::vector<std::string>> tab_lines(const std::string& output) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream fields_in(line);
    for (std::string field; std::getline(fields_in, field, '\t');) fields.push_back(field);
    lines.push_back(std::move(fields));
  }
  return lines;
}

}  // namespace

NodeSpeed run_node_speed(const std::string& addon, const std::vector<std::string>& files,
                         int min_runs, double min_seconds) {
  // std::to_string writes a double with six decimals, so 0.5 is passed as 0.500000.
  std::string command = "node " + quoted(script()) + " speed --addon " + quoted(addon) +
                        " --min-runs " + std::to_string(min_runs) + " --min-seconds " +
                        std::to_string(min_seconds);
  for (const auto& file : files) {
    command += ' ';
    command += quoted(file);
  }
  const auto [output, ok] = run(command);
  NodeSpeed speed;
  for (const auto& fields : tab_lines(output)) {
    // The fields are the key, the converter, the document index and the seconds; lines of another
    // shape are skipped.
    if (fields.size() == 4 && fields[0] == "speed") {
      speed.timings.push_back({fields[1], std::stoul(fields[2]), std::stod(fields[3])});
    }
  }
  // Timings printed before the failure stay in the result, so a filled list alone does not mean a
  // complete run.
  if (!ok) speed.error = "node " + script() + " speed failed (its error output is above)";
  return speed;
}

namespace {

// The second field of the first line of `output` whose first field is `key`.
std::optional<std::string> field_after(const std::string& output, const std::string& key) {
  for (const auto& fields : tab_lines(output)) {
    if (fields.size() >= 2 && fields[0] == key) return fields[1];
  }
  return std::nullopt;
}

// The files come last here, yet node_set_seconds appends more options after them, so the script
// must accept options behind file arguments.
std::string set_command(const std::string& mode, const std::string& addon,
                        const std::vector<std::string>& files, bool extended) {
  std::string command = "node " + quoted(script()) + " " + mode + " --addon " + quoted(addon);
  if (extended) command += " --extensions";
  for (const auto& file : files) {
    command += ' ';
    command += quoted(file);
  }
  return command;
}

}  // namespace

std::optional<double> node_set_seconds(const std::string& addon,
                                       const std::vector<std::string>& files, bool extended,
                                       int runs, double min_seconds) {
  const auto [output, ok] =
      run(set_command("set", addon, files, extended) + " --runs " + std::to_string(runs) +
          " --min-seconds " + std::to_string(min_seconds));
  const auto seconds = field_after(output, "set");
  // Both checks matter: the script may print its line and then fail, or exit with 0 without
  // printing one.
  if (!ok || !seconds) return std::nullopt;
  return std::stod(*seconds);
}

std::optional<long> node_set_peak_rss_kib(const std::string& addon,
                                          const std::vector<std::string>& files, bool extended) {
  const auto [output, ok] = run(set_command("memory", addon, files, extended));
  const auto kib = field_after(output, "maxrss");
  if (!ok || !kib) return std::nullopt;
  return std::stol(*kib);
}

std::optional<long> node_peak_rss_kib(NodeWork work, const std::string& addon,
                                      const std::string& file) {
  std::string command = "node " + quoted(script());
  // `addon` is unused for Nothing, and `file` is used for Convert alone.
  switch (work) {
    case NodeWork::Nothing:
      command += " baseline";
      break;
    case NodeWork::LoadAddon:
      command += " loaded --addon " + quoted(addon);
      break;
    case NodeWork::Convert:
      command += " memory --addon " + quoted(addon) + " " + quoted(file);
      break;
  }
  const auto [output, ok] = run(command);
  if (!ok) return std::nullopt;
  for (const auto& fields : tab_lines(output)) {
    if (fields.size() >= 2 && fields[0] == "maxrss") return std::stol(fields[1]);
  }
  return std::nullopt;
}

}  // namespace tessaline::bench
