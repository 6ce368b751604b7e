// The benchmarks' clock: the calling thread's processor time, best of several
// rounds, so that other work on a shared machine counts as little as it can.
#pragma once

#include <algorithm>
#include <ctime>

namespace orvbench {

inline double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <typename F>
double BestMs(int rounds, F f) {
  double best = 1e100;
  for (int i = 0; i < rounds; ++i) {
    const double start = ThreadMs();
    f();
    best = std::min(best, ThreadMs() - start);
  }
  return best;
}

}  // namespace orvbench
