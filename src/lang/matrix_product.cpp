// The real matrix product of the "*" operator. Every element is summed from 0 in order of k with
// a rounded product and a rounded sum per term, so the result is the same to the last bit as
// the plain triple loop's, on every processor (lang/block_product.h).
//
// A large product is cut into bands of rows (or of columns, when the result is short and wide)
// that the processor's cores take in turns: each band is a product of its own, whose elements
// get their terms in the same order, so the bits do not depend on the number of threads. Bands
// of rows share b, packed once by all threads before they start (bands that shared packed
// slices of it, parted by a barrier per slice, were slower here: one late thread held up all).
// The held button stops the product between bands (and, on one thread, between the kernel's
// blocks).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "lang/block_product.h"
#include "lang/operators.h"
#include "lang/run_state.h"

namespace {

std::atomic<int> fixedThreads{0};

// Below this many multiply-adds (a few milliseconds on one core) starting threads costs more
// than it saves.
constexpr double kThreadedWork = 1 << 24;
// The tallest band of rows and the widest band of columns: a band that packs the whole of the
// other operand again keeps that to a small part of its arithmetic, and a band ends
// within a few seconds even for the largest products memory holds, so the break is answered.
constexpr int kBandRows = 192;
constexpr int kBandColumns = 256;

// The largest copy of b, in doubles, that the bands share (128 MiB): past it each band packs
// the slices of b it needs itself rather than hold a second b in memory.
constexpr double kSharedPacking = 1 << 24;

// Runs work on this thread and threads - 1 others, and returns when all have ended.
template <typename Work>
void onThreads(int threads, Work work) {
  std::vector<std::thread> others;
  others.reserve(static_cast<std::size_t>(threads - 1));
  for (int t = 1; t < threads; ++t) others.emplace_back(work);
  work();
  for (std::thread& t : others) t.join();
}

int threadCount(double work) {
  const int fixed = fixedThreads.load(std::memory_order_relaxed);
  if (fixed > 0) return fixed;
  if (work < kThreadedWork) return 1;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

void setMatrixProductThreadsForTests(int threads) { fixedThreads = std::max(0, threads); }

bool vkMatrixProduct(const double* a, const double* b, double* c, int r, int k, int n) {
  if (r <= 0 || n <= 0) return true;
  const bool byRows = r >= n;
  const int extent = byRows ? r : n;
  int threads = std::min(threadCount(static_cast<double>(r) * k * n), extent);
  if (threads == 1) {
    // On one thread the product is one band, which packs b once (cut into bands of 192 rows,
    // each packing all of b again, a product of order 1000 took about an eighth longer); its
    // blocks test the break.
    return blockProduct(a, k, b, n, c, n, r, k, n);
  }
  const int most = byRows ? kBandRows : kBandColumns;
  // Rows in whole slivers of the widest kernel (8 rows), so that bands end in few part-empty
  // tiles.
  const int even = (extent + threads - 1) / threads;
  const int bandSize = std::max(1, std::min(most, byRows ? (even + 7) / 8 * 8 : even));
  const int bands = (extent + bandSize - 1) / bandSize;
  threads = std::min(threads, bands);

  // Bands of rows share b packed once by all threads (one wait for the packing to end, none
  // between the bands), where the copy is no larger than the budget.
  std::unique_ptr<SharedRightOperand> shared;
  if (byRows && k > 0 && SharedRightOperand::packedSize(k, n) <= kSharedPacking) {
    shared = std::make_unique<SharedRightOperand>(b, r, k, n);
    std::atomic<int> nextPart{0};
    onThreads(threads, [&] {
      for (int part = nextPart++; part < shared->parts(); part = nextPart++) shared->pack(part);
    });
  }

  VkWorkBreak stop;
  // A band the held button cut short inside the kernel's blocks.
  std::atomic<bool> cut{false};
  std::atomic<int> next{0};
  onThreads(threads, [&] {
    for (int band = next++; band < bands; band = next++) {
      if (stop.stop()) return;
      const int from = band * bandSize, size = std::min(bandSize, extent - from);
      if (byRows) {
        double* rows = c + static_cast<std::size_t>(from) * n;
        const double* aRows = a + static_cast<std::size_t>(from) * k;
        if (!(shared ? shared->rows(aRows, rows, size) : blockProduct(aRows, k, b, n, rows, n, size, k, n)))
          cut = true;
      } else {
        if (!blockProduct(a, k, b + from, n, c + from, n, r, k, size)) cut = true;
      }
    }
  });
  return !stop.broken() && !cut.load();
}
