#pragma once
// The self-sorting (Stockham) transform of lengths whose only prime factors are 2, 3 and 5, by
// vector passes of radix 8, 4, 2, 3 and 5 that read the caller's split arrays or interleaved
// pairs in the first pass and write them in the last. It serves the lengths that are not powers
// of two directly and the chirp-z convolution of the others, over a length of its choosing.

#include <cstddef>
#include <memory>

#include "lang/stdlib/fft_page_array.h"

namespace pravella::fft {

// True when n >= 1 has no prime factor above 5.
bool isSmooth(std::size_t n);

// An estimate of the time of the chirp-z convolution's transforms over n points (smooth), in
// nanoseconds; only its comparisons between lengths mean anything.
double mixedRadixCost(std::size_t n);

// The passes of one length and their forward roots: for each pass of radix R over a current
// length L, the (re, im) pairs of w^(p j), w = e^(-2 pi i / L), for p < L / R and 0 < j < R.
struct MixedRadixPlan {
  std::size_t n = 0;
  int passes = 0;
  int radix[64] = {};
  std::size_t offset[64] = {};
  // The first pass runs four p at a time (another pass follows and its length over its radix is
  // at least 4; the p past the last whole four go one at a time), its roots then as vectors: for
  // each group of four p (the last one filled up) and each j, four real parts and four imaginary
  // ones.
  bool firstVector = false;
  // From this pass on (0: none), the passes run one block of kBlockLanes neighbouring q at a time,
  // all of them over a block before the next; the pass before writes by blocks (runPasses in
  // fft_mixed_passes.inc).
  int blockFrom = 0;
  PageArray tw;

  std::size_t bytes() const { return tw.size() * sizeof(double); }
};

// Null-free: throws std::bad_alloc when memory is short. n must satisfy isSmooth.
std::shared_ptr<MixedRadixPlan> makeMixedRadixPlan(std::size_t n);

// The doubles of work the passes take for n values: two pairs of split arrays, each array a few
// cache lines past the one before, so that no two of them sit at the same cache sets.
constexpr std::size_t kMixedApart = 24;
constexpr std::size_t mixedWorkDoubles(std::size_t n) { return 4 * n + 3 * kMixedApart; }

// Long lengths run their later passes by blocks of this many neighbouring q, each block through
// all of them before the next, in two compact arrays that stay in the cache (the pass before
// writes each block's values together): at 100,000 points every pass over the whole length
// streams 3.2 MB of work arrays and took about twice as long as one that stays in the cache, and
// of seven passes five now run by blocks. A block's values go through the same operations in
// the same order, so the results are the same to the bit. Each compact pair of split arrays
// holds at most kBlockDoubles doubles (512 kB; on a Xeon of family 6, model 167, with 2 MB of
// level-2 cache a core, pairs a quarter as large, which block 100,000 points after three passes,
// not two, took 6 to 10 per cent longer out of place, and blocks of 4 or 16 q longer still).
constexpr std::size_t kBlockLanes = 8;
constexpr std::size_t kBlockDoubles = 1 << 16;

// The sum of the squares of a transform's input past which the direct passes (these and the
// self-sorting ones of powers of two) stop after their first pass when asked to, before any
// later sum can overflow: one value past 2^500 or many large ones. The caller then takes
// values past 2^900 down by a power of two and runs the transform again (fft_engine.cpp). A
// sum of squares costs two products a value on values the first pass has in registers.
constexpr double kSquaresPast = 0x1p1000;
// The sum below which they stop as well: every value below 2^-500, so small that products on
// the way (and the scale of 1/n that the self-sorting passes take with their first roots) would
// round to subnormals, which hold fewer digits (random values times 1e-310 through 8,192 points
// kept 10 of them). The caller takes such an input up by a power of two and the result back
// down. An input of zeros stops too, and runs again as it is.
constexpr double kSquaresBelow = 0x1p-1000;

// Which build of the passes runs: for any x86-64, for AVX2 with FMA, or the same four-lane code
// for AVX-512, whose 32 vector registers hold a pass of 5 or 8 without spilling values to the
// stack (the AVX2 build spills; on a Xeon of family 6, model 167, the AVX-512 build took 18 per
// cent less time at 1,000 points out of place, 14 per cent less at 6,000). The engine picks the
// one that matches its own kernels.
enum class MixedBuild { portable, avx2, avx512 };

// The forward transform (e^(-2 pi i j k / n)) in place on split arrays, through
// mixedWorkDoubles(n) doubles of `work`; the inverse is the forward one with the two arrays
// exchanged. With `stopIfLarge`, an input whose squares pass kSquaresPast (or stay below
// kSquaresBelow) stops it after the first pass (false), with the values as they were.
bool runMixedRadix(const MixedRadixPlan& plan, double* re, double* im, double* work, MixedBuild build,
                   bool stopIfLarge);

// The same on n interleaved (real, imaginary) pairs, forward or inverse, from `in` to `out`
// (which may be the same pairs): the first pass reads `in`, the last writes `out`. With
// `outputUnread` (the caller does not read the output again itself), a long transform out of
// place into pairs on a 64-byte boundary stores them past the caches: its work arrays, roots,
// input and output are several times the second-level cache, so the output would leave it
// anyway, and a store that goes past it needs no read of the line first (at 100,000 points out
// of place, 596 microseconds where it took 719; docs/developers.md).
bool runMixedRadixInterleaved(const MixedRadixPlan& plan, const double* in, double* out, bool inverse, double* work,
                              MixedBuild build, bool stopIfLarge, bool outputUnread = false);

}  // namespace pravella::fft
