// Runs bench/js_peers.mjs in Node.js and reads back its numbers: the speed
// of the JavaScript peers and of processMarkdown end to end, and the peak
// resident memory of a conversion and of a bare Node process.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaline::bench {

struct NodeTiming {
  std::string converter;
  std::size_t document = 0;  // index into the files passed
  double seconds = 0;
};

struct NodeSpeed {
  std::vector<NodeTiming> timings;
  std::string error;  // set when the script could not be run to its end
};

// Each timing is the best of at least `min_runs` runs and `min_seconds` of
// running.
NodeSpeed run_node_speed(const std::string& addon, const std::vector<std::string>& files,
                         int min_runs, double min_seconds);

// The median seconds of `runs` passes of processMarkdown over all of
// `files`, in the dialect `extended` names; nothing if the process failed.
std::optional<double> node_set_seconds(const std::string& addon,
                                       const std::vector<std::string>& files, bool extended,
                                       int runs, double min_seconds);

// Peak resident set in KiB of a Node process that converts each of `files`
// once with processMarkdown; nothing if the process failed.
std::optional<long> node_set_peak_rss_kib(const std::string& addon,
                                          const std::vector<std::string>& files, bool extended);

enum class NodeWork { Nothing, LoadAddon, Convert };

// Peak resident set in KiB of a Node process that does `work` (converting
// `file` once with processMarkdown, for Convert); nothing if the process
// failed.
std::optional<long> node_peak_rss_kib(NodeWork work, const std::string& addon,
                                      const std::string& file);

}  // namespace tessaline::bench
