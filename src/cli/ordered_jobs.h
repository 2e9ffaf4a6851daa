// Work on many inputs at once, with what comes of each taken in input order.
#pragma once

#include <cstddef>
#include <functional>

namespace tessaline::cli {

// Runs work(i) for every i below `count` on up to `threads` threads, and
// done(i) on the calling thread, in order of i, as soon as work(i) and every
// work before it have returned. With one thread (or when no thread can be
// started) everything runs on the calling thread, one input after another.
// `work` must not throw.
void run_ordered_jobs(std::size_t count, unsigned threads,
                      const std::function<void(std::size_t)>& work,
                      const std::function<void(std::size_t)>& done);

}  // namespace tessaline::cli
