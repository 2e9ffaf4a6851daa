/*
 * Worker threads claim indexes from a shared atomic counter, while the calling thread walks the
 * same indexes in order, waits for the flag of each and then calls done, or does the work itself
 * when the pool is empty.
 */
#include "cli/ordered_jobs.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace tessaline::cli {

void run_ordered_jobs(std::size_t count, unsigned threads,
                      const std::function<void(std::size_t)>& work,
                      const std::function<void(std::size_t)>& done) {
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished_one;
  std::vector<bool> finished(count, false);
  auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      work(i);
      // Neighbouring elements of a vector<bool> share storage, so even flags of different inputs
      // need the lock. Only the calling thread waits, so notify_one is enough.
      std::lock_guard lock(mutex);
      finished[i] = true;
      finished_one.notify_one();
    }
  };

  std::vector<std::thread> pool;
  if (threads > 1 && count > 1) {
    const std::size_t wanted = threads < count ? threads : count;
    try {
      pool.reserve(wanted);
      while (pool.size() < wanted) pool.emplace_back(worker);
    } catch (const std::system_error&) {
      // The threads started carry the work on; with none the loop below does.
    } catch (const std::bad_alloc&) {
    }
  }
  for (std::size_t reported = 0; reported < count; ++reported) {
    if (pool.empty()) {
      work(reported);
    } else {
      // The lock ends with this block, so done does not hold up the workers.
      std::unique_lock lock(mutex);
      finished_one.wait(lock, [&] { return finished[reported]; });
    }
    done(reported);
  }
  for (std::thread& thread : pool) thread.join();
}

}  // namespace tessaline::cli
