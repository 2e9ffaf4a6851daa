#include "timing.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <vector>

namespace tessaline::bench {

double best_seconds(const std::function<void()>& work, int min_runs,
                    double min_total_seconds, int max_runs) {
  using Clock = std::chrono::steady_clock;
  double best = 1e300, total = 0;
  for (int run = 0; run < max_runs && (run < min_runs || total < min_total_seconds); ++run) {
    const auto start = Clock::now();
    work();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::min(best, seconds);
    total += seconds;
  }
  return best;
}

double median_seconds(const std::function<void()>& work, int runs) {
  using Clock = std::chrono::steady_clock;
  work();
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

Isolated run_isolated(const std::function<double()>& measure, double timeout_seconds) {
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
    const double value = measure();
    const ssize_t written = write(fds[1], &value, sizeof value);
    _exit(written == sizeof value ? 0 : 1);
  }
  close(fds[1]);

  Isolated result;
  pollfd ready{fds[0], POLLIN, 0};
  const int polled = poll(&ready, 1, static_cast<int>(timeout_seconds * 1000));
  double value = 0;
  if (polled > 0 && read(fds[0], &value, sizeof value) == sizeof value) {
    result.value = value;
  } else if (polled == 0) {
    kill(child, SIGKILL);
    result.failure = "timeout after " + std::to_string(static_cast<int>(timeout_seconds)) + " s";
  }
  close(fds[0]);

  int status = 0;
  waitpid(child, &status, 0);
  if (!result.value && result.failure.empty()) {
    result.failure = WIFSIGNALED(status)
                         ? std::string("killed by signal ") + std::to_string(WTERMSIG(status)) +
                               " (" + strsignal(WTERMSIG(status)) + ")"
                         : "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  return result;
}

}  // namespace tessaline::bench
