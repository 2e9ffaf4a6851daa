// Timing: the best of several runs by the steady clock, and a way to run a
// measurement in a child process so that a crash or a runaway input of the
// code under test is reported instead of ending the benchmark.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaline::bench {

// Seconds of the fastest of at least `min_runs` runs of `work`, running on
// until `min_total_seconds` have been spent (and at most `max_runs` runs).
double best_seconds(const std::function<void()>& work, int min_runs = 5,
                    double min_total_seconds = 0.5, int max_runs = 1000);

// What a measurement in a child process gave: its value, or why there is none.
struct Isolated {
  std::optional<double> value;
  std::string failure;  // "timeout after 30 s", "killed by signal 11", ...
};

// The same for a measurement that gives `count` values.
struct IsolatedValues {
  std::optional<std::vector<double>> values;
  std::string failure;
};
IsolatedValues run_isolated_values(const std::function<std::vector<double>()>& measure,
                                   std::size_t count, double timeout_seconds);

// Runs `measure` in a forked child and returns what it returned, or the
// reason it did not return within `timeout_seconds`.
Isolated run_isolated(const std::function<double()>& measure, double timeout_seconds);

}  // namespace tessaline::bench
