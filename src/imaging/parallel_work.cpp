/*
 * Runs numbered items or index ranges on several threads and sizes the thread count from the
 * amount of work. workerCount picks how many threads to use, and forEachItem hands item indices
 * from one shared atomic counter to that many threads, the calling thread being worker 0. Only
 * worker 0 reports progress and calls the test hook, each time with the total finished so far
 * across all threads. forEachRange cuts a count into contiguous ranges and drives them through
 * forEachItem. Tests can fix the thread count and observe each finished item.
 */
#include "imaging/parallel_work.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "lang/report.h"
#include "lang/run_state.h"
#include "lang/values.h"
#include "platform/progress_bar.h"

namespace pravella::imaging {

namespace {

// Above 0, workerCount returns this many threads (capped by the item count) whatever the work
// size.
std::atomic<int> fixedWorkers{0};
std::atomic<void (*)(int)> itemHook{nullptr};

// Below this many voxel visits a thread costs more than it saves.
constexpr long long kMinWorkPerThread = 1 << 16;

}  // namespace

// items 100 at cost 100 gives 10000 visits, under 2 * 65536, so 1 thread; items 1000 at cost 1000
// gives all cores, capped at 1000. A fixed test count wins over both.
int workerCount(long long items, long long costPerItem) {
  const int fixed = fixedWorkers.load();
  const long long limit = std::max<long long>(1, items);
  if (fixed > 0) return static_cast<int>(std::min<long long>(fixed, limit));
  if (items * std::max<long long>(1, costPerItem) < 2 * kMinWorkPerThread) return 1;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return static_cast<int>(std::min<long long>(cores, limit));
}

// Returns 0 so a caller can hand it straight back as its own result after the bar is cleared and
// the break message shown.
int reportWorkBroken() {
  setProcessIndicatorValue(0);
  error_disp(kVkBreakMessage);
  return 0;
}

void setWorkerCountForTests(int workers) { fixedWorkers = std::max(0, workers); }

void setItemHookForTests(void (*hook)(int done)) { itemHook.store(hook); }

void forEachItem(int count, int workers, const std::function<void(int worker, int item)>& work,
                 const std::function<void(int done)>& progress) {
  std::atomic<int> next{0}, done{0};
  auto run = [&](int worker, bool reports) {
    // Each thread claims the next unclaimed index, so items finish in any order and a thread stops
    // once the counter passes count.
    for (int item = next++; item < count; item = next++) {
      work(worker, item);
      // done counts finishes on every thread, so the number reported is the total across workers,
      // not this thread's share.
      const int finished = ++done;
      if (!reports) continue;
      if (progress) progress(finished);
      if (void (*hook)(int) = itemHook.load(std::memory_order_relaxed)) hook(finished);
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(std::max(0, workers - 1)));
  // With workers of 1 or less no thread is started and the caller does all the work.
  for (int w = 1; w < workers; ++w) threads.emplace_back(run, w, false);
  // A refused conversion must not leave this thread with the others still running: here, as
  // on the other threads, a NaN converts as outside a built-in.
  const VkRefusingConversions plain(false);
  run(0, true);
  for (std::thread& t : threads) t.join();
}

void forEachRange(int count, int workers, const std::function<void(int worker, int begin, int end)>& work,
                  const std::function<void(int done)>& progress) {
  // Up to four ranges per worker. For count 10 and workers 2, ranges is 8 and start(i) = i*10/8
  // gives bounds 0,1,2,3,5,6,7,8,10. The product is taken in long long so it cannot overflow int.
  const int ranges = std::min(count, std::max(1, workers) * 4);
  if (ranges <= 0) return;
  auto start = [&](int i) { return static_cast<int>(static_cast<long long>(i) * count / ranges); };
  forEachItem(
      ranges, workers, [&](int worker, int range) { work(worker, start(range), start(range + 1)); },
      [&](int done) {
        // Progress is given in items as the start of the done-th range: with 3 of those 8 ranges
        // done it reports 3.
        if (progress) progress(start(done));
      });
}

}  // namespace pravella::imaging
