/*
 * Measures in this process by repeated runs, or in a forked child that sends its doubles back as
 * raw bytes through a pipe. run_isolated wraps its one value in a vector and leaves forking,
 * waiting and reaping to run_isolated_values. A result holds either values or a failure message,
 * taken from the time limit or the child's exit status.
 */
#include "timing.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tessaline::bench {

double best_seconds(const std::function<void()>& work, int min_runs, double min_total_seconds,
                    int max_runs) {
  using Clock = std::chrono::steady_clock;
  double best = 1e300, total = 0;
  // Stops once both minimums are met, or at max_runs regardless: with 5 runs and 0.5 s asked, work
  // of 0.2 s runs five times and work of 1 ms about 500 times.
  for (int run = 0; run < max_runs && (run < min_runs || total < min_total_seconds); ++run) {
    const auto start = Clock::now();
    work();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::min(best, seconds);
    total += seconds;
  }
  return best;
}

IsolatedValues run_isolated_values(const std::function<std::vector<double>()>& measure,
                                   std::size_t count, double timeout_seconds) {
  // Output still buffered here would otherwise be written twice.
  std::fflush(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {std::nullopt, std::string("pipe: ") + std::strerror(errno)};
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return {std::nullopt, std::string("fork: ") + std::strerror(errno)};
  }
  if (child == 0) {
    close(fds[0]);
    std::vector<double> values = measure();
    // Makes the vector match the byte count written below; missing values become zero.
    values.resize(count);
    const auto size = static_cast<ssize_t>(count * sizeof(double));
    // _exit skips the exit handlers and stream flushing that the child inherited from the parent.
    _exit(write(fds[1], values.data(), static_cast<std::size_t>(size)) == size ? 0 : 1);
  }
  // While the parent held its own write end, the death of the child would not show as a hangup and
  // poll would wait out the whole limit.
  close(fds[1]);

  IsolatedValues result;
  pollfd ready{fds[0], POLLIN, 0};
  const int polled = poll(&ready, 1, static_cast<int>(timeout_seconds * 1000));
  std::vector<double> values(count);
  const auto size = static_cast<ssize_t>(count * sizeof(double));
  // A child that died without writing also wakes poll, but read then returns 0 and the exit status
  // below explains the failure.
  if (polled > 0 && read(fds[0], values.data(), static_cast<std::size_t>(size)) == size) {
    result.values = std::move(values);
  } else if (polled == 0) {
    kill(child, SIGKILL);
    result.failure = "timeout after " + std::to_string(static_cast<int>(timeout_seconds)) + " s";
  }
  close(fds[0]);

  int status = 0;
  // Reaps the child on every path, after a kill too, so that no zombie stays behind.
  waitpid(child, &status, 0);
  if (!result.values && result.failure.empty()) {
    result.failure = WIFSIGNALED(status)
                         ? std::string("killed by signal ") + std::to_string(WTERMSIG(status)) +
                               " (" + strsignal(WTERMSIG(status)) + ")"
                         : "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  return result;
}

Isolated run_isolated(const std::function<double()>& measure, double timeout_seconds) {
  IsolatedValues isolated =
      run_isolated_values([&] { return std::vector<double>{measure()}; }, 1, timeout_seconds);
  if (!isolated.values) return {std::nullopt, std::move(isolated.failure)};
  return {isolated.values->front(), {}};
}

}  // namespace tessaline::bench
