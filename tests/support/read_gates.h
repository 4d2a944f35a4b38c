#pragma once
// For tests of a read done aside: each read waits on its worker until its gate opens, in the
// order the reads began, so a test decides which read finishes first without any timing.

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace pravella::test {

struct ReadGates {
  std::array<std::atomic<bool>, 2> open{};
  std::atomic<int> arrived{0};
  // Called on the worker by the read's hook; reads past the second pass at once.
  void hold() {
    const int i = arrived++;
    while (i < 2 && !open[static_cast<std::size_t>(i)].load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

}  // namespace pravella::test
